#pragma once
// The range each analysis threshold may take: what a dash camera measures
// and a road allows. The settings dialog refuses a value outside it; a
// Config.ini value outside it (or no number at all) is told and the shipped
// value is used instead, so that no run counts every second as a sudden
// acceleration or every stretch as over speed.
#include <optional>
#include <string>

namespace quorvan {

struct ThresholdRange {
  double low = 0, high = 0;   // both allowed, in the unit of UnitOfSpeed for speeds
  double fallback = 0;        // the value Config.ini ships with (its miles-per-hour equivalent for mph)
  bool speed = false;         // a speed takes up to two decimals; the others are whole numbers
  const char* timeUnit = "";  // "min" or "s" for the times, "" for the speeds
};

// The range of a threshold key of Config.ini (ParkingSpeed, ParkingMinTime,
// ParkingSecTime, AccelSpeed, BrakeSpeed, EcoSpeed, EcoTime, SpeedInterval)
// for the speed unit; nothing for any other key. The miles-per-hour ranges
// are the kilometre ones converted and rounded to whole miles.
std::optional<ThresholdRange> ThresholdRangeOf(int configKey, bool metric);

// Parking time, minutes and seconds together: a stop of 0 or 1 seconds
// would make every slow sample a parking.
inline constexpr int kShortestParkingSeconds = 2;
int LongestParkingSeconds();

// A threshold as Config.ini or a field writes it: a decimal number (blanks
// around it allowed, a sign, digits with one optional point), nothing else.
std::optional<double> ReadThresholdText(const std::string& text);

// Whether value lies in the range; a whole-number threshold takes whole
// numbers only when wholeOnly is set (the dialog's fields), while
// Config.ini's decimals are truncated as they always were.
bool InThresholdRange(const ThresholdRange& range, double value, bool wholeOnly = false);

// A number as the messages and the configuration write it: the shortest
// decimal form, at most two decimals ("5", "3.1", "49.71").
std::string ThresholdText(double value);

}  // namespace quorvan
