#include "analysis/mark_events.h"

#include <algorithm>

#include "analysis/time_difference.h"
#include "base/run_control.h"

namespace quorvan {

namespace {

// 32-bit accumulation that wraps like the machine word it has always been,
// without the undefined overflow of signed addition.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A stop or over-speed stretch being followed: idle, running, or qualified
// (found) once its accumulated time reached the threshold.
struct StretchDetector {
  int started = 0;
  int found = 0;
  int32_t accumulated = 0;
  int startIdx = 0;
  int endIdx = 0;

  void Reset() {
    started = 0;
    found = 0;
    accumulated = 0;
  }
  void Extend(int i, int32_t seconds, int threshold) {
    accumulated = WrappingAdd(accumulated, seconds);
    if (!started) {
      startIdx = i;
      started = 1;
    }
    if (accumulated >= threshold) {
      found = 1;
      endIdx = i;
    }
  }
};

}  // namespace

void MarkEvents(CSortGpsArray& track, const AnalysisSettings& settings, int64_t rangeStart, int64_t rangeEnd,
                bool clearMarks, RangeIndices& range, RunObserver* progress) {
  const int count = track.GetSize();
  if (count == 0) return;
  const int last = count - 1;
  if (clearMarks) {
    for (CGps& sample : track.Samples()) sample.flags = 0;
  }
  range.hasRangeData = false;
  // The whole 64-bit time: cut to 32 bits, every sample after January 2038
  // would look a full interval away and become a speed mark.
  int64_t refTime = track[0].time;
  bool firstSeen = true;
  StretchDetector stop;
  StretchDetector overSpeed;
  // Stops and over-speed compare the exact product of speed and unit factor
  // (a float product is exact in double precision).
  const double factor = settings.unitFactor;
  auto exactSpeed = [&](const CGps& g) { return static_cast<double>(g.speed) * factor; };
  auto roundedSpeed = [&](const CGps& g) { return g.speed * settings.unitFactor; };

  PositionTeller teller(progress, last);
  for (int i = 0; i <= last; ++i) {
    if (CancelRequested()) break;
    teller.Tell(static_cast<int64_t>(i) + 1);
    CGps& sample = track[i];
    const int64_t t = sample.time;
    if (t < rangeStart || t > rangeEnd) continue;

    if (range.firstInRange == -1) range.firstInRange = i;
    range.lastInRange = i;
    range.hasRangeData = true;

    if (firstSeen) {
      sample.flags |= GPS_FLAG_KEY | GPS_FLAG_SPEED_MARK;
      refTime = t;
      firstSeen = false;
    }

    // Drive boundaries: the track's end, a power-on gap, or the range's end.
    CGps* next = i < last ? &track[i + 1] : nullptr;
    if (!next) {
      sample.flags |= GPS_FLAG_KEY;
    } else if (next->powerOn == 1) {
      sample.flags |= GPS_FLAG_KEY | GPS_FLAG_SPEED_MARK;
      if (next->time <= rangeEnd) {
        next->flags |= GPS_FLAG_KEY;
        refTime = t;
      }
      // The only sample recorded after its power-on is no drive of its own.
      if (sample.powerOn == 1) sample.flags &= ~(GPS_FLAG_KEY | GPS_FLAG_SPEED_MARK);
    } else if (next->time > rangeEnd) {
      sample.flags |= GPS_FLAG_KEY;
      refTime = t;
    }

    if (t - refTime >= settings.speedInterval) {
      sample.flags |= GPS_FLAG_SPEED_MARK;
      refTime = t;
    }

    // Stops. A not-a-number speed compares false, so it counts as moving.
    if (!next) {
      if (stop.found) {
        track[stop.startIdx].flags |= GPS_FLAG_PARK;
        track[stop.endIdx].flags |= GPS_FLAG_PARK;
      }
      stop.Reset();
    } else if (sample.powerOn == 1) {
      if (stop.found) {
        // A power-on ends the stop one sample before its counted end. When
        // that end is the track's first sample (possible only with a parking
        // time of 0 or less) there is no sample before it: the stop is marked
        // on that first sample alone.
        track[stop.startIdx].flags |= GPS_FLAG_PARK;
        track[stop.endIdx > 0 ? stop.endIdx - 1 : 0].flags |= GPS_FLAG_PARK;
      }
      stop.Reset();
    } else if (exactSpeed(sample) <= settings.parkingSpeed) {
      const int32_t seconds = next->powerOn == 0 ? LowTimeDifference(next->time, t) : 0;
      stop.Extend(i, seconds, settings.parkingTime);
    } else {
      if (stop.found) {
        track[stop.startIdx].flags |= GPS_FLAG_PARK;
        track[stop.endIdx].flags |= GPS_FLAG_PARK;
      }
      stop.Reset();
    }

    // Sudden changes within exactly one second; the sample before may lie
    // outside the range. Not-a-number speeds compare false: never sudden.
    if (i > 0) {
      const CGps& previous = track[i - 1];
      if (t - previous.time == 1) {
        const float v = roundedSpeed(sample);
        const float vp = roundedSpeed(previous);
        if (settings.accelSpeed <= v - vp) sample.flags |= GPS_FLAG_ACCEL;
        if (settings.brakeSpeed <= vp - v) sample.flags |= GPS_FLAG_BRAKE;
      }
    }

    // Over-speed. A stretch still running at the track's end is never closed.
    if (exactSpeed(sample) > settings.ecoSpeed) {
      if (next) overSpeed.Extend(i, LowTimeDifference(next->time, t), settings.ecoTime);
    } else {
      if (overSpeed.found) {
        track[overSpeed.startIdx].flags |= GPS_FLAG_OVERSPEED;
        track[overSpeed.endIdx].flags |= GPS_FLAG_OVERSPEED;
      }
      overSpeed.Reset();
    }
  }
  teller.Flush();
}

SampleWalk WalkRange(const RangeIndices& range, int sampleCount, int firstDefault) {
  SampleWalk walk;
  walk.first = range.firstInRange == -1 ? firstDefault : std::max(range.firstInRange, 0);
  walk.last = range.lastInRange == -1 ? sampleCount - 1 : std::min(range.lastInRange, sampleCount - 1);
  return walk;
}

}  // namespace quorvan
