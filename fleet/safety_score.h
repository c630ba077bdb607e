#pragma once
// The safety score of a vehicle over a range, from 0 (worst) to 100 (best):
//
//   score = 100 - EventWeight x (sudden accelerations and brakings per 100 km)
//               - OverSpeedWeight x (percent of the distance driven over speed)
//
// cut to 0..100 and written with one decimal. A vehicle that drove less than
// the least distance in the range gets no score: a few kilometres with one
// braking would say more about chance than about the driving. Distances count
// in kilometres whatever the speed unit, so the score does not change with it.
#include <optional>
#include <string>
#include <vector>

#include "analysis/threshold_ranges.h"
#include "fleet/vehicle_figures.h"

namespace quorvan {

struct ScoreWeights {
  double eventWeight = 2;      // points per sudden change per 100 km
  double overSpeedWeight = 1;  // points per percent of the distance over speed
  double leastKm = 20;         // the least distance (km) that gets a score
};

// One adjustable weight: its key in Config.ini's section "Config", the range
// it may take (both ends allowed, decimals too, the default as the fallback)
// and the member it sets.
struct ScoreSetting {
  const char* key;
  double ScoreWeights::*member;
  ThresholdRange range;
};
const std::vector<ScoreSetting>& ScoreSettings();

// The weights Config.ini at configPath gives. A missing or empty key keeps
// the default silently; a value that is no plain decimal number
// (ReadThresholdText), or lies outside its range, keeps the default and is
// told once in warnings, naming the key and the value, as the thresholds'
// are told.
ScoreWeights ReadScoreWeights(const std::string& configPath, std::vector<std::string>& warnings);

// The vehicle's score under the weights; nothing when it drove less than the
// least distance. unitFactor is the distance unit's (1 for km).
std::optional<double> SafetyScore(const VehicleFigures& figures, const ScoreWeights& weights, double unitFactor);

// Per 100 km of a count over a distance in the distance unit; nothing
// without distance.
std::optional<double> PerHundredKm(int count, double distance, double unitFactor);
// A part of a whole in percent; nothing when the whole is 0.
std::optional<double> Percent(double part, double whole);

// Scores every vehicle and orders them best to worst: the highest score
// first, equal scores (as written, one decimal) share the rank and are marked
// tied (ranks 1, 2, 2, 4), by name within it; vehicles without a score (too
// little driving, or no figures) come last, without a rank, by name.
void RankVehicles(std::vector<VehicleFigures>& vehicles, const ScoreWeights& weights, double unitFactor);

}  // namespace quorvan
