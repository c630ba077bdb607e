/*
 * Checks how ComputeDistances fills in each sample's distance: speed times the seconds to the next
 * sample, times 0.27777 and the unit factor, with 0 for the last sample.
 */
#include <gtest/gtest.h>

#include "analysis/distance_pass.h"
#include "analysis/speed_unit.h"

using namespace quorvan;

namespace {

CSortGpsArray Track(std::initializer_list<std::tuple<int64_t, float, int>> samples) {
  CSortGpsArray track;
  for (const auto& [time, speed, powerOn] : samples) {
    CGps s;
    s.time = time;
    s.speed = speed;
    s.powerOn = powerOn;
    track.Add(s);
  }
  return track;
}

TEST(DistancePass, SpeedTimesSecondsWithTheOldConstant) {
  CSortGpsArray track = Track({{0, 36, 0}, {10, 50, 0}, {11, 0, 0}});
  ComputeDistances(track, 1.0f);
  EXPECT_EQ(track[0].distance, 99.9972f);
  // 36 * 0.27777 * 10 seconds = 99.9972 metres; an exact 1 / 3.6 would give 100.
  EXPECT_EQ(track[1].distance, static_cast<float>(50 * 0.27777 * 1));
  EXPECT_EQ(track[2].distance, 0.0f);
}

TEST(DistancePass, APowerOnGapIsNotDriven) {
  // The third sample starts after a power-on, so the 4990 seconds before it add nothing to the
  // second.
  CSortGpsArray track = Track({{0, 36, 1}, {10, 36, 0}, {5000, 36, 1}, {5001, 36, 0}});
  ComputeDistances(track, 1.0f);
  EXPECT_GT(track[0].distance, 0.0f);
  EXPECT_EQ(track[1].distance, 0.0f);
  EXPECT_GT(track[2].distance, 0.0f);
}

TEST(DistancePass, MilesUseTheUnitFactor) {
  CSortGpsArray track = Track({{0, 100, 0}, {1, 0, 0}});
  ComputeDistances(track, UnitFactorFor("mph"));
  EXPECT_EQ(track[0].distance, static_cast<float>(static_cast<double>(0.621371f) * 100 * 0.27777));
  EXPECT_TRUE(IsMetricUnit("KM/H"));
  EXPECT_TRUE(IsMetricUnit("km/h"));
  EXPECT_FALSE(IsMetricUnit("mph"));
  EXPECT_FALSE(IsMetricUnit(""));
  EXPECT_FALSE(IsMetricUnit("0"));
}

TEST(DistancePass, TimeDifferencesAreTakenOnTheLowThirtyTwoBits) {
  // The low bits go from 2^32 - 5 to 5; their difference modulo 2^32 is still 10 seconds.
  const int64_t t = (int64_t{1} << 32) - 5;  // the low 32 bits wrap between the two samples
  CSortGpsArray track = Track({{t, 36, 0}, {t + 10, 0, 0}});
  ComputeDistances(track, 1.0f);
  EXPECT_EQ(track[0].distance, 99.9972f);
}

}  // namespace
