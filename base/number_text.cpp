#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorvan {

namespace {

constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr uint64_t kWholePowers[] = {1,           10,           100,           1000,          10000,
                                     100000,      1000000,      10000000,      100000000,     1000000000,
                                     10000000000, 100000000000, 1000000000000, 10000000000000};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
    "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Writes v backwards, two digits at a time, so that `end` is where its last
// digit ends; count digits in all, the first ones zeros where v has fewer.
char* WriteDigitsBefore(char* end, uint64_t v, int count) {
  for (; count >= 2; count -= 2, v /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
  }
  if (count == 1) *--end = static_cast<char>('0' + v % 10);
  return end;
}

// digits / 10^decimals, written with that many decimals. The divisor is a
// constant of each form: a month's export writes millions of numbers.
template <int kDecimals>
char* WriteScaled(char* at, uint64_t digits) {
  constexpr uint64_t kUnit = kWholePowers[kDecimals];
  const uint64_t whole = digits / kUnit;
  int count = 1;  // of the whole part, below 2^40
  while (whole >= kWholePowers[count]) ++count;
  char* const point = at + count;
  WriteDigitsBefore(point, whole, count);
  if constexpr (kDecimals == 0) {
    return point;
  } else {
    *point = '.';
    char* const end = point + 1 + kDecimals;
    WriteDigitsBefore(end, digits - whole * kUnit, kDecimals);
    return end;
  }
}

// The value times 10^decimals, below 2^40, is within a ten-thousandth of
// the exact product (its last bit is 2^-12 there), so whole numbers it is
// not within a thousandth of half way between round as the exact product
// does: to the nearest, as printf rounds. The few values near a half (exact
// halves among them, which printf rounds to even) go the long way.
char* WriteShortFixed(char* at, double value, int decimals) {
  if (decimals < 0 || decimals > 6) return nullptr;
  const double scaled = std::abs(value) * kPowersOfTen[decimals];
  if (!(scaled < 0x1p40)) return nullptr;  // not for large values, nor for NaN
  // Of a value that is not negative, below 2^40: its floor, exactly.
  const double whole = static_cast<double>(static_cast<uint64_t>(scaled));
  if (std::abs(scaled - whole - 0.5) < 1e-3) return nullptr;
  const uint64_t digits = static_cast<uint64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
  if (std::signbit(value)) *at++ = '-';
  constexpr char* (*kWriters[])(char*, uint64_t) = {WriteScaled<0>, WriteScaled<1>, WriteScaled<2>, WriteScaled<3>,
                                                    WriteScaled<4>, WriteScaled<5>, WriteScaled<6>};
  return kWriters[decimals](at, digits);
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
