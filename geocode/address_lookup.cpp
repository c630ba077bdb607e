#include "geocode/address_lookup.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <vector>

#include "geocode/coordinate_text.h"
#include "geocode/debug_log.h"
#include "geocode/sjis_text.h"
#include "geocode/tessaly.h"

namespace gis {
namespace {

constexpr char16_t kNoData[] = u"No Data";

// Looking for the debug log costs a system call, as much as a lookup from
// the cache itself. A lookup asks once and writes all its lines, or none;
// and once the log was found missing it is looked for again only after a
// short pause, so a log created during a run starts within that pause.
constexpr auto kLogRecheck = std::chrono::milliseconds(100);

class LookupLog {
 public:
  explicit LookupLog(std::atomic<int64_t>& absentUntil) : absentUntil_(absentUntil) {}
  bool On() {
    if (checked_) return enabled_;
    checked_ = true;
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now < absentUntil_.load(std::memory_order_relaxed)) return enabled_ = false;
    enabled_ = DebugLogEnabled();
    if (!enabled_)
      absentUntil_.store(now + std::chrono::steady_clock::duration(kLogRecheck).count(), std::memory_order_relaxed);
    return enabled_;
  }
  void Line(const char* format, std::initializer_list<LogArg> args = {}) {
    if (On()) DebugLog(format, args);
  }

