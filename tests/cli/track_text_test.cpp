// The track's lines are written without printf, byte for byte as printf's
// "%d" and "%.9g" would write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "cli/track_text.h"

using namespace quorvan;

namespace {

// Gives the expected text. Nine significant digits are enough to tell any two floats apart, so a
// wrong rounding shows up here. The fields run to at most 20 characters each, which keeps a line
// far below the 512 bytes.
std::string PrintfLine(int i, const CGps& s) {
  char line[512];
  // The variadic call checks no types, so the time is cast to long long to match %lld whatever
  // type int64_t is on the platform.
  std::snprintf(line, sizeof line, "%d\t%lld\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%d\t%.9g\n", i,
                static_cast<long long>(s.time), s.year, s.month, s.day, s.hour, s.minute, s.second, s.valid,
                static_cast<double>(s.latitude), static_cast<double>(s.longitude), static_cast<double>(s.speed),
                static_cast<double>(s.course), s.powerOn, static_cast<double>(s.distance));
  return line;
}

// What FormatTrackLine returns marks the end of the text, so the buffer needs no closing zero and
// a wrong length fails the comparison. The buffer has exactly kTrackLineMax bytes, so the longest
// line must fit in that.
std::string WrittenLine(int i, const CGps& s) {
  char line[cli::kTrackLineMax];
  return std::string(line, cli::FormatTrackLine(line, i, s));
}

// Spreads one float over five fields so that each sample tries several magnitudes and both signs.
// From 98 come -98, 294, 14 and 9604; from 3.4e38 the speed and the distance overflow to infinity,
// and from 1e-45 the distance underflows to zero.
CGps SampleWith(float value, int64_t time, int8_t field, int32_t flag) {
  CGps s;
  s.time = time;
  s.year = s.month = s.day = s.hour = s.minute = s.second = field;
  s.valid = s.powerOn = flag;
  s.latitude = value;
  s.longitude = -value;
  s.speed = value * 3;
  s.course = value / 7;
  s.distance = value * value;
  return s;
}

TEST(TrackText, LinesAreWhatPrintfWrites) {
  // The values sit where %.9g changes its form: it turns to an exponent below 1e-4 and from 1e9
  // up. 123456789.0f is stored as 123456792 and keeps plain digits, while 999999999.0f is stored
  // as 1000000000 and prints as 1e+09. Negative zero, infinities and NaN have spellings of their
  // own.
  const float kFloats[] = {0.0f,
                           -0.0f,
                           1.0f,
                           0.5f,
                           3539.57104f,
                           13942.1797f,
                           98.0f,
                           92.0999985f,
                           1e-5f,
                           1e-4f,
                           123456789.0f,
                           999999999.0f,
                           1e9f,
                           1.5e10f,
                           3.4e38f,
                           1e-38f,
                           1e-45f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN()};
  // The smallest int64_t has no positive counterpart, so a writer that simply negates a negative
  // number would overflow on it. The flags below include the smallest int32_t for the same reason.
  const int64_t kTimes[] = {0, -1, 1799042400, std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min()};
  const int8_t kFields[] = {0, 9, 32, -128, 127};
  const int32_t kFlags[] = {0, 1, -1, std::numeric_limits<int32_t>::min()};
  int i = 0;
  for (const float value : kFloats)
    for (const int64_t time : kTimes)
      for (const int8_t field : kFields)
        for (const int32_t flag : kFlags) {
          const CGps s = SampleWith(value, time, field, flag);
          ASSERT_EQ(WrittenLine(i, s), PrintfLine(i, s)) << "value " << value;
          // A large step gives the index column different lengths. The 2300 combinations take it
          // from 0 to 18205781, well inside an int.
          i += 7919;
        }
  // The loop above gives no negative index, so the lowest one is tried here.
  EXPECT_EQ(WrittenLine(std::numeric_limits<int>::min(), CGps{}), PrintfLine(std::numeric_limits<int>::min(), CGps{}));
}

// Every bit pattern is a float: many of them, chosen at random, cover
// the roundings of nine digits.
TEST(TrackText, RandomFloatsAreWhatPrintfWrites) {
  // The fixed seed gives the same floats on every run, so a failure can be repeated.
  std::mt19937 random(14);
  for (int k = 0; k < 100000; ++k) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const CGps s = SampleWith(value, k, static_cast<int8_t>(k), k);
    // The message shows the bits and not the value, because NaNs with different bits would print
    // alike.
    ASSERT_EQ(WrittenLine(k, s), PrintfLine(k, s)) << "bits " << bits;
  }
}

