#pragma once
// The lookup behind get_addr_from_file: the database path, the block cache
// and the two ways of answering, from cached blocks or by reading the file.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "geocode/block_cache.h"

namespace quorvan {

namespace gis {

// The default database file, next to the library.
constexpr char kDefaultDatabaseName[] = "Jp_addr_2011.gis";

// The path a database name leads to from the current one: a name that
// starts with '/' is a whole path of its own; any other replaces everything
// after the last '/' of path.
std::string ReplaceFileName(const std::string& path, const char* name);

// What one block offers for a point: the nearest usable point and its
// squared distance.
struct BlockMatch {
  int32_t result = -1;  // clamped distance, GIS_NO_MATCH, or -1 when not near
  bool found = false;   // a point was kept (it has a candidate text)
  uint32_t index = 0;
  uint64_t distance = 0;
};

BlockMatch MatchInBlock(uint32_t lat, uint32_t lon, const BlockNode& node);

// The address of a point of a block: the three levels, the point's name and
// "付近", each converted from Shift-JIS.
std::u16string CandidateText(const BlockNode& node, uint32_t index);

class AddressLookup {
 public:
  using Allocator = void* (*)(size_t);

  // allocate gets the node storage for every block read; tests hand in one
  // that fails. It must hand out memory that std::free releases.
  explicit AddressLookup(std::string databasePath, Allocator allocate = std::malloc);

  // 0, or -1 (path kept) when name is null or the path would be too long.
  // See ReplaceFileName.
  int32_t SetDatabaseName(const char* name);

  int32_t GetAddress(const char* latitude, const char* longitude, char16_t* address, int32_t addressSize);

  struct Stats {
    uint64_t cacheAnswers = 0, fileReads = 0;
    uint64_t headerWalks = 0;  // reads of every block header of a file
    uint64_t blockReads = 0;   // payloads read
    size_t blocksCached = 0;
    uint64_t bytesCached = 0;
  };
  Stats GetStats();

 private:
  struct Best;
  bool AnswerFromCache(uint32_t lat, uint32_t lon, Best& best);
  int32_t ReadFile(uint32_t lat, uint32_t lon, Best& best);
  int32_t WalkBlockHeaders(int fd, const FileHeader& header, std::shared_ptr<const DatabaseIndex>& index,
                           std::unique_ptr<DatabaseIndex>& partial);
  int32_t LoadBlock(int fd, const FileIdentity& file, const IndexedBlock& block, const BlockNode*& node);

  std::string path_;
  Allocator allocate_;
  BlockCache cache_;
  // One lookup at a time reads a file's block headers; the others wait for
  // its index rather than read them too.
  std::mutex walking_;
  std::atomic<uint64_t> cacheAnswers_{0}, fileReads_{0}, headerWalks_{0}, blockReads_{0};
  std::atomic<int64_t> logAbsentUntil_{0};  // steady-clock ticks
};

}  // namespace gis

}  // namespace quorvan
