#pragma once
// The usable points of one cached block, bucketed by position so that the
// nearest one is found without measuring every point of the block.
#include <cstdint>
#include <vector>

#include "geocode/gis_format.h"

namespace quorvan {

namespace gis {

// (lat - pointLat)^2 + (lon - pointLon)^2, each difference taken as a signed
// 32-bit difference and squared as an unsigned 64-bit number.
inline uint64_t SquaredDistance(uint32_t lat, uint32_t lon, uint32_t pointLat, uint32_t pointLon) {
  auto square = [](uint32_t a, uint32_t b) {
    int32_t d = int32_t(a - b);
    uint64_t m = d < 0 ? uint64_t(0) - uint64_t(int64_t(d)) : uint64_t(d);
    return m * m;
  };
  return square(lon, pointLon) + square(lat, pointLat);
}

// A point of a damaged block may name a table entry the block does not have
// or a name without its NUL; such a point is left out, as if the table did
// not hold it.
bool IsUsablePoint(const BlockHeader& header, const uint8_t* payload, uint32_t index);

class PointGrid {
 public:
  // header and payload must outlive the grid.
  void Build(const BlockHeader& header, const uint8_t* payload);

  // The usable point with the smallest distance, the earliest in the table on
  // a tie. False when the block has no usable point.
  bool Nearest(uint32_t lat, uint32_t lon, uint32_t& index, uint64_t& distance) const;

 private:
  uint32_t Lat(uint32_t i) const { return Load32(points_ + size_t(i) * kPointSize + kPointLat); }
  uint32_t Lon(uint32_t i) const { return Load32(points_ + size_t(i) * kPointSize + kPointLon); }
  void Consider(uint32_t lat, uint32_t lon, uint32_t i, uint32_t& bestIndex, uint64_t& best) const;

  const uint8_t* points_ = nullptr;
  std::vector<uint32_t> order_;                                  // usable points, by cell, ascending inside a cell
  std::vector<uint32_t> cellStart_;                              // rows_ * cols_ + 1 offsets into order_
  int64_t latMin_ = 0, lonMin_ = 0, latSpan_ = 1, lonSpan_ = 1;  // span: max - min + 1
  int64_t rows_ = 1, cols_ = 1;
  // Coordinates from 2^31 up wrap around in the signed differences, so
  // distances no longer grow with the cell distance; such blocks are
  // searched point by point.
  bool linear_ = true;
};

}  // namespace gis

}  // namespace quorvan
