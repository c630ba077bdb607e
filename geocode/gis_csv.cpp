#include "geocode/gis_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "geocode/coordinate_text.h"
#include "geocode/sjis_text.h"

namespace quorvan {

namespace gis {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kPieceBytes = 1 << 20;

// The bytes of the CSV: a text in memory, or a file read a piece at a time.
class ByteSource {
 public:
  explicit ByteSource(std::string_view text) : piece_(text) {}
  explicit ByteSource(FILE* file) : file_(file), buffer_(kPieceBytes) {}

  int Peek() {
    if (at_ == piece_.size() && !Fill()) return -1;
    return static_cast<unsigned char>(piece_[at_]);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) ++at_;
    return c;
  }
  bool Failed() const { return failed_; }

 private:
  bool Fill() {
    if (!file_) return false;
    const size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (n == 0) {
      failed_ = std::ferror(file_) != 0;
      return false;
    }
    piece_ = std::string_view(buffer_.data(), n);
    at_ = 0;
    return true;
  }

  FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string_view piece_;
  size_t at_ = 0;
  bool failed_ = false;
};

using quorvan::ReadError;

// False, with the reason the row at line (0: no row) cannot be used.
bool Refuse(ReadError& error, int line, std::string reason) {
  error = {"", line, 0, true, std::move(reason)};
  return false;
}

struct Record {
  // The line on which the record starts; a quoted line break can carry the record over several
  // lines.
  int line = 0;
  std::vector<std::string> fields;
};

// Splits CSV text into records: commas between fields, double quotes around
// a field that holds commas, quotes ("" inside) or line breaks. Blank lines
// are passed over.
class RecordReader {
 public:
  explicit RecordReader(ByteSource& bytes) : bytes_(bytes) {}

  // True with the next record; false at the end, or with error set.
  bool Next(Record& record, ReadError& error) {
    for (;;) {
      if (bytes_.Peek() < 0) return false;
      record.line = line_;
      record.fields.clear();
      if (!ReadRecord(record, error)) return false;
      if (!(record.fields.size() == 1 && record.fields[0].empty())) return true;
    }
  }

 private:
  bool ReadRecord(Record& record, ReadError& error) {
    for (;;) {
      std::string field;
      if (bytes_.Peek() == '"') {
        const int quoteLine = line_;
        bytes_.Get();
        for (;;) {
          const int c = bytes_.Get();
          if (c < 0) return Refuse(error, quoteLine, "a quoted field is not closed");
          if (c == '"') {
            if (bytes_.Peek() == '"') {
              field += '"';
              bytes_.Get();
              continue;
            }
            break;
          }
          if (c == '\n') ++line_;
          field += char(c);
        }
      }
      for (int c = bytes_.Peek(); c >= 0 && c != ',' && c != '\n' && c != '\r'; c = bytes_.Peek())
        field += char(bytes_.Get());
      record.fields.push_back(std::move(field));
      if (bytes_.Peek() == ',') {
        bytes_.Get();
        continue;
      }
      if (bytes_.Peek() == '\r') bytes_.Get();
      if (bytes_.Peek() == '\n') bytes_.Get(), ++line_;
      return true;
    }
  }

  ByteSource& bytes_;
  int line_ = 1;
};

// UTF-8 checked a piece at a time: a character may span two pieces.
class Utf8Check {
 public:
  void Feed(std::string_view s) {
    for (unsigned char c : s) {
      if (!valid_) return;
      if (pending_ > 0) {
        valid_ = (c & 0xC0) == 0x80;
        --pending_;
        continue;
      }
      pending_ = c < 0x80                   ? 0
                 : (c >= 0xC2 && c <= 0xDF) ? 1
                 : (c >= 0xE0 && c <= 0xEF) ? 2
                 : (c >= 0xF0 && c <= 0xF4) ? 3
                                            : -1;
      if (pending_ < 0) valid_ = false;
    }
  }
  bool Valid() const { return valid_ && pending_ == 0; }

