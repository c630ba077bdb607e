#include "cli/track_text.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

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

// The shortest text of "%.9g": to_chars with a precision in the general
// format writes what printf writes for it.
char* NumberField(char* at, float value, char after) {
  at = std::to_chars(at, at + 40, static_cast<double>(value), std::chars_format::general, 9).ptr;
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

bool WriteTrackText(const CSortGpsArray& track, int fd) {
  constexpr size_t kBlock = 1u << 20;
  std::vector<char> block(kBlock + kTrackLineMax);
  char* const begin = block.data();
  char* at = begin;
  auto flush = [&] {
    const char* from = begin;
    while (from < at) {
      const ssize_t n = write(fd, from, static_cast<size_t>(at - from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      from += n;
    }
    at = begin;
    return true;
  };
  const size_t headerSize = sizeof kTrackHeader - 1;
  std::memcpy(at, kTrackHeader, headerSize);
  at += headerSize;
  for (int i = 0; i < track.GetSize(); ++i) {
    at = FormatTrackLine(at, i, track[i]);
    if (static_cast<size_t>(at - begin) >= kBlock && !flush()) return false;
  }
  return flush();
}

}  // namespace cli
