#pragma once
// The block headers of one database file, read once, with a grid that finds
// the blocks near a point without looking at the others. A lookup in a block
// not read yet then costs that block's read alone.
#include <cstdint>
#include <vector>

#include "geocode/database_file.h"
#include "geocode/gis_format.h"

namespace quorvan {

namespace gis {

struct IndexedBlock {
  BlockHeader header;
  uint64_t offset = 0;  // of the block header in the file
};

// Reads the headers of count blocks, the first one right after the file
// header, each following the payload of the one before: 0 with all of them
// in blocks, or the code of the first that failed (GIS_ERR_READ,
// GIS_ERR_MALFORMED, GIS_ERR_START_CODE) with those before it.
int32_t ReadBlockHeaders(int fd, uint32_t count, uint64_t fileLength, std::vector<IndexedBlock>& blocks);

class DatabaseIndex {
 public:
  FileIdentity identity;
  Rect fileRect;
  std::vector<IndexedBlock> blocks;  // file order

  // Makes the grid of the blocks; call once the blocks are in.
  void BuildGrid();

  // The positions in blocks (ascending: file order) of the blocks near the
  // point, which must lie in fileRect.
  void NearBlocks(uint32_t lat, uint32_t lon, std::vector<uint32_t>& near) const;

 private:
  // Cells of side_ millionths from the corner of box_, the part of the file's
  // rectangle that blocks are near; each lists the blocks near some point of
  // it. A block near more than a few cells is listed once, in wide_.
  Rect box_{1, 0, 1, 0};  // empty until built
  uint64_t side_ = 1, rows_ = 0, cols_ = 0;
  std::vector<uint32_t> cellStart_, entries_, wide_;
};

}  // namespace gis

}  // namespace quorvan
