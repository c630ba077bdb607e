/*
 * Blocks live in one linked list that owns them, while the per-path maps hold plain pointers into
 * that list and free nothing. Nothing here takes the lock except the destructor, so a caller holds
 * it across a Find, Insert or NearBlocks call. NearBlocks narrows the recorded index in two steps,
 * first to the blocks that could matter for a whole square of coordinates, then to those near the
 * exact point.
 */
#include "geocode/block_cache.h"

#include <cstdlib>

namespace gis {
namespace {

bool SameHeader(const BlockHeader& a, const BlockHeader& b) {
  return a.rect.latMin == b.rect.latMin && a.rect.latMax == b.rect.latMax && a.rect.lonMin == b.rect.lonMin &&
         a.rect.lonMax == b.rect.lonMax && a.level1Count == b.level1Count && a.level2Count == b.level2Count &&
         a.level3Count == b.level3Count && a.pointCount == b.pointCount;
}

// The coordinates for which a bound widened by the margin holds the point:
// [low, high] in unsigned 32-bit arithmetic, empty when low > high.
bool NearRangeMeets(uint32_t min, uint32_t max, uint32_t from, uint32_t to) {
  // Wraps exactly as IsNear does: a min of 10000 gives low = 4294941363, above high for a small
  // max, so the range is empty and the block is left out in both steps.
  uint32_t low = min - GIS_MARGIN, high = max + GIS_MARGIN;
  return low <= high && low <= to && high >= from;
}

}  // namespace

BlockCache::~BlockCache() {
  std::lock_guard<std::mutex> hold(lock_);
  while (head_) {
    BlockNode* next = head_->next;
    FreeNode(head_);
    head_ = next;
  }
}

void BlockCache::FreeNode(BlockNode* node) {
  // The node sits in raw malloc storage with its payload behind it, so the destructor is run by
  // hand and the storage goes back through free, not delete.
  delete node->grid;
  node->~BlockNode();
  std::free(node);
}

const BlockNode* BlockCache::Find(const std::string& path, uint64_t offset, const BlockHeader& header) const {
  auto db = databases_.find(path);
  if (db == databases_.end()) return nullptr;
  auto it = db->second.byOffset.find(offset);
  if (it == db->second.byOffset.end() || !SameHeader(it->second->header, header)) return nullptr;
  return it->second;
}

const BlockNode* BlockCache::Insert(const std::string& path, uint64_t offset, BlockNode* node) {
  // When an equal block is already cached the caller's node is gone after this call; only the
  // returned pointer may be used.
  if (const BlockNode* existing = Find(path, offset, node->header)) {
    FreeNode(node);
    return existing;
  }
  node->next = head_;
  head_ = node;
  ++nodeCount_;
  payloadBytes_ += node->header.PayloadSize();
  // A block of a file that changed replaces the old one here; the old node
  // stays in the list until unload, as every node does.
  databases_[path].byOffset[offset] = node;
  return node;
}

void BlockCache::RecordIndex(const std::string& path, DatabaseIndex index) {
  Database& db = databases_[path];
  db.index = std::move(index);
  db.indexed = true;
  // The candidates point into the blocks of the index just replaced, so they must be dropped with
  // it.
  db.region = Region();
}

const DatabaseIndex* BlockCache::Index(const std::string& path) const {
  auto db = databases_.find(path);
  return db == databases_.end() || !db->second.indexed ? nullptr : &db->second.index;
}

const std::vector<const IndexedBlock*>& BlockCache::NearBlocks(const std::string& path, uint32_t lat, uint32_t lon) {
  Database& db = databases_[path];
  // The returned list is reused: the next call for the same path overwrites it.
  db.near.clear();
  if (!db.indexed) return db.near;
  Region& region = db.region;
  uint32_t latKey = lat >> kRegionShift, lonKey = lon >> kRegionShift;
  if (!region.valid || region.latKey != latKey || region.lonKey != lonKey) {
    region.valid = true;
    region.latKey = latKey, region.lonKey = lonKey;
    region.candidates.clear();
    // A square spans 16384 millionths a side: latitude 35681200 has key 2177 and covers 35667968
    // to 35684351.
    uint32_t latFrom = latKey << kRegionShift, lonFrom = lonKey << kRegionShift;
    uint32_t latTo = latFrom + ((1u << kRegionShift) - 1), lonTo = lonFrom + ((1u << kRegionShift) - 1);
    for (const IndexedBlock& block : db.index.blocks) {
      const Rect& r = block.header.rect;
      if (NearRangeMeets(r.latMin, r.latMax, latFrom, latTo) && NearRangeMeets(r.lonMin, r.lonMax, lonFrom, lonTo))
        region.candidates.push_back(&block);
    }
  }
  for (const IndexedBlock* block : region.candidates)
    if (IsNear(block->header.rect, lat, lon)) db.near.push_back(block);
  return db.near;
}

}  // namespace gis
