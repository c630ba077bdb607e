#include "analysis/speed_profile.h"

#include <algorithm>
#include <cmath>

#include "analysis/report_frame.h"

namespace quorvan {

std::vector<DriveSpan> DriveSpans(const std::vector<TrackEvent>& events) {
  std::vector<DriveSpan> drives;
  int start = -1;
  for (const TrackEvent& e : events) {
    if (e.kind == EventKind::DriveStart) start = e.sample;
    if (e.kind == EventKind::DriveEnd && start >= 0) {
      drives.push_back({start, e.sample});
      start = -1;
    }
  }
  return drives;
}

int DriveOfSample(const std::vector<DriveSpan>& drives, int sample) {
  auto after =
      std::upper_bound(drives.begin(), drives.end(), sample, [](int s, const DriveSpan& d) { return s < d.first; });
  if (after == drives.begin()) return -1;
  const auto drive = std::prev(after);
  return sample <= drive->last ? static_cast<int>(drive - drives.begin()) : -1;
}

SpeedProfile BuildSpeedProfile(const EventInputs& in, const std::vector<TrackEvent>& events, int first, int last) {
  SpeedProfile p;
  if (!in.track || !in.settings) return p;
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  p.overSpeed = settings.ecoSpeed;
  p.parkingSpeed = settings.parkingSpeed;
  p.accelSpeed = settings.accelSpeed;
  p.brakeSpeed = settings.brakeSpeed;
  const SampleWalk walk = WalkRange(in.range, track.GetSize());
  p.firstSample = std::max(first, walk.first);
  p.lastSample = std::min(last, walk.last);
  if (p.lastSample < p.firstSample) return p;

  // A gap takes one part in fifty of the recorded time, at least a second.
  int64_t recorded = 0;
  for (int i = p.firstSample + 1; i <= p.lastSample; ++i)
    if (track[i].powerOn != 1) recorded += std::max<int64_t>(0, track[i].time - track[i - 1].time);
  p.gapSeconds = std::max(1.0, recorded / 50.0);

  double axis = 0;
  for (int i = p.firstSample; i <= p.lastSample; ++i) {
    const CGps& s = track[i];
    SpeedProfilePoint point;
    point.sample = i;
    point.time = s.time;
    point.speed = ConvertedSpeed(s, settings);
    point.startsRecording = i == p.firstSample || s.powerOn == 1;
    if (i > p.firstSample) {
      if (s.powerOn == 1) {
        p.gaps.push_back(axis + p.gapSeconds / 2);
        axis += p.gapSeconds;
      } else {
        axis += static_cast<double>(std::max<int64_t>(0, s.time - track[i - 1].time));
        // The marking pass judges changes only between samples one second apart.
        if (s.time - track[i - 1].time == 1) point.change = point.speed - ConvertedSpeed(track[i - 1], settings);
      }
    }
    point.axis = axis;
    if (std::isfinite(point.speed)) p.topSpeed = std::max(p.topSpeed, point.speed);
    if (point.change && std::isfinite(*point.change))
      p.largestChange = std::max(p.largestChange, std::fabs(*point.change));
    p.points.push_back(point);
  }
  p.axisLength = axis;
  for (const TrackEvent& e : events)
    if (e.sample >= p.firstSample && e.sample <= p.lastSample) p.events.push_back(e);
  return p;
}

int NearestProfilePoint(const SpeedProfile& profile, double axis) {
  const auto& points = profile.points;
  if (points.empty()) return -1;
  auto it = std::lower_bound(points.begin(), points.end(), axis,
                             [](const SpeedProfilePoint& p, double a) { return p.axis < a; });
  if (it == points.end()) return static_cast<int>(points.size()) - 1;
  if (it != points.begin() && axis - std::prev(it)->axis < it->axis - axis) --it;
  return static_cast<int>(it - points.begin());
}

}  // namespace quorvan
