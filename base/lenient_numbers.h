#pragma once
// The forgiving number readings the log format has always been read with:
// leading blanks skipped, the leading number used, anything after it ignored,
// text without digits read as 0.
#include <cstdint>
#include <string_view>

namespace quorvan {

// Like atoi: optional sign and decimal digits; out-of-range values saturate.
int LenientInt(std::string_view text);
// Like strtod: decimal, exponent, hexadecimal, inf and nan forms; never
// depends on the process locale.
double LenientDouble(std::string_view text);
// What LenientDouble gives a plain decimal (digits with at most one point)
// of at most kPlainDigits digits, from its digits read as one integer and
// the number of them after the point: the digits form an exact integer and
// one division by an exact power of ten is correctly rounded.
inline constexpr int kPlainDigits = 15;
inline double PlainDecimal(uint64_t digits, int fractionDigits) {
  static constexpr double kPowersOfTen[kPlainDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return static_cast<double>(digits) / kPowersOfTen[fractionDigits];
}

// Truncates toward zero, saturating at the int range; NaN gives 0.
int TruncateToInt(double value);

}  // namespace quorvan
