#pragma once
// The thresholds most hand-made tracks of the tests are made for: km/h, a
// stop of three minutes below 5 km/h, a sudden change of 10 km/h gained or
// 15 km/h lost in a second, over 80 km/h for ten seconds.
#include "analysis/analysis_settings.h"

using namespace quorvan;

inline AnalysisSettings MetricSettings() {
  AnalysisSettings s;
  s.unitText = "Km/h";
  s.unitFactor = 1.0f;
  s.parkingTime = 180;
  s.parkingSpeed = 5;
  s.accelSpeed = 10;
  s.brakeSpeed = 15;
  s.ecoSpeed = 80;
  s.ecoTime = 10;
  s.speedInterval = 60;
  return s;
}
