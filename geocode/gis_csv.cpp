#include "geocode/gis_csv.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "geocode/coordinate_text.h"
#include "geocode/sjis_text.h"

namespace gis {
namespace {

struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// Splits CSV text into records: commas between fields, double quotes around
// a field that holds commas, quotes ("" inside) or line breaks.
bool SplitRecords(std::string_view text, std::vector<Record>& records, std::string& error) {
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    Record record;
    record.line = line;
    std::string field;
    bool endOfRecord = false;
    while (!endOfRecord) {
      field.clear();
      if (i < text.size() && text[i] == '"') {
        const int quoteLine = line;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            error = "line " + std::to_string(quoteLine) + ": a quoted field is not closed";
            return false;
          }
          char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
      }
      record.fields.push_back(field);
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i, ++line;
      endOfRecord = true;
    }
    if (record.fields.size() == 1 && record.fields[0].empty()) continue;  // blank line
    records.push_back(std::move(record));
  }
  return true;
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80                   ? 0
                   : (c >= 0xC2 && c <= 0xDF) ? 1
                   : (c >= 0xE0 && c <= 0xEF) ? 2
                   : (c >= 0xF0 && c <= 0xF4) ? 3
                                              : 9;
    if (extra == 9 || s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

enum class Layout { Own, PublicReference };

struct Columns {
  size_t needed;
  size_t lat, lon;
};

bool ReadCoordinates(const Record& r, const Columns& c, AddressPoint& point, std::string& error) {
  const char* names[] = {"latitude", "longitude"};
  int64_t* targets[] = {&point.lat, &point.lon};
  size_t columns[] = {c.lat, c.lon};
  for (int k = 0; k < 2; ++k) {
    std::string field = Trim(r.fields[columns[k]]);
    if (!ParseDegreesField(field, *targets[k])) {
      error = "line " + std::to_string(r.line) + ": " + names[k] + " '" + field + "' is not a decimal number";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseDegreesField(std::string_view field, int64_t& millionths) {
  std::string text(field);
  int32_t value = 0;
  size_t used = ScanMillionths(text.c_str(), value);
  if (used == 0 || used != text.size()) return false;
  millionths = value;
  return true;
}

bool ReadAddressCsv(std::string_view content, std::vector<AddressPoint>& points, std::string& error) {
  points.clear();
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  std::string utf8;
  if (IsUtf8(content)) {
    utf8 = std::string(content);
  } else if (!ShiftJisToUtf8(content, utf8)) {
    error = "the file is neither UTF-8 nor Shift-JIS text";
    return false;
  }
  std::vector<Record> records;
  if (!SplitRecords(utf8, records, error)) return false;
  if (records.empty()) {
    error = "the file is empty";
    return false;
  }
  const std::vector<std::string>& header = records[0].fields;
  std::string first = header.empty() ? std::string() : Trim(header[0]);
  Layout layout;
  Columns columns;
  if (first == "level1") {
    const char* expected[] = {"level1", "level2", "level3", "name", "latitude", "longitude"};
    for (size_t k = 0; k < 6; ++k) {
      if (k >= header.size() || Trim(header[k]) != expected[k]) {
        error = "line " + std::to_string(records[0].line) +
                ": the header must read level1,level2,level3,name,latitude,longitude";
        return false;
      }
    }
    layout = Layout::Own;
    columns = {6, 4, 5};
  } else if (first == "都道府県名") {
    layout = Layout::PublicReference;
    columns = {10, 8, 9};
  } else {
    error = "line " + std::to_string(records[0].line) +
            ": unknown columns; expected level1,level2,level3,name,latitude,longitude or the public "
            "block-level address reference columns (都道府県名,...)";
    return false;
  }
  for (size_t k = 1; k < records.size(); ++k) {
    const Record& r = records[k];
    if (r.fields.size() < columns.needed) {
      error = "line " + std::to_string(r.line) + ": expected " + std::to_string(columns.needed) + " fields, found " +
              std::to_string(r.fields.size());
      return false;
    }
    AddressPoint point;
    point.line = r.line;
    if (!ReadCoordinates(r, columns, point, error)) return false;
    if (layout == Layout::Own) {
      point.level1 = Trim(r.fields[0]);
      point.level2 = Trim(r.fields[1]);
      point.level3 = Trim(r.fields[2]);
      point.name = Trim(r.fields[3]);
    } else {
      // Block numbers of areas with residence indication are "番", lot
      // numbers elsewhere "番地".
      bool residenceIndication = r.fields.size() <= 10 || Trim(r.fields[10]) != "0";
      point.level1 = Trim(r.fields[0]);
      point.level2 = Trim(r.fields[1]);
      point.level3 = Trim(r.fields[2]) + Trim(r.fields[3]);
      point.name = Trim(r.fields[4]) + (residenceIndication ? "番" : "番地");
    }
    points.push_back(std::move(point));
  }
  return true;
}

bool ReadAddressCsvFile(const std::string& path, std::vector<AddressPoint>& points, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  return ReadAddressCsv(content.str(), points, error);
}

}  // namespace gis
