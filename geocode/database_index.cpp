#include "geocode/database_index.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "geocode/tessaly.h"

namespace quorvan {

namespace gis {
namespace {

// Block headers are read through a window of this many bytes: a database of
// small blocks is read in long strides rather than one header at a time.
constexpr size_t kWindowBytes = 64 * 1024;

// A block near more cells than this is looked at for every point instead.
constexpr uint64_t kMaxCellsPerBlock = 64;

// Up to about one cell per block, and at most this many.
constexpr uint64_t kMaxCells = uint64_t(1) << 22;

bool Intersect(const Rect& a, const Rect& b, Rect& out) {
  out = {std::max(a.latMin, b.latMin), std::min(a.latMax, b.latMax), std::max(a.lonMin, b.lonMin),
         std::min(a.lonMax, b.lonMax)};
  return out.latMin <= out.latMax && out.lonMin <= out.lonMax;
}

}  // namespace

int32_t ReadBlockHeaders(int fd, uint32_t count, uint64_t fileLength, std::vector<IndexedBlock>& blocks) {
  blocks.clear();
  blocks.reserve(std::min<uint64_t>(count, fileLength / kBlockHeaderSize));
  std::vector<uint8_t> window(kWindowBytes);
  uint64_t windowStart = 0, windowLength = 0;
  uint64_t offset = kFileHeaderSize;
  uint8_t single[kBlockHeaderSize];
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* raw = nullptr;
    if (offset >= windowStart && offset - windowStart + kBlockHeaderSize <= windowLength) {
      raw = window.data() + (offset - windowStart);
    } else {
      ssize_t n;
      do n = pread(fd, window.data(), window.size(), off_t(offset));
      while (n < 0 && errno == EINTR);
      if (n >= ssize_t(kBlockHeaderSize)) {
        windowStart = offset, windowLength = uint64_t(n);
        raw = window.data();
      } else {
        // Near the end, or a read that failed: read exactly, for its code.
        if (int32_t r = ReadAt(fd, offset, single, kBlockHeaderSize)) return r;
        raw = single;
      }
    }
    const BlockHeader header = BlockHeader::Decode(raw);
    if (header.startCode != kStartCode) return GIS_ERR_START_CODE;
    blocks.push_back({header, offset});
    offset += kBlockHeaderSize + header.PayloadSize();
  }
  return 0;
}

void DatabaseIndex::BuildGrid() {
  std::vector<Rect> near(blocks.size());
  std::vector<bool> reachable(blocks.size());
  bool any = false;
  for (size_t k = 0; k < blocks.size(); ++k) {
    reachable[k] = Intersect(Widened(blocks[k].header.rect), fileRect, near[k]);
    if (!reachable[k]) continue;
    if (!any) box_ = near[k];
    box_ = {std::min(box_.latMin, near[k].latMin), std::max(box_.latMax, near[k].latMax),
            std::min(box_.lonMin, near[k].lonMin), std::max(box_.lonMax, near[k].lonMax)};
    any = true;
  }
  cellStart_.clear(), entries_.clear(), wide_.clear();
  if (!any) {
    box_ = {1, 0, 1, 0};
    return;
  }
  const uint64_t latSpan = uint64_t(box_.latMax) - box_.latMin + 1, lonSpan = uint64_t(box_.lonMax) - box_.lonMin + 1;
  const uint64_t target = std::clamp<uint64_t>(blocks.size(), 1, kMaxCells);
  side_ = std::max<uint64_t>(1, uint64_t(std::ceil(std::sqrt(double(latSpan) * double(lonSpan) / double(target)))));
  rows_ = (latSpan + side_ - 1) / side_, cols_ = (lonSpan + side_ - 1) / side_;
  while (rows_ * cols_ > kMaxCells) {
    side_ *= 2;
    rows_ = (latSpan + side_ - 1) / side_, cols_ = (lonSpan + side_ - 1) / side_;
  }
  // Two passes: count the entries of each cell, then fill them in file order.
  cellStart_.assign(rows_ * cols_ + 1, 0);
  auto cellsOf = [&](const Rect& r, uint64_t& r0, uint64_t& r1, uint64_t& c0, uint64_t& c1) {
    r0 = (r.latMin - box_.latMin) / side_, r1 = (r.latMax - box_.latMin) / side_;
    c0 = (r.lonMin - box_.lonMin) / side_, c1 = (r.lonMax - box_.lonMin) / side_;
    return (r1 - r0 + 1) * (c1 - c0 + 1) <= kMaxCellsPerBlock;
  };
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint32_t> fill;
    if (pass == 1) {
      for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
      entries_.resize(cellStart_.back());
      fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    }
    for (size_t k = 0; k < blocks.size(); ++k) {
      if (!reachable[k]) continue;
      uint64_t r0, r1, c0, c1;
      if (!cellsOf(near[k], r0, r1, c0, c1)) {
        if (pass == 1) wide_.push_back(uint32_t(k));
        continue;
      }
      for (uint64_t r = r0; r <= r1; ++r)
        for (uint64_t c = c0; c <= c1; ++c) {
          const size_t cell = size_t(r * cols_ + c);
          if (pass == 0)
            ++cellStart_[cell + 1];
          else
            entries_[fill[cell]++] = uint32_t(k);
        }
    }
  }
}

void DatabaseIndex::NearBlocks(uint32_t lat, uint32_t lon, std::vector<uint32_t>& near) const {
  near.clear();
  if (!Contains(box_, lat, lon)) return;
  const size_t cell = size_t((lat - box_.latMin) / side_ * cols_ + (lon - box_.lonMin) / side_);
  const uint32_t* a = entries_.data() + cellStart_[cell];
  const uint32_t* aEnd = entries_.data() + cellStart_[cell + 1];
  const uint32_t* b = wide_.data();
  const uint32_t* bEnd = b + wide_.size();
  // Both lists are in file order: merged, the blocks stay in it.
  while (a != aEnd || b != bEnd) {
    const uint32_t k = (b == bEnd || (a != aEnd && *a < *b)) ? *a++ : *b++;
    if (IsNear(blocks[k].header.rect, lat, lon)) near.push_back(k);
  }
}

}  // namespace gis

}  // namespace quorvan
