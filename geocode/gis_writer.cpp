#include "geocode/gis_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>

#include "base/file_replace.h"
#include "geocode/coordinate_text.h"
#include "geocode/sjis_text.h"

namespace gis {
namespace {

void PutText(uint8_t* field, size_t size, const std::string& text) {
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

std::string LineError(int line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

// A name table that hands out each distinct name once.
class NameTable {
 public:
  size_t IndexOf(const std::string& name) {
    auto [it, added] = index_.emplace(name, names_.size());
    if (added) names_.push_back(name);
    return it->second;
  }
  std::vector<std::string> names_;

 private:
  std::unordered_map<std::string, size_t> index_;
};

struct BlockUnderConstruction {
  NameTable level1, level2, level3;
  RawBlock block;
};

}  // namespace

std::vector<uint8_t> SerializeDatabase(const Rect& fileRect, const std::vector<RawBlock>& blocks) {
  size_t total = kFileHeaderSize;
  for (const RawBlock& b : blocks)
    total += kBlockHeaderSize + kName32Size * (b.level1.size() + b.level2.size()) + kName40Size * b.level3.size() +
             kPointSize * b.points.size();
  std::vector<uint8_t> bytes(total, 0);
  uint8_t* h = bytes.data();
  Store32(h + kFileHeaderStartCode, kStartCode);
  Store32(h + kFileHeaderLatMin, fileRect.latMin);
  Store32(h + kFileHeaderLatMax, fileRect.latMax);
  Store32(h + kFileHeaderLonMin, fileRect.lonMin);
  Store32(h + kFileHeaderLonMax, fileRect.lonMax);
  Store32(h + kFileHeaderBlockCount, uint32_t(blocks.size()));
  Store32(h + kFileHeaderFileSize, uint32_t(total));
  uint8_t* p = bytes.data() + kFileHeaderSize;
  for (const RawBlock& b : blocks) {
    Store32(p + kBlockHeaderStartCode, kStartCode);
    Store32(p + kBlockHeaderLatMin, b.rect.latMin);
    Store32(p + kBlockHeaderLatMax, b.rect.latMax);
    Store32(p + kBlockHeaderLonMin, b.rect.lonMin);
    Store32(p + kBlockHeaderLonMax, b.rect.lonMax);
    Store32(p + kBlockHeaderLevel1Count, uint32_t(b.level1.size()));
    Store32(p + kBlockHeaderLevel2Count, uint32_t(b.level2.size()));
    Store32(p + kBlockHeaderLevel3Count, uint32_t(b.level3.size()));
    Store32(p + kBlockHeaderPointCount, uint32_t(b.pointCount.value_or(int32_t(b.points.size()))));
    p += kBlockHeaderSize;
    for (const std::string& n : b.level1) PutText(p + kName32TextOffset, kName32TextSize, n), p += kName32Size;
    for (const std::string& n : b.level2) PutText(p + kName32TextOffset, kName32TextSize, n), p += kName32Size;
    for (const std::string& n : b.level3) PutText(p + kName40TextOffset, kName40TextSize, n), p += kName40Size;
    for (const RawPoint& pt : b.points) {
      Store32(p + kPointLat, pt.lat);
      Store32(p + kPointLon, pt.lon);
      Store16(p + kPointAreaIndex, pt.areaIndex);
      Store16(p + kPointLevel3Index, pt.level3Index);
      PutText(p + kPointName, kPointNameSize, pt.name);
      p += kPointSize;
    }
  }
  return bytes;
}

bool BuildDatabase(const std::vector<AddressPoint>& points, uint32_t blockSize, std::vector<uint8_t>& bytes,
                   std::string& error, BuildSummary* summary) {
  if (blockSize == 0) {
    error = "the block size must be above 0";
    return false;
  }
  if (points.empty()) {
    error = "no address points";
    return false;
  }
  constexpr int64_t kMaxLat = 90000000, kMaxLon = 180000000;
  std::map<std::pair<uint32_t, uint32_t>, BlockUnderConstruction> cells;
  for (const AddressPoint& point : points) {
    if (point.lat < 0 || point.lat > kMaxLat || point.lon < 0 || point.lon > kMaxLon) {
      error = LineError(point.line, "coordinate " + FormatMillionths(point.lat) + ", " + FormatMillionths(point.lon) +
                                        " outside latitude 0 to 90 and longitude 0 to 180");
      return false;
    }
    struct Field {
      const std::string& utf8;
      size_t limit;
      const char* what;
    };
    const Field fields[] = {{point.level1, kName32TextSize - 1, "level-1 name"},
                            {point.level2, kName32TextSize - 1, "level-2 name"},
                            {point.level3, kName40TextSize - 1, "level-3 name"},
                            {point.name, kPointNameSize - 1, "name"}};
    std::string sjis[4];
    for (int i = 0; i < 4; ++i) {
      if (!Utf8ToShiftJis(fields[i].utf8, sjis[i])) {
        error = LineError(point.line, std::string(fields[i].what) + " '" + fields[i].utf8 +
                                          "' has characters that Shift-JIS cannot hold");
        return false;
      }
      sjis[i] = std::string(CutShiftJis(sjis[i], fields[i].limit));
    }
    uint32_t row = uint32_t(point.lat) / blockSize, col = uint32_t(point.lon) / blockSize;
    BlockUnderConstruction& cell = cells[{row, col}];
    size_t level1 = cell.level1.IndexOf(sjis[0]), level2 = cell.level2.IndexOf(sjis[1]);
    size_t level3 = cell.level3.IndexOf(sjis[2]);
    const char* tooMany = level1 >= kMaxLevel1Names   ? "more than 64 level-1 names"
                          : level2 >= kMaxLevel2Names ? "more than 1,024 level-2 names"
                          : level3 >= kMaxLevel3Names ? "more than 65,536 level-3 names"
                                                      : nullptr;
    if (tooMany) {
      error = LineError(point.line, std::string(tooMany) + " in the block at " +
                                        FormatMillionths(int64_t(row) * blockSize) + ", " +
                                        FormatMillionths(int64_t(col) * blockSize) + "; choose a smaller block size");
      return false;
    }
    cell.block.points.push_back(
        {uint32_t(point.lat), uint32_t(point.lon), uint16_t(level1 | level2 << 6), uint16_t(level3), sjis[3]});
  }
  uint64_t total = kFileHeaderSize;
  for (const auto& [key, cell] : cells)
    total += kBlockHeaderSize + kName32Size * (cell.level1.names_.size() + cell.level2.names_.size()) +
             kName40Size * cell.level3.names_.size() + kPointSize * cell.block.points.size();
  if (total > UINT32_MAX) {
    error = "the database would be larger than the format's 4 GiB";
    return false;
  }
  std::vector<RawBlock> blocks;
  Rect fileRect{UINT32_MAX, 0, UINT32_MAX, 0};
  for (auto& [key, cell] : cells) {
    RawBlock& b = cell.block;
    auto edge = [blockSize](uint32_t index) { return uint64_t(index) * blockSize; };
    b.rect = {uint32_t(edge(key.first)), uint32_t(std::min<uint64_t>(edge(key.first + 1) - 1, UINT32_MAX)),
              uint32_t(edge(key.second)), uint32_t(std::min<uint64_t>(edge(key.second + 1) - 1, UINT32_MAX))};
    b.level1 = std::move(cell.level1.names_);
    b.level2 = std::move(cell.level2.names_);
    b.level3 = std::move(cell.level3.names_);
    fileRect.latMin = std::min(fileRect.latMin, b.rect.latMin);
    fileRect.latMax = std::max(fileRect.latMax, b.rect.latMax);
    fileRect.lonMin = std::min(fileRect.lonMin, b.rect.lonMin);
    fileRect.lonMax = std::max(fileRect.lonMax, b.rect.lonMax);
    blocks.push_back(std::move(b));
  }
  bytes = SerializeDatabase(fileRect, blocks);
  if (summary) *summary = {points.size(), blocks.size(), bytes.size()};
  return true;
}

bool WriteDatabaseFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  const FileReplaceResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
  if (written.ok()) return true;
  error = "cannot write '" + path + "': " + std::strerror(written.error);
  return false;
}

}  // namespace gis
