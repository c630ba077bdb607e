/*
 * Owns the blocks that were read and finds them again by path and file offset. One linked list
 * holds the nodes until the destructor frees them, while the map of each path only points into it,
 * so clearing a map leaves pointers already handed out valid. A lookup asks IndexOf and Find
 * first; Insert then enters a new node in the map only if SetFile has recorded the same file
 * identity for that path.
 */
#include "geocode/block_cache.h"

#include <cstdlib>

namespace quorvan {

namespace gis {

bool SameHeader(const BlockHeader& a, const BlockHeader& b) {
  return a.startCode == b.startCode && a.rect.latMin == b.rect.latMin && a.rect.latMax == b.rect.latMax &&
         a.rect.lonMin == b.rect.lonMin && a.rect.lonMax == b.rect.lonMax && a.level1Count == b.level1Count &&
         a.level2Count == b.level2Count && a.level3Count == b.level3Count && a.pointCount == b.pointCount;
}

BlockCache::~BlockCache() {
  std::lock_guard<std::mutex> hold(lock_);
  while (head_) {
    BlockNode* next = head_->next;
    FreeNode(head_);
    head_ = next;
  }
}

// The node was placed into malloc-compatible storage, so its destructor is run by hand before
// free. The grid is still null when the block's read failed, which delete accepts.
void BlockCache::FreeNode(BlockNode* node) {
  delete node->grid;
  node->~BlockNode();
  std::free(node);
}

const DatabaseIndex* BlockCache::Index(const std::string& path) const {
  auto db = databases_.find(path);
  return db == databases_.end() ? nullptr : db->second.index.get();
}

std::shared_ptr<const DatabaseIndex> BlockCache::IndexOf(const std::string& path, const FileIdentity& identity) const {
  auto db = databases_.find(path);
  if (db == databases_.end() || !db->second.known || !(db->second.identity == identity)) return nullptr;
  return db->second.index;
}

void BlockCache::SetFile(const std::string& path, const FileIdentity& identity,
                         std::shared_ptr<const DatabaseIndex> index) {
  Database& db = databases_[path];
  if (!db.known || !(db.identity == identity)) {
    db.byOffset.clear();
    db.index = nullptr;
  }
  db.known = true;
  db.identity = identity;
  // A null index for an unchanged file keeps the index already there.
  if (index) db.index = std::move(index);
}

void BlockCache::Forget(const std::string& path) {
  auto db = databases_.find(path);
  if (db == databases_.end()) return;
  // The identity stays recorded, so blocks read next from the same file can still be entered by
  // Insert.
  db->second.byOffset.clear();
  db->second.index = nullptr;
}

const BlockNode* BlockCache::Find(const std::string& path, uint64_t offset, const BlockHeader& header) const {
  auto db = databases_.find(path);
  if (db == databases_.end()) return nullptr;
  auto it = db->second.byOffset.find(offset);
  if (it == db->second.byOffset.end() || !SameHeader(it->second->header, header)) return nullptr;
  return it->second;
}

const BlockNode* BlockCache::Insert(const std::string& path, const FileIdentity& identity, uint64_t offset,
                                    BlockNode* node) {
  auto db = databases_.find(path);
  const bool current = db != databases_.end() && db->second.known && db->second.identity == identity;
  if (current) {
    if (const BlockNode* existing = Find(path, offset, node->header)) {
      FreeNode(node);
      return existing;
    }
  }
  // Linked even when it is not entered in the map, since the destructor finds nodes through this
  // list alone.
  node->next = head_;
  head_ = node;
  ++nodeCount_;
  payloadBytes_ += node->header.PayloadSize();
  // A block of a file that changed replaces the old one here; the old node
  // stays in the list until unload, as every node does.
  if (current) db->second.byOffset[offset] = node;
  return node;
}

}  // namespace gis

}  // namespace quorvan
