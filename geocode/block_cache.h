#pragma once
// The blocks the library has read, kept from load to unload, and for each
// database path the list of its block headers once a lookup has walked them
// all. The lookups find here whether the cached blocks alone can answer.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "geocode/gis_format.h"
#include "geocode/point_grid.h"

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

struct IndexedBlock {
  BlockHeader header;
  uint64_t offset = 0;  // of the block header in the file
};

// What a complete walk of a database's block headers found.
struct DatabaseIndex {
  Rect fileRect;
  std::vector<IndexedBlock> blocks;  // file order
};

class BlockCache {
 public:
  BlockCache() = default;
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;
  ~BlockCache();  // frees every node

  // Every other member expects the caller to hold this lock.
  std::mutex& Lock() { return lock_; }

  // The node read from path at offset, when its header is still the one given.
  const BlockNode* Find(const std::string& path, uint64_t offset, const BlockHeader& header) const;
  // Takes a node built by the caller (with malloc-compatible storage) and
  // returns the one now cached there: the caller's, or another lookup's copy
  // that got in first, in which case the caller's node is freed.
  const BlockNode* Insert(const std::string& path, uint64_t offset, BlockNode* node);

  void RecordIndex(const std::string& path, DatabaseIndex index);
  const DatabaseIndex* Index(const std::string& path) const;
  // The blocks of the index near the point, in file order.
  const std::vector<const IndexedBlock*>& NearBlocks(const std::string& path, uint32_t lat, uint32_t lon);

  size_t NodeCount() const { return nodeCount_; }
  uint64_t PayloadBytes() const { return payloadBytes_; }

  static void FreeNode(BlockNode* node);

 private:
  // The blocks that may lie near any point of a small square, worked out
  // once for the squares a route passes through one after another.
  static constexpr int kRegionShift = 14;
  struct Region {
    bool valid = false;
    uint32_t latKey = 0, lonKey = 0;
    std::vector<const IndexedBlock*> candidates;
  };
  struct Database {
    std::unordered_map<uint64_t, BlockNode*> byOffset;
    bool indexed = false;
    DatabaseIndex index;
    Region region;
    std::vector<const IndexedBlock*> near;
  };

  std::mutex lock_;
  BlockNode* head_ = nullptr;  // newest first
  size_t nodeCount_ = 0;
  uint64_t payloadBytes_ = 0;
  std::unordered_map<std::string, Database> databases_;
};

}  // namespace gis
