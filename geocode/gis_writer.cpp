/*
 * Turns address points into the bytes of a database file: a file header, then for each block its
 * header, three name tables and its points. DatabaseBuilder::Add checks and converts a point,
 * gives its names slots in the tables of its block, and stores the finished record in State,
 * chained to the block's previous point. Finish sorts the blocks, writes them out and starts
 * afresh. The fileSize that Add keeps must match what Finish writes to the byte. SerializeDatabase
 * lays out ready-made blocks through the same Put functions, without checking them.
 */
#include "geocode/gis_writer.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "base/file_replace.h"
#include "geocode/coordinate_text.h"
#include "geocode/sjis_text.h"

namespace quorvan {

namespace gis {
namespace {

// Copies at most size bytes and adds no NUL; a shorter text ends in one because the callers hand
// over zero-filled memory.
void PutText(uint8_t* field, size_t size, const std::string& text) {
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

std::string LineError(int line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

void PutFileHeader(uint8_t* h, const Rect& fileRect, uint32_t blockCount, uint32_t fileSize) {
  Store32(h + kFileHeaderStartCode, kStartCode);
  Store32(h + kFileHeaderLatMin, fileRect.latMin);
  Store32(h + kFileHeaderLatMax, fileRect.latMax);
  Store32(h + kFileHeaderLonMin, fileRect.lonMin);
  Store32(h + kFileHeaderLonMax, fileRect.lonMax);
  Store32(h + kFileHeaderBlockCount, blockCount);
  Store32(h + kFileHeaderFileSize, fileSize);
}

void PutBlockHeader(uint8_t* p, const Rect& rect, size_t level1, size_t level2, size_t level3, int32_t pointCount) {
  Store32(p + kBlockHeaderStartCode, kStartCode);
  Store32(p + kBlockHeaderLatMin, rect.latMin);
  Store32(p + kBlockHeaderLatMax, rect.latMax);
  Store32(p + kBlockHeaderLonMin, rect.lonMin);
  Store32(p + kBlockHeaderLonMax, rect.lonMax);
  Store32(p + kBlockHeaderLevel1Count, uint32_t(level1));
  Store32(p + kBlockHeaderLevel2Count, uint32_t(level2));
  Store32(p + kBlockHeaderLevel3Count, uint32_t(level3));
  Store32(p + kBlockHeaderPointCount, uint32_t(pointCount));
}

void PutPoint(uint8_t* p, uint32_t lat, uint32_t lon, uint16_t areaIndex, uint16_t level3Index,
              const std::string& name) {
  Store32(p + kPointLat, lat);
  Store32(p + kPointLon, lon);
  Store16(p + kPointAreaIndex, areaIndex);
  Store16(p + kPointLevel3Index, level3Index);
  PutText(p + kPointName, kPointNameSize, name);
}

constexpr size_t kNameEntrySize[3] = {kName32Size, kName32Size, kName40Size};
constexpr size_t kNameTextOffset[3] = {kName32TextOffset, kName32TextOffset, kName40TextOffset};
constexpr size_t kNameTextSize[3] = {kName32TextSize, kName32TextSize, kName40TextSize};
constexpr unsigned kMaxNames[3] = {kMaxLevel1Names, kMaxLevel2Names, kMaxLevel3Names};
const char* const kTooManyNames[3] = {"more than 64 level-1 names", "more than 1,024 level-2 names",
                                      "more than 65,536 level-3 names"};

}  // namespace

// Measures first and writes second: total must count exactly what the loops below put down, since
// p moves on by the same sizes.
std::vector<uint8_t> SerializeDatabase(const Rect& fileRect, const std::vector<RawBlock>& blocks) {
  size_t total = kFileHeaderSize;
  for (const RawBlock& b : blocks)
    total += kBlockHeaderSize + kName32Size * (b.level1.size() + b.level2.size()) + kName40Size * b.level3.size() +
             kPointSize * b.points.size();
  std::vector<uint8_t> bytes(total, 0);
  PutFileHeader(bytes.data(), fileRect, uint32_t(blocks.size()), uint32_t(total));
  uint8_t* p = bytes.data() + kFileHeaderSize;
  for (const RawBlock& b : blocks) {
    // A given pointCount changes only this header field; total and the points written still follow
    // b.points.
    PutBlockHeader(p, b.rect, b.level1.size(), b.level2.size(), b.level3.size(),
                   b.pointCount.value_or(int32_t(b.points.size())));
    p += kBlockHeaderSize;
    const std::vector<std::string>* tables[3] = {&b.level1, &b.level2, &b.level3};
    for (int level = 0; level < 3; ++level)
      for (const std::string& n : *tables[level]) {
        PutText(p + kNameTextOffset[level], kNameTextSize[level], n);
        p += kNameEntrySize[level];
      }
    for (const RawPoint& pt : b.points) {
      PutPoint(p, pt.lat, pt.lon, pt.areaIndex, pt.level3Index, pt.name);
      p += kPointSize;
    }
  }
  return bytes;
}

// The names of each level once for the whole database, in Shift-JIS as their
// fields hold them; each block's tables name them by number. Conversions of
// the last few thousand names read are kept, to spare converting a repeated
// one again (a place's own name is written into the place itself).
struct DatabaseBuilder::State {
  explicit State(uint32_t side) : blockSize(side) {}

  // Every place as the file will hold it, with the number of the next place
  // of its block, in pieces that never move.
  static constexpr uint32_t kNone = UINT32_MAX;
  // The 4 bytes after each point hold the number of the block's next point, or kNone at the end of
  // the chain. Point 40,000 lies in piece 1 at position 7,232.
  static constexpr size_t kRecordSize = kPointSize + 4, kRecordsPerPiece = 32768;
  uint8_t* Record(uint32_t n) {
    return pieces[n / kRecordsPerPiece].get() + size_t(n % kRecordsPerPiece) * kRecordSize;
  }

  struct Names {
    std::unordered_map<std::string, uint32_t> numbers;
    // An unordered_map keeps its elements in place when it rehashes, so these pointers hold as
    // long as no key is erased.
    std::vector<const std::string*> byNumber;  // the keys of numbers
  };
  // The names of one of a block's tables, by number, in table order; a long
  // table is looked up through a map of its own.
  struct Table {
    std::vector<uint32_t> numbers;
    std::unique_ptr<std::unordered_map<uint32_t, uint32_t>> slots;
    // The place of number in the table, which it joins when new.
    uint32_t SlotOf(uint32_t number, bool& added);
  };
  struct Block {
    uint32_t row = 0, col = 0;
    Table tables[3];
    uint32_t firstPoint = kNone, lastPoint = kNone, pointCount = 0;
  };

  uint32_t blockSize;
  Names levels[3];
  std::unordered_map<std::string, std::string> recentConversions;  // kind and UTF-8 to Shift-JIS
  std::unordered_map<uint64_t, uint32_t> blockAt;                  // row << 32 | column
  std::vector<Block> blocks;
  std::vector<std::unique_ptr<uint8_t[]>> pieces;
  uint32_t points = 0;
  // Grows with each new block, table entry and point; 64 bits let it pass 4 GiB and be refused by
  // Finish instead of wrapping.
  uint64_t fileSize = kFileHeaderSize;

  // The name of a field of point as its field holds it; false with error.
  bool Convert(const AddressPoint& point, int kind, std::string& sjis, std::string& error);
};

namespace {

constexpr size_t kRecentConversions = 65536;
const char* const kFieldNames[4] = {"level-1 name", "level-2 name", "level-3 name", "name"};
// One byte less than each field, which leaves room for the NUL that IsUsablePoint looks for.
constexpr size_t kFieldLimits[4] = {kName32TextSize - 1, kName32TextSize - 1, kName40TextSize - 1, kPointNameSize - 1};

const std::string& FieldOf(const AddressPoint& point, int kind) {
  const std::string* fields[4] = {&point.level1, &point.level2, &point.level3, &point.name};
  return *fields[kind];
}

}  // namespace

bool DatabaseBuilder::State::Convert(const AddressPoint& point, int kind, std::string& sjis, std::string& error) {
  const std::string& utf8 = FieldOf(point, kind);
  // The kind is part of the key because the cut depends on it: one text may fit whole in one field
  // and be shortened in another.
  std::string key = char('0' + kind) + utf8;
  auto recent = recentConversions.find(key);
  if (recent != recentConversions.end()) {
    sjis = recent->second;
    return true;
  }
  if (!Utf8ToShiftJis(utf8, sjis)) {
    error = LineError(point.line,
                      std::string(kFieldNames[kind]) + " '" + utf8 + "' has characters that Shift-JIS cannot hold");
    return false;
  }
  // The cut result is a view into sjis, so it becomes a string of its own before sjis is
  // overwritten.
  sjis = std::string(CutShiftJis(sjis, kFieldLimits[kind]));
  // Emptying the whole cache when it is full bounds its memory without tracking the age of
  // entries; a name that returns is converted again.
  if (recentConversions.size() >= kRecentConversions) recentConversions.clear();
  recentConversions.emplace(std::move(key), sjis);
  return true;
}

// Up to 16 numbers are searched one by one; the 17th distinct one moves them into a map, which
// answers from then on. Slots count up in order of first use and must not change, since stored
// points refer to them.
uint32_t DatabaseBuilder::State::Table::SlotOf(uint32_t number, bool& added) {
  constexpr size_t kShortTable = 16;
  added = false;
  if (!slots) {
    for (uint32_t k = 0; k < numbers.size(); ++k)
      if (numbers[k] == number) return k;
    if (numbers.size() >= kShortTable) {
      slots = std::make_unique<std::unordered_map<uint32_t, uint32_t>>();
      for (uint32_t k = 0; k < numbers.size(); ++k) slots->emplace(numbers[k], k);
    }
  }
  if (slots) {
    // Offers the slot a new number would get, the current length; the push_back below then keeps
    // vector and map in step.
    auto [entry, fresh] = slots->emplace(number, uint32_t(numbers.size()));
    if (!fresh) return entry->second;
  }
  added = true;
  numbers.push_back(number);
  return uint32_t(numbers.size() - 1);
}

DatabaseBuilder::DatabaseBuilder(uint32_t blockSize) : state_(std::make_unique<State>(blockSize)) {}
DatabaseBuilder::~DatabaseBuilder() = default;

bool DatabaseBuilder::Add(const AddressPoint& point, std::string& error) {
  State& s = *state_;
  if (s.blockSize == 0) {
    error = "the block size must be above 0";
    return false;
  }
  // Both ends are allowed. Within these limits a coordinate fits in 32 bits and stays below 2^31,
  // where PointGrid can use its cells.
  constexpr int64_t kMaxLat = 90000000, kMaxLon = 180000000;
  if (point.lat < 0 || point.lat > kMaxLat || point.lon < 0 || point.lon > kMaxLon) {
    error = LineError(point.line, "coordinate " + FormatMillionths(point.lat) + ", " + FormatMillionths(point.lon) +
                                      " outside latitude 0 to 90 and longitude 0 to 180");
    return false;
  }
  uint32_t number[3];
  std::string sjis;
  // Names are converted before a block is touched, so a point refused for its text leaves no empty
  // block. Level names registered by then may stay unused; Finish writes only those that a block's
  // table lists.
  for (int level = 0; level < 3; ++level) {
    if (!s.Convert(point, level, sjis, error)) return false;
    // Two names that come out alike once cut are one entry of a table.
    State::Names& names = s.levels[level];
    auto [entry, added] = names.numbers.emplace(sjis, uint32_t(names.byNumber.size()));
    if (added) names.byNumber.push_back(&entry->first);
    number[level] = entry->second;
  }
  std::string pointName;
  if (!s.Convert(point, 3, pointName, error)) return false;

  // With blockSize 100,000, latitude 35,681,236 gives row 356 and longitude 139,767,125 gives
  // column 1,397.
  const uint32_t row = uint32_t(point.lat) / s.blockSize, col = uint32_t(point.lon) / s.blockSize;
  auto [at, newBlock] = s.blockAt.emplace(uint64_t(row) << 32 | col, uint32_t(s.blocks.size()));
  if (newBlock) {
    s.blocks.emplace_back();
    s.blocks.back().row = row, s.blocks.back().col = col;
    s.fileSize += kBlockHeaderSize;
  }
  // Taken after emplace_back, which may move the blocks in memory; a reference from before would
  // dangle.
  State::Block& block = s.blocks[at->second];
  uint32_t slot[3];
  for (int level = 0; level < 3; ++level) {
    bool added = false;
    slot[level] = block.tables[level].SlotOf(number[level], added);
    if (added) s.fileSize += kNameEntrySize[level];
    // The slot counts from 0, so slot 64 is the 65th level-1 name and the first that the 6 bits of
    // the packed area index cannot hold.
    if (slot[level] < kMaxNames[level]) continue;
    error = LineError(point.line, std::string(kTooManyNames[level]) + " in the block at " +
                                      FormatMillionths(int64_t(row) * s.blockSize) + ", " +
                                      FormatMillionths(int64_t(col) * s.blockSize) + "; choose a smaller block size");
    return false;
  }
  // kNone marks the end of a chain, so it must not become the number of a point.
  if (s.points == State::kNone - 1) {
    error = LineError(point.line, "more places than a database can hold");
    return false;
  }
  const uint32_t n = s.points++;
  // True for points 0, 32,768, 65,536 and so on. make_unique zeroes the piece, which leaves the
  // bytes behind a short name zero.
  if (n % State::kRecordsPerPiece == 0)
    s.pieces.push_back(std::make_unique<uint8_t[]>(State::kRecordsPerPiece * State::kRecordSize));
  uint8_t* record = s.Record(n);
  // Level-1 slot 5 and level-2 slot 3 pack into 5 | 3 << 6 = 197.
  PutPoint(record, uint32_t(point.lat), uint32_t(point.lon), uint16_t(slot[0] | slot[1] << 6), uint16_t(slot[2]),
           pointName);
  // The new record ends the chain. The old tail is linked to it next, and lastPoint may move only
  // after that.
  Store32(record + kPointSize, State::kNone);
  if (block.lastPoint == State::kNone)
    block.firstPoint = n;
  else
    Store32(s.Record(block.lastPoint) + kPointSize, n);
  block.lastPoint = n;
  ++block.pointCount;
  s.fileSize += kPointSize;
  return true;
}

// The checks come before bytes or the state is changed, so after a refusal both are as they were.
bool DatabaseBuilder::Finish(std::vector<uint8_t>& bytes, std::string& error, BuildSummary* summary) {
  State& s = *state_;
  if (s.blockSize == 0) {
    error = "the block size must be above 0";
    return false;
  }
  if (s.points == 0) {
    error = "no address points";
    return false;
  }
  if (s.fileSize > UINT32_MAX) {
    error = "the database would be larger than the format's 4 GiB";
    return false;
  }
  // What only the adding needed goes before the file is laid out.
  std::unordered_map<std::string, std::string>().swap(s.recentConversions);
  // Swapping with an empty map gives its memory back, where clear() may keep the buckets. The maps
  // in levels have to stay, because byNumber points at their keys.
  std::unordered_map<uint64_t, uint32_t>().swap(s.blockAt);
  // The small pieces freed go back to the system before the file's bytes
  // are asked for.
  malloc_trim(0);
  // Blocks in the order of their rows, west to east inside a row.
  std::vector<uint32_t> order(s.blocks.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&s](uint32_t a, uint32_t b) {
    return std::pair(s.blocks[a].row, s.blocks[a].col) < std::pair(s.blocks[b].row, s.blocks[b].col);
  });
  auto edge = [&s](uint32_t index) { return uint64_t(index) * s.blockSize; };
  // Bounds are inclusive, so the upper one is a unit below the next block's start: row 356 at
  // 100,000 spans 35,600,000 to 35,699,999.
  auto rectOf = [&edge](const State::Block& b) {
    return Rect{uint32_t(edge(b.row)), uint32_t(std::min<uint64_t>(edge(b.row + 1) - 1, UINT32_MAX)),
                uint32_t(edge(b.col)), uint32_t(std::min<uint64_t>(edge(b.col + 1) - 1, UINT32_MAX))};
  };
  // Starts inside out, so the first block sets all four sides. The result encloses whole blocks,
  // not just the points in them.
  Rect fileRect{UINT32_MAX, 0, UINT32_MAX, 0};
  for (const State::Block& b : s.blocks) {
    const Rect r = rectOf(b);
    fileRect = {std::min(fileRect.latMin, r.latMin), std::max(fileRect.latMax, r.latMax),
                std::min(fileRect.lonMin, r.lonMin), std::max(fileRect.lonMax, r.lonMax)};
  }
  bytes.assign(size_t(s.fileSize), 0);
  PutFileHeader(bytes.data(), fileRect, uint32_t(s.blocks.size()), uint32_t(s.fileSize));
  uint8_t* p = bytes.data() + kFileHeaderSize;
  for (uint32_t i : order) {
    const State::Block& b = s.blocks[i];
    PutBlockHeader(p, rectOf(b), b.tables[0].numbers.size(), b.tables[1].numbers.size(), b.tables[2].numbers.size(),
                   int32_t(b.pointCount));
    p += kBlockHeaderSize;
    for (int level = 0; level < 3; ++level)
      for (uint32_t number : b.tables[level].numbers) {
        // Table order is slot order, so the indexes already stored in the points stay right.
        PutText(p + kNameTextOffset[level], kNameTextSize[level], *s.levels[level].byNumber[number]);
        p += kNameEntrySize[level];
      }
    // Follows the chain from oldest to newest and copies kPointSize bytes of each record, leaving
    // out the link behind them.
    for (uint32_t n = b.firstPoint; n != State::kNone; n = Load32(s.Record(n) + kPointSize)) {
      std::memcpy(p, s.Record(n), kPointSize);
      p += kPointSize;
    }
  }
  if (summary) *summary = {s.points, s.blocks.size(), bytes.size()};
  // The new State is made from s.blockSize before the assignment destroys the old one. After this
  // line s dangles, so the summary is filled in above.
  state_ = std::make_unique<State>(s.blockSize);
  return true;
}

// bytes is left alone when a point is refused, since only Finish writes to it.
bool BuildDatabase(const std::vector<AddressPoint>& points, uint32_t blockSize, std::vector<uint8_t>& bytes,
                   std::string& error, BuildSummary* summary) {
  DatabaseBuilder builder(blockSize);
  for (const AddressPoint& point : points)
    if (!builder.Add(point, error)) return false;
  return builder.Finish(bytes, error, summary);
}

bool WriteDatabaseFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  const FileReplaceResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
  if (written.ok()) return true;
  error = "cannot write '" + path + "': " + std::strerror(written.error);
  return false;
}

}  // namespace gis

}  // namespace quorvan
