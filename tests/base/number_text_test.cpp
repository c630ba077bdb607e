#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

using namespace quorvan;

namespace {

std::string Printf(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Exact halves round to even as printf rounds them; values just off a half
// round to the nearer side; the sign of a small negative value stays.
TEST(NumberText, FixedTextWritesWhatPrintfWrites) {
  const double kValues[] = {0.0,
                            -0.0,
                            0.125,
                            0.375,
                            2.5,
                            3.5,
                            1.005,
                            1.015,
                            -0.001,
                            0.004999,
                            99.995,
                            1e-7,
                            1e21,
                            -1e21,
                            123456.789,
                            0.1 + 0.2,
                            65.2f,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            -std::nan("")};
  for (const double value : kValues) {
    for (const int decimals : {0, 2, 6}) {
      const std::string format = "%." + std::to_string(decimals) + "f";
      EXPECT_EQ(quorvan::FixedText(value, decimals), Printf(format.c_str(), value)) << format << " of " << value;
    }
  }
}

// The values of a track (positions, speeds, courses, speeds in another
// unit): written the short way, they must still come out as printf writes
// them, halves, values next to halves, signs and all.
TEST(NumberText, TrackValuesWriteWhatPrintfWrites) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> anywhere(-400.0f, 400.0f);
  std::vector<double> values = {0.5f,       1.5f,        2.5f,        -0.5f,     0.25f,     0.125f,
                                35.659485f, 139.703003f, -0.0000001f, 0.0049999, 0.0050001, 1e12 + 0.5};
  for (int i = 0; i < 20000; ++i) values.push_back(anywhere(random));
  for (int i = 0; i < 20000; ++i) values.push_back(anywhere(random) * (1.0 / 3.6));
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<float>(static_cast<int>(anywhere(random) * 64)) / 64);
  for (int i = 0; i < 2000; ++i) {
    const double half = (std::floor(anywhere(random) * 1000) + 0.5) / 1000;  // near a half at three decimals
    values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)});
  }
  std::string appended;
  for (const double value : values) {
    for (const int decimals : {0, 1, 2, 3, 4, 5, 6}) {
      const std::string format = "%." + std::to_string(decimals) + "f";
      appended.clear();
      quorvan::AppendFixedText(appended, value, decimals);
      ASSERT_EQ(appended, Printf(format.c_str(), value)) << format << " of " << value;
    }
  }
}

TEST(NumberText, IntegerTextWritesWhatPrintfWrites) {
  for (const long long value :
       {0LL, -1LL, 42LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    EXPECT_EQ(quorvan::IntegerText(value), text);
  }
}

}  // namespace
