#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorvan {

namespace {

constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr uint64_t kWholePowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The value times 10^decimals, below 2^40, is within a ten-thousandth of
// the exact product (its last bit is 2^-12 there), so whole numbers it is
// not within a thousandth of half way between round as the exact product
// does: to the nearest, as printf rounds. The few values near a half (exact
// halves among them, which printf rounds to even) go the long way.
char* WriteShortFixed(char* at, double value, int decimals) {
  if (decimals < 0 || decimals > 6) return nullptr;
  const double scaled = std::abs(value) * kPowersOfTen[decimals];
  if (!(scaled < 0x1p40)) return nullptr;  // not for large values, nor for NaN
  const double whole = std::floor(scaled);
  if (std::abs(scaled - whole - 0.5) < 1e-3) return nullptr;
  uint64_t digits = static_cast<uint64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
  if (std::signbit(value)) *at++ = '-';
  // The digits from the last one back, at least one before the point.
  int count = decimals + 1;
  for (uint64_t rest = digits / kWholePowers[decimals + 1]; rest > 0; rest /= 10) ++count;
  char* const end = at + count + (decimals > 0 ? 1 : 0);
  char* digit = end;
  for (int i = 0; i < decimals; ++i, digits /= 10) *--digit = static_cast<char>('0' + digits % 10);
  if (decimals > 0) *--digit = '.';
  do {
    *--digit = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits > 0);
  return end;
}

}  // namespace

char* WriteFixedText(char* at, double value, int decimals) {
  if (char* end = WriteShortFixed(at, value, decimals)) return end;
  // to_chars with a precision is defined to write what printf writes in the
  // "C" locale; the longest double is 309 digits, written with up to 60 decimals.
  const auto printed = std::to_chars(at, at + kFixedTextMax, value, std::chars_format::fixed, decimals);
  return printed.ec == std::errc() ? printed.ptr : at;
}

void AppendFixedText(std::string& out, double value, int decimals) {
  char text[kFixedTextMax];
  out.append(text, WriteFixedText(text, value, decimals));
}

std::string FixedText(double value, int decimals) {
  std::string text;
  AppendFixedText(text, value, decimals);
  return text;
}

std::string IntegerText(long long value) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace quorvan
