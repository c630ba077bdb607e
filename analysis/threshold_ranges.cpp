#include "analysis/threshold_ranges.h"

#include <algorithm>
#include <cmath>

#include "analysis/speed_unit.h"
#include "base/lenient_numbers.h"
#include "base/number_text.h"
#include "config/config_setup.h"

namespace quorvan {
namespace {

struct Threshold {
  int key;
  double low, high, fallback;  // kilometres per hour for the speeds
  const char* timeUnit;        // "" for the speeds
};

// Speeds: a parking speed above a brisk walk is no longer standing; a car
// gains or loses at most some 40 km/h within a second (beyond 1 g), so 50
// leaves room for a receiver's jumps; limits run from a car park's 10 km/h to
// a camera's top reading. Times: a stop of up to a day, an over-speed of up to
// an hour, a speed mark at least every hour. The fallbacks are the shipped
// Config.ini's.
constexpr Threshold kThresholds[] = {
    {CFG_ParkingSpeed, 1, 30, 5, ""}, {CFG_ParkingMinTime, 0, 1440, 3, "min"}, {CFG_ParkingSecTime, 0, 59, 0, "s"},
    {CFG_AccelSpeed, 1, 50, 10, ""},  {CFG_BrakeSpeed, 1, 50, 12, ""},         {CFG_EcoSpeed, 10, 250, 80, ""},
    {CFG_EcoTime, 1, 3600, 10, "s"},  {CFG_SpeedInterval, 1, 3600, 60, "s"},
};

double InMiles(double kilometres, int decimals) {
  const double scale = decimals == 0 ? 1 : 10;
  return std::round(kilometres * kMilesPerKilometre * scale) / scale;
}

}  // namespace

std::optional<ThresholdRange> ThresholdRangeOf(int configKey, bool metric) {
  for (const Threshold& t : kThresholds) {
    if (t.key != configKey) continue;
    const bool speed = *t.timeUnit == '\0';
    if (metric || !speed) return ThresholdRange{t.low, t.high, t.fallback, speed, t.timeUnit};
    return ThresholdRange{std::max(1.0, InMiles(t.low, 0)), InMiles(t.high, 0), InMiles(t.fallback, 1), true, ""};
  }
  return std::nullopt;
}

int LongestParkingSeconds() {
  const ThresholdRange minutes = *ThresholdRangeOf(CFG_ParkingMinTime, true);
  const ThresholdRange seconds = *ThresholdRangeOf(CFG_ParkingSecTime, true);
  return static_cast<int>(minutes.high * 60 + seconds.high);
}

std::optional<double> ReadThresholdText(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  size_t i = begin;
  if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0, points = 0;
  for (; i < end; ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.' && points++ == 0)
      continue;
    else
      return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  const double value = LenientDouble(std::string_view(text).substr(begin, end - begin));
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

bool InThresholdRange(const ThresholdRange& range, double value, bool wholeOnly) {
  if (!std::isfinite(value) || value < range.low || value > range.high) return false;
  return !wholeOnly || range.speed || value == std::trunc(value);
}

std::string ThresholdText(double value) {
  std::string text = FixedText(value, 2);
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

}  // namespace quorvan
