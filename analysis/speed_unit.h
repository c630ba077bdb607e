#pragma once
// The speed unit of the configuration: "Km/h" in any letter case is metric,
// every other text (an empty or missing value included) means miles per hour.
#include <string>
#include <strings.h>

constexpr float kMilesPerKilometre = 0.621371f;

inline bool IsMetricUnit(const std::string& unitText) { return strcasecmp(unitText.c_str(), "Km/h") == 0; }
inline float UnitFactorFor(const std::string& unitText) { return IsMetricUnit(unitText) ? 1.0f : kMilesPerKilometre; }
