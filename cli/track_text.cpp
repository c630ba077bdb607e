#include "cli/track_text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "base/file_replace.h"
#include "base/ordered_blocks.h"
#include "base/run_control.h"

namespace quorvan {

namespace cli {

const char kTrackHeader[] =
    "index\ttime\tyear\tmonth\tday\thour\tminute\tsecond\tvalid\tlatitude\tlongitude\tspeed\tcourse\tpowerOn\t"
    "distance\n";

namespace {

// Each field is followed by its tab (or the line feed).
char* IntegerField(char* at, long long value, char after) {
  at = std::to_chars(at, at + 24, value).ptr;
  *at = after;
  return at + 1;
}

constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// Nine digits of a positive float v = m * 2^e rounded as printf rounds (to
// nearest, ties to even, on the exact value), with their decimal exponent:
// v is about digits * 10^(exponent - 8). False for values outside 1e-4 to
// 2^63, which the integer arithmetic below does not cover.
bool NineDigits(uint32_t m, int e, uint64_t& digits, int& exponent) {
  if (e >= 0) {
    if (e > 39) return false;
    const uint64_t v = uint64_t{m} << e;  // an integer, below 2^63
    int count = 1;
    while (count < 20 && v >= kPowersOfTen[count]) ++count;
    exponent = count - 1;
    if (count <= 9) {
      digits = v * kPowersOfTen[9 - count];
      return true;
    }
    const uint64_t scale = kPowersOfTen[count - 9];
    digits = v / scale;
    const uint64_t rest = v % scale, half = scale / 2;
    if (rest > half || (rest == half && (digits & 1))) ++digits;
  } else {
    const int shift = -e;
    if (shift > 38) return false;  // below about 1e-4 (or a subnormal)
    // The decimal exponent from the binary one, then corrected: v * 10^(8 -
    // exponent) must hold nine digits before it is rounded.
    exponent = ((23 - shift) * 1233) >> 12;
    uint64_t scaled = 0;
    for (int tries = 0; tries < 3; ++tries) {
      const int k = 8 - exponent;
      if (k < 0 || k > 12) return false;
      scaled = uint64_t{m} * kPowersOfTen[k];  // below 2^24 * 10^12 < 2^64
      const uint64_t whole = scaled >> shift;
      if (whole >= kPowersOfTen[9]) {
        ++exponent;
      } else if (whole < kPowersOfTen[8]) {
        --exponent;
      } else {
        break;
      }
    }
    if (exponent < -4) return false;
    digits = scaled >> shift;
    if (digits < kPowersOfTen[8] || digits >= kPowersOfTen[9]) return false;
    const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (digits & 1))) ++digits;
  }
  if (digits == kPowersOfTen[9]) {  // 999999999.5 rounds up to the next power of ten
    digits = kPowersOfTen[8];
    ++exponent;
  }
  return true;
}

// "%.9g" of nine digits and their exponent: fixed notation for exponents
// from -4 to 8, else d.dddddddde+XX; trailing zeros of the fraction dropped,
// and the point with them.
char* GeneralNotation(char* at, uint64_t digits, int exponent) {
  char text[9];
  for (int i = 8; i >= 0; --i, digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
  int used = 9;
  while (used > 1 && text[used - 1] == '0') --used;
  if (exponent < -4 || exponent >= 9) {
    *at++ = text[0];
    if (used > 1) {
      *at++ = '.';
      for (int i = 1; i < used; ++i) *at++ = text[i];
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *at++ = '0';
    return std::to_chars(at, at + 4, magnitude).ptr;
  }
  if (exponent < 0) {
    *at++ = '0';
    *at++ = '.';
    for (int i = -1; i > exponent; --i) *at++ = '0';
    for (int i = 0; i < used; ++i) *at++ = text[i];
    return at;
  }
  for (int i = 0; i <= exponent; ++i) *at++ = text[i];
  if (used > exponent + 1) {
    *at++ = '.';
    for (int i = exponent + 1; i < used; ++i) *at++ = text[i];
  }
  return at;
}

// "%.9g" of a float as a double: to_chars with a precision in the general
// format writes what printf writes, but slowly; the common magnitudes are
// done here with integer arithmetic, to the same bytes.
char* NumberField(char* at, float value, char after) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint32_t biased = (bits >> 23) & 0xFF;
  uint64_t digits = 0;
  int exponent = 0;
  if ((bits & 0x7FFFFFFF) == 0) {
    if (bits >> 31) *at++ = '-';
    *at++ = '0';
  } else if (biased != 0 && biased != 0xFF &&
             NineDigits((bits & 0x7FFFFF) | 0x800000, static_cast<int>(biased) - 150, digits, exponent)) {
    if (bits >> 31) *at++ = '-';
    at = GeneralNotation(at, digits, exponent);
  } else {
    at = std::to_chars(at, at + 40, static_cast<double>(value), std::chars_format::general, 9).ptr;
  }
  *at = after;
  return at + 1;
}

}  // namespace

char* FormatTrackLine(char* at, int index, const CGps& s) {
  at = IntegerField(at, index, '\t');
  at = IntegerField(at, s.time, '\t');
  for (const int8_t field : {s.year, s.month, s.day, s.hour, s.minute, s.second}) at = IntegerField(at, field, '\t');
  at = IntegerField(at, s.valid, '\t');
  for (const float field : {s.latitude, s.longitude, s.speed, s.course}) at = NumberField(at, field, '\t');
  at = IntegerField(at, s.powerOn, '\t');
  return NumberField(at, s.distance, '\n');
}

namespace {

// Lines first to last - 1 appended to text.
void FormatLines(const CSortGpsArray& track, int first, int last, std::string& text) {
  const size_t start = text.size();
  text.resize(start + static_cast<size_t>(last - first) * kTrackLineMax);
  char* at = text.data() + start;
  for (int i = first; i < last; ++i) at = FormatTrackLine(at, i, track[i]);
  text.resize(static_cast<size_t>(at - text.data()));
}

}  // namespace

bool WriteTrackText(const CSortGpsArray& track, int fd, int samplesWorthHelpers) {
  if (!quorvan::WriteAllBytes(fd, kTrackHeader, sizeof kTrackHeader - 1)) return false;
  // Blocks of lines, formatted side by side on up to four threads (this one
  // among them) for a long track, and written in order.
  constexpr int kBlockLines = 16384;
  const int size = track.GetSize();
  const unsigned helpers = size < samplesWorthHelpers ? 0 : RunPassThreads() - 1;
  return quorvan::MakeBlocksInOrder(
      (size + kBlockLines - 1) / kBlockLines, helpers, helpers + 2,
      [&](int k, std::string& text) {
        FormatLines(track, k * kBlockLines, std::min(size, (k + 1) * kBlockLines), text);
      },
      [&](const std::string& text) { return quorvan::WriteAllBytes(fd, text.data(), text.size()); });
}

}  // namespace cli

}  // namespace quorvan
