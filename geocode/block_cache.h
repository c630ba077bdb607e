#pragma once
// The blocks the library has read, kept from load to unload, and for each
// database path the index of the file they were read from. The lookups find
// here whether the cached blocks alone can answer.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "geocode/database_index.h"
#include "geocode/gis_format.h"
#include "geocode/point_grid.h"

namespace quorvan {

namespace gis {

// One block as read: a single allocation holding the link, the header and,
// right behind them, the payload exactly as the file has it.
struct BlockNode {
  BlockNode* next = nullptr;
  BlockHeader header;
  PointGrid* grid = nullptr;

  const uint8_t* Payload() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  uint8_t* Payload() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// Room for a node with a payload of payloadSize bytes.
constexpr uint64_t NodeAllocationSize(uint64_t payloadSize) { return sizeof(BlockNode) + payloadSize; }

bool SameHeader(const BlockHeader& a, const BlockHeader& b);

class BlockCache {
 public:
  BlockCache() = default;
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;
  ~BlockCache();  // frees every node

  // Every other member expects the caller to hold this lock.
  std::mutex& Lock() { return lock_; }

  // The index of the file last read at path, when a walk of all its block
  // headers got through; null otherwise. It lives while the lock is held.
  const DatabaseIndex* Index(const std::string& path) const;
  // The same, only when the file read at path is still identity.
  std::shared_ptr<const DatabaseIndex> IndexOf(const std::string& path, const FileIdentity& identity) const;
  // The file read at path is now identity (a different one drops what was
  // known of the old one: its index and which of its blocks are cached),
  // and index, when given, is its index.
  void SetFile(const std::string& path, const FileIdentity& identity,
               std::shared_ptr<const DatabaseIndex> index = nullptr);
  // Forgets the index and the blocks of the file read at path: it changed
  // although its identity did not.
  void Forget(const std::string& path);

  // The node of the file read at path at offset, when its header is the one given.
  const BlockNode* Find(const std::string& path, uint64_t offset, const BlockHeader& header) const;
  // Takes a node built by the caller (with malloc-compatible storage) read
  // from the file identity, and returns the one to use: the caller's, or
  // another lookup's copy that got in first (the caller's is then freed). A
  // node of a file no longer the one at path serves its own lookup only; it
  // too is freed at unload.
  const BlockNode* Insert(const std::string& path, const FileIdentity& identity, uint64_t offset, BlockNode* node);

  size_t NodeCount() const { return nodeCount_; }
  uint64_t PayloadBytes() const { return payloadBytes_; }

  static void FreeNode(BlockNode* node);

 private:
  struct Database {
    bool known = false;
    FileIdentity identity;
    std::shared_ptr<const DatabaseIndex> index;
    std::unordered_map<uint64_t, BlockNode*> byOffset;
  };

  std::mutex lock_;
  BlockNode* head_ = nullptr;  // newest first
  size_t nodeCount_ = 0;
  uint64_t payloadBytes_ = 0;
  std::unordered_map<std::string, Database> databases_;
};

}  // namespace gis

}  // namespace quorvan
