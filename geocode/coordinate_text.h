#pragma once
// Decimal-degree texts to millionths of a degree and back, as the address
// database and its debug log write them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvan {

namespace gis {

// Scans an optional sign, then digits with at most one decimal point. The
// digits before the point and six after it make the value; a seventh digit of
// 5 or more rounds away from zero, later digits are ignored, and missing ones
// count as zeros. Blanks are not skipped. Returns the number of characters
// used (0 when no digit was found; the value is then 0). Values beyond the
// 32-bit range saturate instead of wrapping.
size_t ScanMillionths(const char* text, int32_t& value);

// The lenient form the library applies to the texts it is given.
inline int32_t ParseMillionths(const char* text) {
  int32_t value = 0;
  ScanMillionths(text, value);
  return value;
}

// Millionths written with the point before the last six digits and the
// trailing zeros of those six dropped (35681200 -> "35.6812", 35000000 ->
// "35"). Six digits exactly have nothing before the point (500000 -> ".5"),
// fewer get "0." and leading zeros (5 -> "0.000005"), and 0 is "0".
std::string FormatMillionths(int64_t value);

}  // namespace gis

}  // namespace quorvan
