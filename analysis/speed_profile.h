#pragma once
// What a speed chart of one drive (or of the whole range) shows: the speed
// of every sample over time, its change within one second where the samples
// are one second apart (as sudden acceleration and braking are judged), the
// thresholds the events are judged by, and the events in the span. Stretches
// where the camera was off are cut short, so the drives of a whole range sit
// side by side.
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/track_events.h"

namespace quorvan {

// A drive of the drive table: its first and last sample.
struct DriveSpan {
  int first = 0;
  int last = 0;
};

// The closed drives of the event list, in track order.
std::vector<DriveSpan> DriveSpans(const std::vector<TrackEvent>& events);
// The drive holding a sample; -1 when none does.
int DriveOfSample(const std::vector<DriveSpan>& drives, int sample);

struct SpeedProfilePoint {
  int sample = 0;
  int64_t time = 0;
  double axis = 0;               // seconds along the chart: real time, with each power-on gap cut to gapSeconds
  float speed = 0;               // in the speed unit
  std::optional<float> change;   // speed unit per second, from the sample one second before
  bool startsRecording = false;  // the first point, or the first after the camera was off
};

struct SpeedProfile {
  int firstSample = 0;
  int lastSample = -1;
  std::vector<SpeedProfilePoint> points;
  std::vector<double> gaps;  // axis positions where a power-on gap was cut out
  double axisLength = 0;
  double gapSeconds = 0;
  std::vector<TrackEvent> events;  // those whose sample lies in the span
  float overSpeed = 0;             // the thresholds, in the speed unit
  float parkingSpeed = 0;
  float accelSpeed = 0;  // per second
  float brakeSpeed = 0;
  float topSpeed = 0;
  float largestChange = 0;  // the largest gain or loss within one second, positive
};

// The profile of samples first..last (cut to the samples in range); a span
// without samples gives an empty profile. With maxPoints, a longer span (a
// month of drives) keeps in every stretch of a few hundred samples its
// first point and those of its lowest and highest speed and its largest gain
// and loss, so that no chart a screen or a page can draw looks any different,
// at a small part of the memory; one point per sample otherwise.
SpeedProfile BuildSpeedProfile(const EventInputs& in, const std::vector<TrackEvent>& events, int first, int last,
                               int maxPoints = 0);

// The point of the profile nearest to an axis position; -1 for an empty profile.
int NearestProfilePoint(const SpeedProfile& profile, double axis);
// The point of a sample, or of the last sample before it that the profile
// keeps; -1 before the first point.
int ProfilePointOfSample(const SpeedProfile& profile, int sample);

}  // namespace quorvan
