#pragma once
// The address database file: a file header, then blocks, each a block header
// followed by its name tables and its point table. Little-endian throughout,
// coordinates in millionths of a degree, texts in Shift-JIS ending with a NUL
// inside their fields. The reader (libTessaly.so) and the writer (gis-build,
// tests) both take the layout from here.
#include <cstddef>
#include <cstdint>

namespace quorvan {

namespace gis {

constexpr uint32_t kStartCode = 0xFEEDBABE;

constexpr size_t kFileHeaderSize = 48;
constexpr size_t kFileHeaderStartCode = 0;
constexpr size_t kFileHeaderLatMin = 4;
constexpr size_t kFileHeaderLatMax = 8;
constexpr size_t kFileHeaderLonMin = 12;
constexpr size_t kFileHeaderLonMax = 16;
constexpr size_t kFileHeaderBlockCount = 20;
constexpr size_t kFileHeaderFileSize = 36;

constexpr size_t kBlockHeaderSize = 40;
constexpr size_t kBlockHeaderStartCode = 0;
constexpr size_t kBlockHeaderLatMin = 4;
constexpr size_t kBlockHeaderLatMax = 8;
constexpr size_t kBlockHeaderLonMin = 12;
constexpr size_t kBlockHeaderLonMax = 16;
constexpr size_t kBlockHeaderLevel1Count = 20;
constexpr size_t kBlockHeaderLevel2Count = 24;
constexpr size_t kBlockHeaderLevel3Count = 28;
constexpr size_t kBlockHeaderPointCount = 32;

// Name table entries: a few leading bytes nobody reads, then the text field.
constexpr size_t kName32Size = 32;
constexpr size_t kName32TextOffset = 2;
constexpr size_t kName32TextSize = 30;
constexpr size_t kName40Size = 40;
constexpr size_t kName40TextOffset = 4;
constexpr size_t kName40TextSize = 36;

constexpr size_t kPointSize = 28;
constexpr size_t kPointLat = 0;
constexpr size_t kPointLon = 4;
constexpr size_t kPointAreaIndex = 8;  // bits 0-5 level-1 index, bits 6-15 level-2 index
constexpr size_t kPointLevel3Index = 10;
constexpr size_t kPointName = 12;
constexpr size_t kPointNameSize = 16;

constexpr unsigned kMaxLevel1Names = 64;
constexpr unsigned kMaxLevel2Names = 1024;
constexpr unsigned kMaxLevel3Names = 65536;

// A block is searched when the point lies inside its rectangle widened by
// this margin (about 4 km).
constexpr uint32_t GIS_MARGIN = 35933;

// "付近" (vicinity), appended to the finest part of every address.
constexpr char kAddressSuffix[] = "\x95\x74\x8B\xDF";

inline uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void Store32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void Store16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

struct Rect {
  uint32_t latMin = 0, latMax = 0, lonMin = 0, lonMax = 0;
};

// The fields of a block header that the reader uses.
struct BlockHeader {
  uint32_t startCode = 0;
  Rect rect;
  uint32_t level1Count = 0, level2Count = 0, level3Count = 0;
  int32_t pointCount = 0;

  static BlockHeader Decode(const uint8_t* p) {
    BlockHeader h;
    h.startCode = Load32(p + kBlockHeaderStartCode);
    h.rect = {Load32(p + kBlockHeaderLatMin), Load32(p + kBlockHeaderLatMax), Load32(p + kBlockHeaderLonMin),
              Load32(p + kBlockHeaderLonMax)};
    h.level1Count = Load32(p + kBlockHeaderLevel1Count);
    h.level2Count = Load32(p + kBlockHeaderLevel2Count);
    h.level3Count = Load32(p + kBlockHeaderLevel3Count);
    h.pointCount = int32_t(Load32(p + kBlockHeaderPointCount));
    return h;
  }
  // Points the payload holds: a count of zero or less means none.
  uint32_t Points() const { return pointCount > 0 ? uint32_t(pointCount) : 0; }
  // Bytes of the four tables. Counted in 64 bits: a damaged header cannot
  // wrap the size around and so make a small read look like a whole block.
  uint64_t PayloadSize() const {
    return uint64_t(kName32Size) * (uint64_t(level1Count) + level2Count) + uint64_t(kName40Size) * level3Count +
           uint64_t(kPointSize) * Points();
  }
  uint64_t Level2Offset() const { return uint64_t(kName32Size) * level1Count; }
  uint64_t Level3Offset() const { return Level2Offset() + uint64_t(kName32Size) * level2Count; }
  uint64_t PointsOffset() const { return Level3Offset() + uint64_t(kName40Size) * level3Count; }
};

// The rectangle widened by GIS_MARGIN on every side, the widening stopping
// at 0 and at the largest coordinate, so that a block on the equator or the
// prime meridian is near the points at its own edge.
inline Rect Widened(const Rect& r) {
  auto down = [](uint32_t v) { return v > GIS_MARGIN ? v - GIS_MARGIN : 0u; };
  auto up = [](uint32_t v) { return v < UINT32_MAX - GIS_MARGIN ? v + GIS_MARGIN : UINT32_MAX; };
  return {down(r.latMin), up(r.latMax), down(r.lonMin), up(r.lonMax)};
}

inline bool Contains(const Rect& r, uint32_t lat, uint32_t lon) {
  return !(r.latMin > lat || r.latMax < lat || r.lonMin > lon || r.lonMax < lon);
}

// The point lies inside the block's widened rectangle. The comparisons are
// unsigned 32-bit, as the file format defines them, so a negative coordinate
// is never near anything.
inline bool IsNear(const Rect& r, uint32_t lat, uint32_t lon) { return Contains(Widened(r), lat, lon); }

}  // namespace gis

}  // namespace quorvan