 private:
  std::atomic<int64_t>& absentUntil_;
  bool checked_ = false, enabled_ = false;
};

// Coordinates are logged the way they would print as signed 32-bit numbers.
LogArg Coord(uint32_t v) { return LogArg(int64_t(int32_t(v))); }

void CopyOut(char16_t* address, int32_t addressSize, std::u16string_view text) {
  size_t n = text.size() < size_t(addressSize - 1) ? text.size() : size_t(addressSize - 1);
  text.copy(address, n);
  address[n] = u'\0';
}

// Reads exactly size bytes at offset: 0, or the result code of a failed
// (-4) or short (-5) read.
int32_t ReadAt(int fd, uint64_t offset, uint8_t* buffer, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    uint64_t chunk = size - done < (1u << 30) ? size - done : (1u << 30);
    ssize_t n = pread(fd, buffer + done, size_t(chunk), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return GIS_ERR_READ;
    if (n == 0) return GIS_ERR_MALFORMED;
    done += uint64_t(n);
  }
  return 0;
}

void LogReadFailure(LookupLog& log, int32_t code, const std::string& path) {
  log.Line(code == GIS_ERR_READ ? "'%s' Read Error\r\n" : "'%s' is malformed\r\n", {path.c_str()});
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() { close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::string ReplaceFileName(const std::string& path, const char* name) {
  size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

BlockMatch MatchInBlock(uint32_t lat, uint32_t lon, const BlockNode& node) {
  BlockMatch match;
  if (!IsNear(node.header.rect, lat, lon)) return match;
  match.result = GIS_NO_MATCH;
  if (!node.grid || !node.grid->Nearest(lat, lon, match.index, match.distance)) return match;
  match.found = true;
  match.result = match.distance < uint64_t(GIS_NO_MATCH) ? int32_t(match.distance) : GIS_NO_MATCH;
  return match;
}

std::u16string CandidateText(const BlockNode& node, uint32_t index) {
  const BlockHeader& h = node.header;
  const uint8_t* payload = node.Payload();
  const uint8_t* point = payload + h.PointsOffset() + uint64_t(index) * kPointSize;
  uint16_t area = Load16(point + kPointAreaIndex);
  auto text = [](const uint8_t* field) { return std::string_view(reinterpret_cast<const char*>(field)); };
  std::u16string address = ShiftJisToUtf16(text(payload + uint64_t(area & 0x3F) * kName32Size + kName32TextOffset));
  address += ShiftJisToUtf16(text(payload + h.Level2Offset() + uint64_t(area >> 6) * kName32Size + kName32TextOffset));
  address += ShiftJisToUtf16(
      text(payload + h.Level3Offset() + uint64_t(Load16(point + kPointLevel3Index)) * kName40Size + kName40TextOffset));
  address += ShiftJisToUtf16(text(point + kPointName));
  address += ShiftJisToUtf16(kAddressSuffix);
  return address;
}

AddressLookup::AddressLookup(std::string databasePath, Allocator allocate)
    : path_(std::move(databasePath)), allocate_(allocate) {}

int32_t AddressLookup::SetDatabaseName(const char* name) {
  if (!name) return -1;
  std::string path = ReplaceFileName(path_, name);
  if (path.size() >= PATH_MAX) return -1;
  path_ = std::move(path);
  return 0;
}

AddressLookup::Stats AddressLookup::GetStats() {
  std::lock_guard<std::mutex> hold(cache_.Lock());
  return {cacheAnswers_.load(), fileReads_.load(), cache_.NodeCount(), cache_.PayloadBytes()};
}

struct AddressLookup::Best {
  int32_t result = GIS_NO_MATCH;
  const BlockNode* node = nullptr;
  uint32_t index = 0;
  LookupLog log;

  explicit Best(std::atomic<int64_t>& logAbsentUntil) : log(logAbsentUntil) {}

  void Offer(const BlockNode* blockNode, const BlockMatch& match) {
    if (match.result >= 0 && match.result < result) result = match.result, node = blockNode, index = match.index;
  }
  void LogFound(const BlockNode& blockNode, const BlockMatch& match) {
    if (!match.found || !log.On()) return;
    const uint8_t* point = blockNode.Payload() + blockNode.header.PointsOffset() + uint64_t(match.index) * kPointSize;
    std::u16string text = CandidateText(blockNode, match.index);
    log.Line("Found %d: %.6d,%.6d (Dist=%lld) => %ws\r\n",
             {blockNode.header.pointCount, Coord(Load32(point + kPointLat)), Coord(Load32(point + kPointLon)),
              int64_t(match.distance), text.c_str()});
  }
};

int32_t AddressLookup::GetAddress(const char* latitude, const char* longitude, char16_t* address, int32_t addressSize) {
  Best best(logAbsentUntil_);
  if (!latitude || !longitude || !address || addressSize < GIS_MIN_ADDRESS_SIZE) {
    best.log.Line("Error: Three are NULL Parameter\r\n");
    best.log.Line("get_addr_from_file() err code=%d\r\n", {GIS_ERR_PARAMETER});
    return GIS_ERR_PARAMETER;
  }
  CopyOut(address, addressSize, kNoData);
  // Negative texts become very large unsigned numbers, which lie outside
  // every database.
  uint32_t lat = uint32_t(ParseMillionths(latitude)), lon = uint32_t(ParseMillionths(longitude));
  if (AnswerFromCache(lat, lon, best)) {
    ++cacheAnswers_;
    CopyOut(address, addressSize, CandidateText(*best.node, best.index));
    return best.result;
  }
  ++fileReads_;
  int32_t result = ReadFile(lat, lon, best);
  if (result >= 0 && best.node) {
    CopyOut(address, addressSize, CandidateText(*best.node, best.index));
    return best.result;
  }
  if (result < 0) best.log.Line("get_addr_from_file() err code=%d\r\n", {result});
  return result;
}

// The cached blocks answer only when they are exactly the blocks the file
// pass would search: the file's block headers are known, the point lies in
// the file's rectangle, and every block near the point is cached. Otherwise
// a block not read yet could hold a nearer point.
bool AddressLookup::AnswerFromCache(uint32_t lat, uint32_t lon, Best& best) {
  std::vector<std::pair<const BlockNode*, BlockMatch>> matches;
  {
    std::lock_guard<std::mutex> hold(cache_.Lock());
    const DatabaseIndex* index = cache_.Index(path_);
    if (!index || !Contains(index->fileRect, lat, lon)) return false;
    const std::vector<const IndexedBlock*>& near = cache_.NearBlocks(path_, lat, lon);
    matches.reserve(near.size());
    for (const IndexedBlock* block : near) {
      const BlockNode* node = cache_.Find(path_, block->offset, block->header);
      if (!node) return false;
      matches.emplace_back(node, BlockMatch());
    }
  }
  // Cached nodes are never freed before unload, so they are read unlocked.
  for (auto& [node, match] : matches) {
    match = MatchInBlock(lat, lon, *node);
    best.Offer(node, match);
  }
  if (!best.node) return false;
  for (auto& [node, match] : matches) best.LogFound(*node, match);
  return true;
}

int32_t AddressLookup::ReadFile(uint32_t lat, uint32_t lon, Best& best) {
  LookupLog& log = best.log;
  // Without O_NONBLOCK a FIFO named as the database would hang the lookup in
  // open; a FIFO or a device cannot be opened as a database. (A directory
  // opens, and its first read fails.)
  int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat opened;
  if (fd >= 0 && (fstat(fd, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)))) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    log.Line("'%s' Open Error\r\n", {path_.c_str()});
    return GIS_ERR_OPEN;
  }
  FileCloser closer(fd);
  uint8_t header[kFileHeaderSize];
  if (int32_t r = ReadAt(fd, 0, header, kFileHeaderSize)) {
    LogReadFailure(log, r, path_);
    return r;
  }
  if (Load32(header + kFileHeaderStartCode) != kStartCode) {
    log.Line("Start Code error in '%s'\r\n", {path_.c_str()});
    return GIS_ERR_START_CODE;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    LogReadFailure(log, GIS_ERR_READ, path_);
    return GIS_ERR_READ;
  }
  const uint64_t length = uint64_t(st.st_size);
  const uint32_t declaredSize = Load32(header + kFileHeaderFileSize);
  if (declaredSize != length) {
    log.Line("DB size error in '%s' (Hdr=%d, File=%d)\r\n", {path_.c_str(), int64_t(declaredSize), int64_t(length)});
    return GIS_ERR_SIZE;
  }
  DatabaseIndex index;
  index.fileRect = {Load32(header + kFileHeaderLatMin), Load32(header + kFileHeaderLatMax),
                    Load32(header + kFileHeaderLonMin), Load32(header + kFileHeaderLonMax)};
  log.Line("Total DB Range: Latitude(%.6d ~ %.6d) Longitude(%.6d ~ %.6d)\r\n",
           {Coord(index.fileRect.latMin), Coord(index.fileRect.latMax), Coord(index.fileRect.lonMin),
            Coord(index.fileRect.lonMax)});
  if (!Contains(index.fileRect, lat, lon)) {
    log.Line("Out of range in Header: Find(%.6d, %.6d)\r\n", {Coord(lat), Coord(lon)});
    return GIS_ERR_OUT_OF_RANGE;
  }
  int32_t result = GIS_ERR_NO_BLOCK;
  const uint32_t blockCount = Load32(header + kFileHeaderBlockCount);
  index.blocks.reserve(std::min<uint64_t>(blockCount, length / kBlockHeaderSize));
  uint64_t offset = kFileHeaderSize;
  for (uint64_t k = 1; k <= blockCount; ++k) {
    uint8_t raw[kBlockHeaderSize];
    if (int32_t r = ReadAt(fd, offset, raw, kBlockHeaderSize)) {
      LogReadFailure(log, r, path_);
      return r;
    }
    BlockHeader block = BlockHeader::Decode(raw);
    if (block.startCode != kStartCode) {
      log.Line("Start Code error in '%s'\r\n", {path_.c_str()});
      return GIS_ERR_START_CODE;
    }
    log.Line("%d. DB Info: latitude(%.6d ~ %.6d) longitude(%.6d ~ %.6d)\r\n",
             {int64_t(k), Coord(block.rect.latMin), Coord(block.rect.latMax), Coord(block.rect.lonMin),
              Coord(block.rect.lonMax)});
    index.blocks.push_back({block, offset});
    if (IsNear(block.rect, lat, lon)) {
      const BlockNode* node = nullptr;
      if (int32_t r = LoadBlock(fd, offset, length, block, node)) {
        if (r != GIS_ERR_NO_MEMORY) LogReadFailure(log, r, path_);
        return r;
      }
      BlockMatch match = MatchInBlock(lat, lon, *node);
      best.LogFound(*node, match);
      best.Offer(node, match);
      result = match.result;
    }
    offset += kBlockHeaderSize + block.PayloadSize();
  }
  std::lock_guard<std::mutex> hold(cache_.Lock());
  cache_.RecordIndex(path_, std::move(index));
  return result;
}

// A near block already cached is used as it is; its payload is not read
// again.
int32_t AddressLookup::LoadBlock(int fd, uint64_t offset, uint64_t fileLength, const BlockHeader& header,
                                 const BlockNode*& node) {
  {
    std::lock_guard<std::mutex> hold(cache_.Lock());
    node = cache_.Find(path_, offset, header);
    if (node) return 0;
  }
  const uint64_t payloadOffset = offset + kBlockHeaderSize;
  const uint64_t size = header.PayloadSize();
  // A payload running past the end of the file can only be read short; say
  // so before asking for memory a damaged count may make enormous.
  if (size > fileLength - payloadOffset) return GIS_ERR_MALFORMED;
  const uint64_t bytes = NodeAllocationSize(size);
  void* memory = bytes <= SIZE_MAX ? allocate_(size_t(bytes)) : nullptr;
  if (!memory) {
    AllocLog(bytes);
    return GIS_ERR_NO_MEMORY;
  }
  BlockNode* fresh = new (memory) BlockNode;
  fresh->header = header;
  if (int32_t r = ReadAt(fd, payloadOffset, fresh->Payload(), size)) {
    BlockCache::FreeNode(fresh);
    return r;
  }
  try {
    fresh->grid = new PointGrid;
    fresh->grid->Build(fresh->header, fresh->Payload());
  } catch (const std::bad_alloc&) {
    BlockCache::FreeNode(fresh);
    AllocLog(bytes);
    return GIS_ERR_NO_MEMORY;
  }
  std::lock_guard<std::mutex> hold(cache_.Lock());
  node = cache_.Insert(path_, offset, fresh);
  return 0;
}

}  // namespace gis
