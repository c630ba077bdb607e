/*
 * Finds the usable point of a block nearest to a position. Build sorts the numbers of the usable
 * points into a grid of cells by counting, with cellStart_ telling where each cell begins in
 * order_. Nearest searches the cells in widening square rings around the position and stops when
 * nothing further out can win; without a grid, or for a position from 2^31 up, it measures each
 * usable point. Build has to run first, and both read coordinates straight from the payload.
 */
#include "geocode/point_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvan {

namespace gis {
namespace {

constexpr uint32_t kSignedLimit = 0x80000000u;

bool HasNul(const uint8_t* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// Also holds for negative a, which Nearest passes when a ring reaches below the grid: -7 by 2
// gives -3.
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// A position outside the box goes to the nearest edge cell. With min 0, span 10 and 3 cells, 3
// falls in cell 0 (9 / 10) and 4 in cell 1 (12 / 10).
int64_t CellOf(int64_t v, int64_t min, int64_t span, int64_t cells) {
  int64_t c = (v - min) * cells / span;
  return std::clamp<int64_t>(c, 0, cells - 1);
}

}  // namespace

bool IsUsablePoint(const BlockHeader& header, const uint8_t* payload, uint32_t index) {
  const uint8_t* point = payload + header.PointsOffset() + uint64_t(index) * kPointSize;
  uint16_t area = Load16(point + kPointAreaIndex);
  uint32_t level1 = area & 0x3F, level2 = area >> 6, level3 = Load16(point + kPointLevel3Index);
  // Has to come before the names are read, as these indexes come from the data and may lie past
  // the tables.
  if (level1 >= header.level1Count || level2 >= header.level2Count || level3 >= header.level3Count) return false;
  const uint8_t* name1 = payload + uint64_t(level1) * kName32Size + kName32TextOffset;
  const uint8_t* name2 = payload + header.Level2Offset() + uint64_t(level2) * kName32Size + kName32TextOffset;
  const uint8_t* name3 = payload + header.Level3Offset() + uint64_t(level3) * kName40Size + kName40TextOffset;
  return HasNul(name1, kName32TextSize) && HasNul(name2, kName32TextSize) && HasNul(name3, kName40TextSize) &&
         HasNul(point + kPointName, kPointNameSize);
}

void PointGrid::Build(const BlockHeader& header, const uint8_t* payload) {
  points_ = payload + header.PointsOffset();
  order_.clear();
  cellStart_.clear();
  std::vector<uint32_t> usable;
  uint32_t latMin = UINT32_MAX, latMax = 0, lonMin = UINT32_MAX, lonMax = 0;
  linear_ = false;
  for (uint32_t i = 0; i < header.Points(); ++i) {
    if (!IsUsablePoint(header, payload, i)) continue;
    usable.push_back(i);
    uint32_t lat = Lat(i), lon = Lon(i);
    latMin = std::min(latMin, lat), latMax = std::max(latMax, lat);
    lonMin = std::min(lonMin, lon), lonMax = std::max(lonMax, lon);
    if (lat >= kSignedLimit || lon >= kSignedLimit) linear_ = true;
  }
  if (linear_ || usable.empty()) {
    linear_ = true;
    order_ = std::move(usable);
    return;
  }
  latMin_ = latMin, lonMin_ = lonMin;
  // The + 1 keeps a span at 1 or more when all points share a latitude or longitude, since CellOf
  // divides by it.
  latSpan_ = int64_t(latMax) - latMin + 1, lonSpan_ = int64_t(lonMax) - lonMin + 1;
  // About two points a cell.
  rows_ = cols_ = std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(double(usable.size()) / 2.0))));
  // 50 usable points make a grid of 5 by 5. The extra entry gives the last cell an end.
  cellStart_.assign(size_t(rows_ * cols_ + 1), 0);
  std::vector<uint32_t> cellOfPoint(usable.size());
  for (size_t k = 0; k < usable.size(); ++k) {
    uint32_t i = usable[k];
    int64_t cell = CellOf(Lat(i), latMin_, latSpan_, rows_) * cols_ + CellOf(Lon(i), lonMin_, lonSpan_, cols_);
    cellOfPoint[k] = uint32_t(cell);
    // Counted one place late, so that after the summing below entry c is the start of cell c:
    // counts 2, 0, 3 become 0, 2, 2, 5.
    ++cellStart_[size_t(cell) + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  order_.resize(usable.size());
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  // usable is ascending and fill only moves forward, so the numbers stay ascending inside each
  // cell.
  for (size_t k = 0; k < usable.size(); ++k) order_[fill[cellOfPoint[k]]++] = usable[k];
}

void PointGrid::Consider(uint32_t lat, uint32_t lon, uint32_t i, uint32_t& bestIndex, uint64_t& best) const {
  uint64_t d = SquaredDistance(lat, lon, Lat(i), Lon(i));
  if (d < best || (d == best && i < bestIndex)) {
    best = d;
    bestIndex = i;
  }
}

bool PointGrid::Nearest(uint32_t lat, uint32_t lon, uint32_t& index, uint64_t& distance) const {
  if (order_.empty()) return false;
  uint32_t bestIndex = UINT32_MAX;
  uint64_t best = UINT64_MAX;
  if (linear_ || lat >= kSignedLimit || lon >= kSignedLimit) {
    for (uint32_t i : order_) Consider(lat, lon, i, bestIndex, best);
    index = bestIndex, distance = best;
    return true;
  }
  // Visit the cells ring by ring around the point's cell. After a ring, every
  // point not yet seen lies beyond one of the ring's open sides: at least
  // that side's distance away along one axis, and at least the distance to
  // the grid's box along the other. Once the smallest such bound exceeds the
  // best distance (a tie could still win on its table position), nothing
  // left can do better.
  const int64_t qLat = int64_t(lat) - latMin_, qLon = int64_t(lon) - lonMin_;
  const int64_t row = CellOf(lat, latMin_, latSpan_, rows_), col = CellOf(lon, lonMin_, lonSpan_, cols_);
  auto outside = [](int64_t q, int64_t span) { return q < 0 ? -q : q >= span ? q - span + 1 : 0; };
  const uint64_t latFloor = uint64_t(outside(qLat, latSpan_)), lonFloor = uint64_t(outside(qLon, lonSpan_));
  auto square = [](int64_t v) { return v > 0 ? uint64_t(v) * uint64_t(v) : 0; };
  auto visit = [&](int64_t r, int64_t c) {
    size_t cell = size_t(r * cols_ + c);
    for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) Consider(lat, lon, order_[k], bestIndex, best);
  };
  for (int64_t ring = 0;; ++ring) {
    int64_t r0 = std::max<int64_t>(0, row - ring), r1 = std::min(rows_ - 1, row + ring);
    int64_t c0 = std::max<int64_t>(0, col - ring), c1 = std::min(cols_ - 1, col + ring);
    for (int64_t r = r0; r <= r1; ++r) {
      // The ring's outer rows are visited whole, the rows between only at their two ends, so no
      // cell is measured twice.
      if (r == row - ring || r == row + ring) {
        for (int64_t c = c0; c <= c1; ++c) visit(r, c);
      } else {
        if (col - ring >= 0) visit(r, col - ring);
        if (ring > 0 && col + ring < cols_) visit(r, col + ring);
      }
    }
    bool open = false;
    uint64_t bound = UINT64_MAX;
    auto side = [&](bool exists, int64_t gap, uint64_t otherFloor) {
      if (!exists) return;
      open = true;
      bound = std::min(bound, square(gap) + otherFloor * otherFloor);
    };
    // With span 10, 3 rows and row - ring = 1, the rows below end at offset 3 (CeilDiv gives 4),
    // so a position at offset 5 is 2 away.
    side(row - ring > 0, qLat - CeilDiv((row - ring) * latSpan_, rows_) + 1, lonFloor);
    side(row + ring < rows_ - 1, CeilDiv((row + ring + 1) * latSpan_, rows_) - qLat, lonFloor);
    side(col - ring > 0, qLon - CeilDiv((col - ring) * lonSpan_, cols_) + 1, latFloor);
    side(col + ring < cols_ - 1, CeilDiv((col + ring + 1) * lonSpan_, cols_) - qLon, latFloor);
    // Without an open side the whole grid has been seen.
    if (!open || bound > best) break;
  }
  index = bestIndex, distance = best;
  return true;
}

}  // namespace gis

}  // namespace quorvan
