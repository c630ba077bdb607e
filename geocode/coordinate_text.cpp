/*
 * Converts between decimal text and whole millionths using integers only, so no binary fraction
 * can shift the last digit. Scanning gathers the digits into one number, pads it to six decimals,
 * rounds, and applies the sign and the 32-bit limits last; formatting splits the number again.
 */
#include "geocode/coordinate_text.h"

#include <limits>

namespace quorvan {

namespace gis {

size_t ScanMillionths(const char* text, int32_t& value) {
  value = 0;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // 2^31 + 1 millionths is already out of range whatever follows; stop
  // growing there so that long digit runs cannot overflow.
  constexpr int64_t kCeiling = int64_t(std::numeric_limits<int32_t>::max()) + 2;
  int64_t whole = 0;
  int fractionDigits = 0;
  bool point = false, anyDigit = false, roundUp = false;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      anyDigit = true;
      int digit = *p - '0';
      if (!point || fractionDigits < 6) {
        whole = whole * 10 + digit;
        if (whole > kCeiling) whole = kCeiling;
        if (point) ++fractionDigits;
      } else if (fractionDigits == 6) {
        // The count goes on to 7 here, so an eighth digit matches neither branch and cannot change
        // the rounding.
        roundUp = digit >= 5;
        ++fractionDigits;
      }
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;
  // "35.68" arrives as 3568 with two fraction digits and is multiplied by ten four times, giving
  // 35680000.
  for (int i = fractionDigits; i < 6; ++i) {
    whole *= 10;
    if (whole > kCeiling) whole = kCeiling;
  }
  // Rounding comes before the sign, so "-0.0000005" becomes -1 rather than 0.
  if (roundUp) ++whole;
  int64_t signedValue = negative ? -whole : whole;
  if (signedValue > std::numeric_limits<int32_t>::max()) signedValue = std::numeric_limits<int32_t>::max();
  if (signedValue < std::numeric_limits<int32_t>::min()) signedValue = std::numeric_limits<int32_t>::min();
  value = int32_t(signedValue);
  return size_t(p - text);
}

std::string FormatMillionths(int64_t value) {
  if (value == 0) return "0";
  std::string sign = value < 0 ? "-" : "";
  // Negating as unsigned also gives the right magnitude for the smallest int64_t, which has no
  // positive counterpart.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  uint64_t whole = magnitude / 1000000, fraction = magnitude % 1000000;
  std::string text;
  if (whole > 0) {
    text = std::to_string(whole);
  } else if (magnitude < 100000) {
    text = "0";
  }
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // For 35040000 the fraction 40000 is padded to "040000" and then trimmed to "04", giving
    // "35.04".
    digits.insert(0, 6 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  return sign + text;
}

}  // namespace gis

}  // namespace quorvan
