/*
 * Reads the score's weights from the configuration, scores each vehicle and ranks the fleet.
 * RankVehicles calls SafetyScore for each vehicle, which builds on PerHundredKm and Percent; the
 * fleet's table uses these two as well. Where a figure can't be computed the result is an empty
 * optional, not zero.
 */
#include "fleet/safety_score.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "config/ini_file.h"

namespace quorvan {
namespace {

constexpr char kConfigSection[] = "Config";

// unitFactor is the number of distance units in a kilometre: 50 units at a factor of 0.5 are 100
// km. A factor of zero or less takes the distance as kilometres.
double KmOf(double distance, double unitFactor) { return unitFactor > 0 ? distance / unitFactor : distance; }

}  // namespace

const std::vector<ScoreSetting>& ScoreSettings() {
  const ScoreWeights defaults;
  // Each entry ties a key to the member it sets, so ReadScoreWeights needs no code per setting.
  // The fallback is the member's own default, which keeps the warning true to the value used.
  static const std::vector<ScoreSetting> settings = {
      {"ScoreEventWeight", &ScoreWeights::eventWeight, {0, 100, defaults.eventWeight, true, ""}},
      {"ScoreOverSpeedWeight", &ScoreWeights::overSpeedWeight, {0, 100, defaults.overSpeedWeight, true, ""}},
      {"ScoreLeastDistance", &ScoreWeights::leastKm, {0, 100000, defaults.leastKm, true, "km"}},
  };
  return settings;
}

ScoreWeights ReadScoreWeights(const std::string& configPath, std::vector<std::string>& warnings) {
  ScoreWeights weights;
  IniDocument config;
  if (configPath.empty() || !config.Load(configPath)) return weights;  // an unreadable file is told by its reader
  for (const ScoreSetting& s : ScoreSettings()) {
    const std::string text = config.Get(kConfigSection, s.key, "", 64);
    // A missing or empty setting keeps its default without a warning.
    if (text.empty()) continue;
    const std::optional<double> value = ReadThresholdText(text);
    if (value && InThresholdRange(s.range, *value)) {
      weights.*s.member = *value;
      continue;
    }
    const std::string unit = *s.range.timeUnit ? std::string(" ") + s.range.timeUnit : std::string();
    warnings.push_back(std::string(s.key) + "=" + text + " in Config.ini is not a number from " +
                       ThresholdText(s.range.low) + " to " + ThresholdText(s.range.high) + unit + ": " +
                       ThresholdText(s.range.fallback) + " is used");
  }
  return weights;
}

std::optional<double> PerHundredKm(int count, double distance, double unitFactor) {
  const double km = KmOf(distance, unitFactor);
  // Written as a negation so that NaN is refused along with zero. 3 events in 150 km give 2.
  if (!(km > 0)) return std::nullopt;
  return count * 100.0 / km;
}

std::optional<double> Percent(double part, double whole) {
  if (!(whole > 0)) return std::nullopt;
  return part * 100.0 / whole;
}

std::optional<double> SafetyScore(const VehicleFigures& f, const ScoreWeights& weights, double unitFactor) {
  if (!f.problem.empty() || !(f.distance > 0) || KmOf(f.distance, unitFactor) < weights.leastKm) return std::nullopt;
  const double events = PerHundredKm(f.Events(), f.distance, unitFactor).value_or(0);
  const double overSpeed = Percent(f.overSpeedDistance, f.distance).value_or(0);
  // With weights of 5 and 1, 2 events per 100 km and 10 percent over speed give 100 - 10 - 10 =
  // 80.
  const double score =
      std::clamp(100.0 - weights.eventWeight * events - weights.overSpeedWeight * overSpeed, 0.0, 100.0);
  // Rounded before ranking, so scores that read alike also tie: 87.34 and 87.26 both become 87.3.
  return std::round(score * 10.0) / 10.0;
}

void RankVehicles(std::vector<VehicleFigures>& vehicles, const ScoreWeights& weights, double unitFactor) {
  for (VehicleFigures& v : vehicles) {
    v.score = SafetyScore(v, weights, unitFactor);
    v.rank = 0;
    v.tied = false;
  }
  // Scored vehicles come first, higher scores before lower, and names settle equal scores.
  std::stable_sort(vehicles.begin(), vehicles.end(), [](const VehicleFigures& a, const VehicleFigures& b) {
    if (a.score.has_value() != b.score.has_value()) return a.score.has_value();
    if (a.score && *a.score != *b.score) return *a.score > *b.score;
    return a.vehicle < b.vehicle;
  });
  // Stops at the first vehicle without a score; the sort put those last, and they keep rank 0.
  for (size_t i = 0; i < vehicles.size() && vehicles[i].score; ++i) {
    const bool sameAsBefore = i > 0 && vehicles[i - 1].score == vehicles[i].score;
    // A tie takes the rank before it and the next rank skips ahead: 90, 85, 85, 70 get 1, 2, 2, 4.
    vehicles[i].rank = sameAsBefore ? vehicles[i - 1].rank : static_cast<int>(i) + 1;
    if (sameAsBefore) vehicles[i].tied = vehicles[i - 1].tied = true;
  }
}

}  // namespace quorvan
