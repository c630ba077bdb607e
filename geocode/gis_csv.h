#pragma once
// Address points from CSV: either this system's own columns
//   level1,level2,level3,name,latitude,longitude
// (a header row, then one point a row), or the columns of Japan's public
// block-level address reference data (prefecture, municipality, district,
// sub-district, block number, coordinate system, X, Y, latitude, longitude,
// residence-indication flag, ...). Fields may be quoted; the file may be
// UTF-8 (with or without a byte-order mark) or Shift-JIS.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/read_error.h"
#include "geocode/gis_writer.h"

namespace quorvan {

namespace gis {

// Takes each point as it is read; false (with error set, naming the point's
// line) stops the reading, and error is then the reason of the read's error.
using PointSink = std::function<bool(const AddressPoint& point, std::string& error)>;

// False with the error when a row cannot be used (its line, the reason; no
// path).
bool ReadAddressCsv(std::string_view content, std::vector<AddressPoint>& points, quorvan::ReadError& error);

// The points of a CSV file, one row at a time, so that a file of any size
// is read in little memory (it is read twice: once to tell its encoding).
// False with the error when a row cannot be used (content set, with its
// line), or when the file cannot be read.
bool ReadAddressCsvFile(const std::string& path, const PointSink& sink, quorvan::ReadError& error);

// Decimal degrees, the whole field, to millionths (rounded as the library
// rounds); false when the field is not a plain decimal number.
bool ParseDegreesField(std::string_view field, int64_t& millionths);

}  // namespace gis

}  // namespace quorvan
