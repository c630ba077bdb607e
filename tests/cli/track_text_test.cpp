// The track's lines are written without printf, byte for byte as printf's
// "%d" and "%.9g" would write them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "cli/track_text.h"

namespace {

std::string PrintfLine(int i, const CGps& s) {
  char line[512];
  std::snprintf(line, sizeof line, "%d\t%lld\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%d\t%.9g\n", i,
                static_cast<long long>(s.time), s.year, s.month, s.day, s.hour, s.minute, s.second, s.valid,
                static_cast<double>(s.latitude), static_cast<double>(s.longitude), static_cast<double>(s.speed),
                static_cast<double>(s.course), s.powerOn, static_cast<double>(s.distance));
  return line;
}

std::string WrittenLine(int i, const CGps& s) {
  char line[cli::kTrackLineMax];
  return std::string(line, cli::FormatTrackLine(line, i, s));
}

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
  const float kFloats[] = {0.0f, -0.0f, 1.0f, 0.5f, 3539.57104f, 13942.1797f, 98.0f, 92.0999985f, 1e-5f, 1e-4f,
                           123456789.0f, 999999999.0f, 1e9f, 1.5e10f, 3.4e38f, 1e-38f, 1e-45f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
  const int64_t kTimes[] = {0, -1, 1799042400, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
  const int8_t kFields[] = {0, 9, 32, -128, 127};
  const int32_t kFlags[] = {0, 1, -1, std::numeric_limits<int32_t>::min()};
  int i = 0;
  for (const float value : kFloats)
    for (const int64_t time : kTimes)
      for (const int8_t field : kFields)
        for (const int32_t flag : kFlags) {
          const CGps s = SampleWith(value, time, field, flag);
          ASSERT_EQ(WrittenLine(i, s), PrintfLine(i, s)) << "value " << value;
          i += 7919;
        }
  EXPECT_EQ(WrittenLine(std::numeric_limits<int>::min(), CGps{}), PrintfLine(std::numeric_limits<int>::min(), CGps{}));
}

// Every bit pattern is a float: many of them, chosen at random, cover
// the roundings of nine digits.
TEST(TrackText, RandomFloatsAreWhatPrintfWrites) {
  std::mt19937 random(14);
  for (int k = 0; k < 200000; ++k) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const CGps s = SampleWith(value, k, static_cast<int8_t>(k), k);
    ASSERT_EQ(WrittenLine(k, s), PrintfLine(k, s)) << "bits " << bits;
  }
}

}  // namespace
