#include "analysis/distance_pass.h"

#include "analysis/time_difference.h"
#include "base/run_control.h"

namespace quorvan {

namespace {
// km/h to metres per second, as the camera's software has always rounded it.
constexpr double kKmhToMetresPerSecond = 0.27777;
}  // namespace

void ComputeDistances(CSortGpsArray& track, float unitFactor, RunObserver* progress) {
  const int count = track.GetSize();
  PositionTeller teller(progress, count);
  for (int i = 1; i < count; ++i) {
    if (CancelRequested()) break;
    teller.Tell(i);
    CGps& previous = track[i - 1];
    const CGps& sample = track[i];
    if (sample.powerOn == 1) continue;
    const int32_t dt = LowTimeDifference(sample.time, previous.time);
    previous.distance =
        static_cast<float>(static_cast<double>(unitFactor) * previous.speed * kKmhToMetresPerSecond * dt);
  }
  teller.Flush();
}

}  // namespace quorvan
