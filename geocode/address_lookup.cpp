#include "geocode/address_lookup.h"

#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <vector>

#include "geocode/coordinate_text.h"
#include "geocode/database_file.h"
#include "geocode/debug_log.h"
#include "geocode/sjis_text.h"
#include "geocode/tessaly.h"

namespace quorvan {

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
  if (name[0] == '/') return name;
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
  return {cacheAnswers_.load(), fileReads_.load(),  headerWalks_.load(),
          blockReads_.load(),   cache_.NodeCount(), cache_.PayloadBytes()};
}

struct AddressLookup::Best {
  int32_t result = GIS_NO_MATCH;
  const BlockNode* node = nullptr;
  uint32_t index = 0;
  LookupLog log;

  explicit Best(std::atomic<int64_t>& logAbsentUntil) : log(logAbsentUntil) {}

  void Restart() { result = GIS_NO_MATCH, node = nullptr, index = 0; }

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

namespace {

// What a block read says when the file no longer holds the headers its index
// was made of (it was rewritten in place): the index is made again.
constexpr int32_t kIndexOutdated = 1;

// The block header and the payload behind it in one read: 0, or the code of
// a failed (-4) or short (-5) read.
int32_t ReadBlockAt(int fd, uint64_t offset, uint8_t* header, uint8_t* payload, uint64_t size) {
  iovec parts[2] = {{header, kBlockHeaderSize}, {payload, size_t(size)}};
  ssize_t n;
  do n = preadv(fd, parts, 2, off_t(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) return GIS_ERR_READ;
  uint64_t done = uint64_t(n);
  if (done == kBlockHeaderSize + size) return 0;
  if (done < kBlockHeaderSize) {
    if (int32_t r = ReadAt(fd, offset + done, header + done, kBlockHeaderSize - done)) return r;
    done = kBlockHeaderSize;
  }
  return ReadAt(fd, offset + done, payload + (done - kBlockHeaderSize), kBlockHeaderSize + size - done);
}

}  // namespace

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
  if (result == kIndexOutdated) {
    {
      std::lock_guard<std::mutex> hold(cache_.Lock());
      cache_.Forget(path_);
    }
    best.Restart();
    result = ReadFile(lat, lon, best);
    if (result == kIndexOutdated) {  // it changes as it is read
      LogReadFailure(best.log, GIS_ERR_READ, path_);
      result = GIS_ERR_READ;
    }
  }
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
  std::vector<uint32_t> near;
  std::vector<std::pair<const BlockNode*, BlockMatch>> matches;
  {
    std::lock_guard<std::mutex> hold(cache_.Lock());
    const DatabaseIndex* index = cache_.Index(path_);
    if (!index || !Contains(index->fileRect, lat, lon)) return false;
    index->NearBlocks(lat, lon, near);
    matches.reserve(near.size());
    for (uint32_t k : near) {
      const IndexedBlock& block = index->blocks[k];
      const BlockNode* node = cache_.Find(path_, block.offset, block.header);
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

// The file pass. The block headers are read once for each file (the first
// lookup that needs them walks them all, in file order, with the checks of
// the format); later passes over the same file read only the blocks near
// the point that are not cached yet.
int32_t AddressLookup::ReadFile(uint32_t lat, uint32_t lon, Best& best) {
  LookupLog& log = best.log;
  const int fd = OpenDatabaseFile(path_);
  if (fd < 0) {
    log.Line("'%s' Open Error\r\n", {path_.c_str()});
    return GIS_ERR_OPEN;
  }
  FileCloser closer(fd);
  FileHeader header;
  if (!IdentityOf(fd, header.identity)) {
    LogReadFailure(log, GIS_ERR_READ, path_);
    return GIS_ERR_READ;
  }
  std::shared_ptr<const DatabaseIndex> index;
  {
    std::lock_guard<std::mutex> hold(cache_.Lock());
    index = cache_.IndexOf(path_, header.identity);
  }
  if (index) {
    header.rect = index->fileRect;
  } else if (int32_t r = ReadFileHeader(fd, header)) {
    if (r == GIS_ERR_START_CODE)
      log.Line("Start Code error in '%s'\r\n", {path_.c_str()});
    else if (r == GIS_ERR_SIZE)
      log.Line("DB size error in '%s' (Hdr=%d, File=%d)\r\n",
               {path_.c_str(), int64_t(header.declaredSize), int64_t(header.identity.length)});
    else
      LogReadFailure(log, r, path_);
    return r;
  }
  const Rect& fileRect = header.rect;
  log.Line("Total DB Range: Latitude(%.6d ~ %.6d) Longitude(%.6d ~ %.6d)\r\n",
           {Coord(fileRect.latMin), Coord(fileRect.latMax), Coord(fileRect.lonMin), Coord(fileRect.lonMax)});
  if (!Contains(fileRect, lat, lon)) {
    log.Line("Out of range in Header: Find(%.6d, %.6d)\r\n", {Coord(lat), Coord(lon)});
    return GIS_ERR_OUT_OF_RANGE;
  }
  std::unique_ptr<DatabaseIndex> partial;  // the blocks before a header that failed
  const int32_t walkFailure = index ? 0 : WalkBlockHeaders(fd, header, index, partial);
  const DatabaseIndex& walked = index ? *index : *partial;

  int32_t result = GIS_ERR_NO_BLOCK;
  auto search = [&](uint32_t k) {
    const BlockNode* node = nullptr;
    if (int32_t r = LoadBlock(fd, header.identity, walked.blocks[k], node)) {
      if (r != GIS_ERR_NO_MEMORY && r != kIndexOutdated) LogReadFailure(log, r, path_);
      return r;
    }
    BlockMatch match = MatchInBlock(lat, lon, *node);
    best.LogFound(*node, match);
    best.Offer(node, match);
    result = match.result;
    return 0;
  };
  if (log.On() || !index) {
    // Every block header, as a pass over the file meets them.
    for (uint32_t k = 0; k < walked.blocks.size(); ++k) {
      const Rect& r = walked.blocks[k].header.rect;
      log.Line("%d. DB Info: latitude(%.6d ~ %.6d) longitude(%.6d ~ %.6d)\r\n",
               {int64_t(k) + 1, Coord(r.latMin), Coord(r.latMax), Coord(r.lonMin), Coord(r.lonMax)});
      if (IsNear(r, lat, lon))
        if (int32_t failed = search(k)) return failed;
    }
  } else {
    std::vector<uint32_t> near;
    index->NearBlocks(lat, lon, near);
    for (uint32_t k : near)
      if (int32_t failed = search(k)) return failed;
  }
  if (walkFailure == GIS_ERR_START_CODE)
    log.Line("Start Code error in '%s'\r\n", {path_.c_str()});
  else if (walkFailure)
    LogReadFailure(log, walkFailure, path_);
  return walkFailure ? walkFailure : result;
}

// Reads every block header of the open file into its index; 0, or the code
// of the header that failed with the blocks before it in partial (no index
// is kept of such a file, so every pass reads its headers again).
int32_t AddressLookup::WalkBlockHeaders(int fd, const FileHeader& header, std::shared_ptr<const DatabaseIndex>& index,
                                        std::unique_ptr<DatabaseIndex>& partial) {
  std::lock_guard<std::mutex> alone(walking_);
  {
    std::lock_guard<std::mutex> hold(cache_.Lock());
    index = cache_.IndexOf(path_, header.identity);  // made by another lookup meanwhile
  }
  if (index) return 0;
  auto fresh = std::make_unique<DatabaseIndex>();
  fresh->identity = header.identity;
  fresh->fileRect = header.rect;
  ++headerWalks_;
  const int32_t r = ReadBlockHeaders(fd, header.blockCount, header.identity.length, fresh->blocks);
  if (r == 0) {
    fresh->BuildGrid();
    index = std::move(fresh);
  } else {
    partial = std::move(fresh);
  }
  std::lock_guard<std::mutex> hold(cache_.Lock());
  cache_.SetFile(path_, header.identity, index);
  return r;
}

// A near block already cached is used as it is; its payload is not read
// again.
int32_t AddressLookup::LoadBlock(int fd, const FileIdentity& file, const IndexedBlock& block, const BlockNode*& node) {
  {
    std::lock_guard<std::mutex> hold(cache_.Lock());
    node = cache_.Find(path_, block.offset, block.header);
    if (node) return 0;
  }
  const uint64_t payloadOffset = block.offset + kBlockHeaderSize;
  const uint64_t size = block.header.PayloadSize();
  // A payload running past the end of the file can only be read short; say
  // so before asking for memory a damaged count may make enormous.
  if (payloadOffset > file.length || size > file.length - payloadOffset) return GIS_ERR_MALFORMED;
  const uint64_t bytes = NodeAllocationSize(size);
  void* memory = bytes <= SIZE_MAX ? allocate_(size_t(bytes)) : nullptr;
  if (!memory) {
    AllocLog(bytes);
    return GIS_ERR_NO_MEMORY;
  }
  BlockNode* fresh = new (memory) BlockNode;
  fresh->header = block.header;
  uint8_t raw[kBlockHeaderSize];
  if (int32_t r = ReadBlockAt(fd, block.offset, raw, fresh->Payload(), size)) {
    BlockCache::FreeNode(fresh);
    return r;
  }
  ++blockReads_;
  if (!SameHeader(BlockHeader::Decode(raw), block.header)) {
    BlockCache::FreeNode(fresh);
    return kIndexOutdated;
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
  node = cache_.Insert(path_, file, block.offset, fresh);
  return 0;
}

}  // namespace gis

}  // namespace quorvan
