#include "analysis/distance_pass.h"

#include "acquisition/run_control.h"

namespace {
// km/h to metres per second, as the camera's software has always rounded it.
constexpr double kKmhToMetresPerSecond = 0.27777;

// Differences of times are taken on their low 32 bits, as signed 32-bit numbers.
int32_t LowDifference(int64_t later, int64_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}
}  // namespace

void ComputeDistances(CSortGpsArray& track, float unitFactor, RunObserver* progress) {
  const int count = track.GetSize();
  for (int i = 1; i < count; ++i) {
    if (CancelRequested()) break;
    if (progress) progress->SetPosition(i);
    CGps& previous = track[i - 1];
    const CGps& sample = track[i];
    if (sample.powerOn == 1) continue;
    const int32_t dt = LowDifference(sample.time, previous.time);
    previous.distance = static_cast<float>(static_cast<double>(unitFactor) * previous.speed * kKmhToMetresPerSecond * dt);
  }
}
