#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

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

TEST(NumberText, IntegerTextWritesWhatPrintfWrites) {
  for (const long long value :
       {0LL, -1LL, 42LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    EXPECT_EQ(quorvan::IntegerText(value), text);
  }
}

}  // namespace