 private:
  int pending_ = 0;
  bool valid_ = true;
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

enum class Layout { Own, PublicReference };

// needed is the smallest number of fields a row may have; lat and lon are positions counted from
// 0.
struct Columns {
  size_t needed;
  size_t lat, lon;
};

bool ReadCoordinates(const Record& r, const Columns& c, AddressPoint& point, ReadError& error) {
  const char* names[] = {"latitude", "longitude"};
  int64_t* targets[] = {&point.lat, &point.lon};
  size_t columns[] = {c.lat, c.lon};
  for (int k = 0; k < 2; ++k) {
    std::string field = Trim(r.fields[columns[k]]);
    if (!ParseDegreesField(field, *targets[k]))
      return Refuse(error, r.line, names[k] + (" '" + field + "' is not a decimal number"));
  }
  return true;
}

// Which columns the header row names.
bool ReadHeader(const Record& header, Layout& layout, Columns& columns, ReadError& error) {
  const std::string first = header.fields.empty() ? std::string() : Trim(header.fields[0]);
  if (first == "level1") {
    const char* expected[] = {"level1", "level2", "level3", "name", "latitude", "longitude"};
    for (size_t k = 0; k < 6; ++k) {
      if (k >= header.fields.size() || Trim(header.fields[k]) != expected[k])
        return Refuse(error, header.line, "the header must read level1,level2,level3,name,latitude,longitude");
    }
    layout = Layout::Own;
    columns = {6, 4, 5};
    return true;
  }
  if (first == "都道府県名") {
    layout = Layout::PublicReference;
    columns = {10, 8, 9};
    return true;
  }
  return Refuse(error, header.line,
                "unknown columns; expected level1,level2,level3,name,latitude,longitude or the public "
                "block-level address reference columns (都道府県名,...)");
}

bool ReadPoint(const Record& r, Layout layout, const Columns& columns, AddressPoint& point, ReadError& error) {
  if (r.fields.size() < columns.needed)
    return Refuse(error, r.line,
                  "expected " + std::to_string(columns.needed) + " fields, found " + std::to_string(r.fields.size()));
  point = AddressPoint();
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
  return true;
}

// Every record of bytes (past a byte-order mark) as points into sink; the
// fields of a Shift-JIS file become UTF-8 one by one (no byte of a two-byte
// Shift-JIS character is a comma, quote or line break).
bool ReadPoints(ByteSource& bytes, bool utf8, const PointSink& sink, ReadError& error) {
  RecordReader records(bytes);
  Record record;
  bool header = true;
  Layout layout = Layout::Own;
  Columns columns{};
  AddressPoint point;
  while (records.Next(record, error)) {
    if (!utf8) {
      for (std::string& field : record.fields) {
        std::string converted;
        if (!ShiftJisToUtf8(field, converted))
          return Refuse(error, record.line, "the file is neither UTF-8 nor Shift-JIS text");
        field = std::move(converted);
      }
    }
    if (header) {
      if (!ReadHeader(record, layout, columns, error)) return false;
      header = false;
      continue;
    }
    if (!ReadPoint(record, layout, columns, point, error)) return false;
    // The sink's refusal names its line itself.
    if (std::string refused; !sink(point, refused)) return Refuse(error, 0, std::move(refused));
  }
  if (!error.Empty()) return false;
  if (bytes.Failed()) {
    error = {"", 0, errno, false, std::strerror(errno)};
    return false;
  }
  if (header) return Refuse(error, 0, "the file is empty");
  return true;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

ReadError SystemError(const std::string& path) { return {path, 0, errno, false, std::strerror(errno)}; }

// The file opened past its byte-order mark; null with error set. Only a
// regular file is read (a FIFO would hang the open, and is read only once).
File OpenCsv(const std::string& path, ReadError& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(path);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = {path, 0, 0, false, "not a regular file"};
    return nullptr;
  }
  File file(fdopen(fd, "rb"));
  if (!file) {
    error = SystemError(path);
    close(fd);
    return nullptr;
  }
  char head[3];
  const size_t n = std::fread(head, 1, sizeof head, file.get());
  if (std::string_view(head, n) != kByteOrderMark) std::rewind(file.get());
  return file;
}

}  // namespace

bool ParseDegreesField(std::string_view field, int64_t& millionths) {
  std::string text(field);
  int32_t value = 0;
  size_t used = ScanMillionths(text.c_str(), value);
  // Comparing with the full length refuses trailing characters: "35.6x" uses 4 of 5 and fails, as
  // does an empty field with 0.
  if (used == 0 || used != text.size()) return false;
  millionths = value;
  return true;
}

bool ReadAddressCsv(std::string_view content, std::vector<AddressPoint>& points, ReadError& error) {
  points.clear();
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) content.remove_prefix(kByteOrderMark.size());
  Utf8Check check;
  check.Feed(content);
  ByteSource bytes(content);
  return ReadPoints(
      bytes, check.Valid(),
      [&points](const AddressPoint& point, std::string&) {
        points.push_back(point);
        return true;
      },
      error);
}

bool ReadAddressCsvFile(const std::string& path, const PointSink& sink, ReadError& error) {
  Utf8Check check;
  {
    File file = OpenCsv(path, error);
    if (!file) return false;
    std::vector<char> piece(kPieceBytes);
    for (size_t n; (n = std::fread(piece.data(), 1, piece.size(), file.get())) > 0;)
      check.Feed(std::string_view(piece.data(), n));
    if (std::ferror(file.get())) {
      error = SystemError(path);
      return false;
    }
  }
  File file = OpenCsv(path, error);
  if (!file) return false;
  ByteSource bytes(file.get());
  if (!ReadPoints(bytes, check.Valid(), sink, error)) {
    error.path = path;
    // A row cut short by a failing read is the read's fault.
    if (bytes.Failed()) error.content = false;
    return false;
  }
  return true;
}

}  // namespace gis

}  // namespace quorvan
