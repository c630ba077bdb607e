#pragma once
// Writes address databases: from address points (gis-build) or, for tests
// and tools that need exact or deliberately damaged files, from blocks given
// field by field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geocode/gis_format.h"

namespace quorvan {

namespace gis {

// A block given field by field; texts are Shift-JIS bytes and are written
// into their fields as they are: a text as long as its field or longer fills
// it and has no NUL.
struct RawPoint {
  uint32_t lat = 0, lon = 0;
  uint16_t areaIndex = 0;  // level-1 index | level-2 index << 6
  uint16_t level3Index = 0;
  std::string name;
};
struct RawBlock {
  Rect rect;
  std::vector<std::string> level1, level2, level3;
  std::vector<RawPoint> points;
  std::optional<int32_t> pointCount;  // written instead of the number of points
};

// The whole file: header (with blockCount and fileSize filled in) and blocks.
std::vector<uint8_t> SerializeDatabase(const Rect& fileRect, const std::vector<RawBlock>& blocks);

// One address point in this system's terms: UTF-8 names, millionths of a
// degree, and the input line it came from (for error messages).
struct AddressPoint {
  std::string level1, level2, level3, name;
  int64_t lat = 0, lon = 0;
  int line = 0;
};

struct BuildSummary {
  size_t points = 0, blocks = 0;
  uint64_t bytes = 0;
};

// The default side of a block, in millionths of a degree.
constexpr uint32_t kDefaultBlockSize = 100000;

// Builds a database from address points given one at a time (gis-build
// streams its CSV through it), holding them as the file's blocks will: the
// memory it needs is about the size of the database, whatever the input.
//
// The area is cut into square blocks of blockSize millionths aligned on
// multiples of it; names are converted to Shift-JIS (cut to their fields at
// character boundaries). Points keep their input order inside a block, so
// the earlier of two equally near points wins.
class DatabaseBuilder {
 public:
  explicit DatabaseBuilder(uint32_t blockSize);
  ~DatabaseBuilder();
  DatabaseBuilder(const DatabaseBuilder&) = delete;
  DatabaseBuilder& operator=(const DatabaseBuilder&) = delete;

  // False with "line N: ..." in error for a name Shift-JIS cannot hold, a
  // coordinate outside 0-90 / 0-180 degrees, or a block with more names than
  // its tables can index; the point is then left out.
  bool Add(const AddressPoint& point, std::string& error);
  // Lays out the file; false with error when no point was added or the file
  // would be larger than the format allows. The builder is empty afterwards.
  bool Finish(std::vector<uint8_t>& bytes, std::string& error, BuildSummary* summary = nullptr);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// All of points through a DatabaseBuilder; false with the error of the first
// point refused, or of Finish.
bool BuildDatabase(const std::vector<AddressPoint>& points, uint32_t blockSize, std::vector<uint8_t>& bytes,
                   std::string& error, BuildSummary* summary = nullptr);

// Writes the bytes to path, replacing it only once they are all on the disk
// (a link at path is replaced, never followed).
bool WriteDatabaseFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace gis

}  // namespace quorvan
