#pragma once
// Address points from CSV: either this system's own columns
//   level1,level2,level3,name,latitude,longitude
// (a header row, then one point a row), or the columns of Japan's public
// block-level address reference data (prefecture, municipality, district,
// sub-district, block number, coordinate system, X, Y, latitude, longitude,
// residence-indication flag, ...). Fields may be quoted; the file may be
// UTF-8 (with or without a byte-order mark) or Shift-JIS.
#include <string>
#include <string_view>
#include <vector>

#include "geocode/gis_writer.h"

namespace gis {

// False with "line N: ..." in error when a row cannot be used.
bool ReadAddressCsv(std::string_view content, std::vector<AddressPoint>& points, std::string& error);
bool ReadAddressCsvFile(const std::string& path, std::vector<AddressPoint>& points, std::string& error);

// Decimal degrees, the whole field, to millionths (rounded as the library
// rounds); false when the field is not a plain decimal number.
bool ParseDegreesField(std::string_view field, int64_t& millionths);

}  // namespace gis
