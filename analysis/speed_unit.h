#pragma once
// The speed unit of the configuration: "Km/h" in any letter case is metric,
// every other text (an empty or missing value included) means miles per hour.
#include <string>

constexpr float kMilesPerKilometre = 0.621371f;

// Compared letter by letter in ASCII, whatever the process locale.
inline bool IsMetricUnit(const std::string& unitText) {
  static const char kMetric[] = "km/h";
  if (unitText.size() != sizeof kMetric - 1) return false;
  for (size_t i = 0; i < unitText.size(); ++i) {
    const char c = unitText[i] >= 'A' && unitText[i] <= 'Z' ? static_cast<char>(unitText[i] - 'A' + 'a') : unitText[i];
    if (c != kMetric[i]) return false;
  }
  return true;
}
inline float UnitFactorFor(const std::string& unitText) { return IsMetricUnit(unitText) ? 1.0f : kMilesPerKilometre; }
