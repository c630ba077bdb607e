#pragma once
// The speed unit of the configuration: "Km/h" in any letter case is metric,
// every other text (an empty or missing value included) means miles per hour.
#include <string>
#include <string_view>

namespace quorvan {

constexpr float kMilesPerKilometre = 0.621371f;

// unitText equals lowerCase but for the letter case of ASCII letters,
// whatever the process locale.
inline bool EqualsIgnoringAsciiCase(const std::string& unitText, std::string_view lowerCase) {
  if (unitText.size() != lowerCase.size()) return false;
  for (size_t i = 0; i < unitText.size(); ++i) {
    const char c = unitText[i] >= 'A' && unitText[i] <= 'Z' ? static_cast<char>(unitText[i] - 'A' + 'a') : unitText[i];
    if (c != lowerCase[i]) return false;
  }
  return true;
}

inline bool IsMetricUnit(const std::string& unitText) { return EqualsIgnoringAsciiCase(unitText, "km/h"); }
inline float UnitFactorFor(const std::string& unitText) { return IsMetricUnit(unitText) ? 1.0f : kMilesPerKilometre; }

// What to tell about a speed unit that is neither "Km/h" nor a way of writing
// miles per hour (a typo such as "kmh" is analysed as miles, and its labels
// read oddly), or "" for a unit that is fine.
inline std::string UnitOfSpeedWarning(const std::string& unitText) {
  if (IsMetricUnit(unitText)) return {};
  for (std::string_view miles : {"mph", "mi/h", "mile/h", "miles/h"})
    if (EqualsIgnoringAsciiCase(unitText, miles)) return {};
  return "UnitOfSpeed=" + unitText + " in Config.ini is neither Km/h nor mph: speeds and distances are taken as miles";
}

}  // namespace quorvan