// Floats of every binary exponent, with mantissas at random and at their
// ends, and the floats on both sides of every power of ten, where the
// number of digits before the point changes and nine digits round up to ten.
TEST(TrackText, FloatsOfEveryMagnitudeAreWhatPrintfWrites) {
  std::mt19937 random(9);
  std::vector<float> values;
  // Exponent 0 holds zero and the subnormals, 255 the infinities and NaNs; both are left to the
  // other tests. With exponent 127 and mantissa 0 the bits are 0x3F800000, which is 1.0f.
  for (uint32_t exponent = 1; exponent < 255; ++exponent) {
    for (const uint32_t mantissa : {0u, 1u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}) {
      const uint32_t bits = exponent << 23 | mantissa;
      float v;
      std::memcpy(&v, &bits, sizeof v);
      values.push_back(v);
    }
    for (int k = 0; k < 300; ++k) {
      const uint32_t bits = exponent << 23 | (static_cast<uint32_t>(random()) & 0x7FFFFF);
      float v;
      std::memcpy(&v, &bits, sizeof v);
      values.push_back(v);
    }
  }
  for (double power = 1e-6; power < 1e20; power *= 10) {
    float v = static_cast<float>(power);
    // Stepping down eight floats first makes the next loop cover the eight below the power, the
    // float nearest the power itself and the seven above it.
    for (int k = 0; k < 8; ++k) v = std::nextafter(v, 0.0f);
    for (int k = 0; k < 16; ++k, v = std::nextafter(v, 1e30f)) values.push_back(v);
    // Nine nines and the next float up: 999999999.5 rounds to the next power.
    values.push_back(static_cast<float>(power * 0.9999999995));
  }
  int i = 0;
  for (const float value : values) {
    for (const float v : {value, -value}) {
      const CGps s = SampleWith(v, 0, 0, 0);
      ASSERT_EQ(WrittenLine(i, s), PrintfLine(i, s)) << "value " << v;
    }
    ++i;
  }
}

// Writes through the descriptor and reads the bytes back through the stream. The words returned on
// failure cannot pass for a track, since the caller first checks that the text starts with the
// header.
std::string WrittenTrack(const CSortGpsArray& track, int samplesWorthHelpers) {
  FILE* file = std::tmpfile();
  if (!file || !cli::WriteTrackText(track, fileno(file), samplesWorthHelpers)) return "failed";
  std::fseek(file, 0, SEEK_END);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  const size_t read = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  return read == text.size() ? text : "short";
}

// A long track is formatted block by block on helper threads: the same
// bytes, the header first and every line in its place.
TEST(TrackText, ALongTrackFormattedSideBySideIsTheSameText) {
  std::mt19937 random(2);
  CSortGpsArray track;
  for (int i = 0; i < 70000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    // Every third sample has random bits and the others a plain fraction, so line lengths vary a
    // lot. The times rise by one, which gives each sample a time of its own and a block out of
    // place a visible difference.
    track.Add(SampleWith(i % 3 ? static_cast<float>(i) / 7.0f : v, 1799042400 + i, static_cast<int8_t>(i), i % 2));
  }
  const std::string alone = WrittenTrack(track, cli::kTrackSamplesWorthHelpers);
  const std::string header = cli::kTrackHeader;
  ASSERT_EQ(alone.substr(0, header.size()), header);
  // 70000 samples and the header make 70001 line ends.
  EXPECT_EQ(std::count(alone.begin(), alone.end(), '\n'), 70001);
  EXPECT_EQ(WrittenTrack(track, 0), alone);
  // An empty track still gets its header.
  EXPECT_EQ(WrittenTrack(CSortGpsArray{}, 0), header);
}

}  // namespace
