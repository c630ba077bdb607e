#pragma once
// The forgiving number readings the log format has always been read with:
// leading blanks skipped, the leading number used, anything after it ignored,
// text without digits read as 0.
#include <string_view>

// Like atoi: optional sign and decimal digits; out-of-range values saturate.
int LenientInt(std::string_view text);
// Like strtod: decimal, exponent, hexadecimal, inf and nan forms; never
// depends on the process locale.
double LenientDouble(std::string_view text);
// Truncates toward zero, saturating at the int range; NaN gives 0.
int TruncateToInt(double value);
