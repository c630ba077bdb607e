/*
 * Turns a span of track samples into chart points on a time axis where a power-on gap takes a set
 * width instead of its real length. BuildSpeedProfile walks the samples once, and on long spans
 * passes them through a Bucket that keeps only the telling ones. Points come out in rising sample
 * order on an axis that never runs back, and the two point lookups rely on this for their binary
 * searches. DriveSpans and DriveOfSample do similar work for drives, from the event list alone.
 */
#include "analysis/speed_profile.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analysis/report_frame.h"

namespace quorvan {

// Expects the events in track order. An end without a start is dropped, a second start replaces
// the first, and a drive still open at the end of the list gives no span.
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

// Needs spans sorted by first sample and not overlapping. With drives 10-20 and 30-40, sample 35
// gives 1, while 25 finds the first drive, lies past its end and gives -1.
int DriveOfSample(const std::vector<DriveSpan>& drives, int sample) {
  auto after =
      std::upper_bound(drives.begin(), drives.end(), sample, [](int s, const DriveSpan& d) { return s < d.first; });
  if (after == drives.begin()) return -1;
  const auto drive = std::prev(after);
  return sample <= drive->last ? static_cast<int>(drive - drives.begin()) : -1;
}

namespace {

// The points of one stretch of a long span worth keeping: its first, and
// those of its extremes, in sample order, each once.
class Bucket {
 public:
  void Add(const SpeedProfilePoint& p) {
    if (points_.empty()) {
      points_.push_back(p);
      low_ = high_ = gain_ = loss_ = 0;
      return;
    }
    points_.push_back(p);
    const size_t at = points_.size() - 1;
    // Values that are not finite, and missing changes, compare as 0, since a NaN would make every
    // comparison false and could hold its place as an extreme.
    auto speed = [&](size_t k) { return std::isfinite(points_[k].speed) ? points_[k].speed : 0.0f; };
    auto change = [&](size_t k) {
      return points_[k].change && std::isfinite(*points_[k].change) ? *points_[k].change : 0.0f;
    };
    // The strict comparisons let the earliest of equal samples stand.
    if (speed(at) < speed(low_)) low_ = at;
    if (speed(at) > speed(high_)) high_ = at;
    if (change(at) > change(gain_)) gain_ = at;
    if (change(at) < change(loss_)) loss_ = at;
  }
  bool Empty() const { return points_.empty(); }
  size_t Size() const { return points_.size(); }
  void FlushInto(std::vector<SpeedProfilePoint>& out) {
    if (points_.empty()) return;
    size_t keep[5] = {0, low_, high_, gain_, loss_};
    // Sorting restores sample order and puts equal indices side by side, so a point that is
    // several extremes at once is written once. The indices need no reset, because Add sets them
    // again with the next first point.
    std::sort(std::begin(keep), std::end(keep));
    for (size_t k = 0; k < 5; ++k)
      if (k == 0 || keep[k] != keep[k - 1]) out.push_back(points_[keep[k]]);
    points_.clear();
  }

 private:
  std::vector<SpeedProfilePoint> points_;
  size_t low_ = 0, high_ = 0, gain_ = 0, loss_ = 0;
};

}  // namespace

SpeedProfile BuildSpeedProfile(const EventInputs& in, const std::vector<TrackEvent>& events, int first, int last,
                               int maxPoints) {
  SpeedProfile p;
  if (!in.track || !in.settings) return p;
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  // The thresholds are filled in before the range is checked, so an empty range still carries
  // them.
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
  // Summed ahead of the main walk, which needs the gap width from its first gap on. An hour of
  // recording makes each gap 72 seconds wide. Steps across a gap are left out, and a clock running
  // back counts as 0.
  for (int i = p.firstSample + 1; i <= p.lastSample; ++i)
    if (track[i].powerOn != 1) recorded += std::max<int64_t>(0, track[i].time - track[i - 1].time);
  p.gapSeconds = std::max(1.0, recorded / 50.0);

  const int64_t span = static_cast<int64_t>(p.lastSample) - p.firstSample + 1;
  // Five points at most come of a stretch.
  const int64_t stretch = maxPoints > 0 && span > maxPoints ? (span * 5 + maxPoints - 1) / maxPoints : 1;
  if (stretch == 1) p.points.reserve(static_cast<size_t>(span));
  Bucket bucket;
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
        // The gap's mark sits in the middle of its width. A power-on at the first sample of the
        // span adds no gap.
        p.gaps.push_back(axis + p.gapSeconds / 2);
        axis += p.gapSeconds;
      } else {
        axis += static_cast<double>(std::max<int64_t>(0, s.time - track[i - 1].time));
        // The marking pass judges changes only between samples one second apart.
        if (s.time - track[i - 1].time == 1) point.change = point.speed - ConvertedSpeed(track[i - 1], settings);
      }
    }
    point.axis = axis;
    // Taken from every sample before thinning, so the peaks do not depend on which points are
    // kept.
    if (std::isfinite(point.speed)) p.topSpeed = std::max(p.topSpeed, point.speed);
    if (point.change && std::isfinite(*point.change))
      p.largestChange = std::max(p.largestChange, std::fabs(*point.change));
    if (stretch == 1) {
      p.points.push_back(point);
      continue;
    }
    // A recording starts a stretch of its own, so its first point stays.
    if (point.startsRecording || static_cast<int64_t>(bucket.Size()) >= stretch) bucket.FlushInto(p.points);
    bucket.Add(point);
  }
  bucket.FlushInto(p.points);
  p.axisLength = axis;
  for (const TrackEvent& e : events)
    if (e.sample >= p.firstSample && e.sample <= p.lastSample) p.events.push_back(e);
  return p;
}

// Gives the last point at or before the sample, as thinning may have dropped the sample itself:
// with points at samples 0, 7 and 19, sample 12 gives index 1. Before the first point it gives -1.
int ProfilePointOfSample(const SpeedProfile& profile, int sample) {
  const auto& points = profile.points;
  auto after = std::upper_bound(points.begin(), points.end(), sample,
                                [](int s, const SpeedProfilePoint& p) { return s < p.sample; });
  return after == points.begin() ? -1 : static_cast<int>(after - points.begin()) - 1;
}

int NearestProfilePoint(const SpeedProfile& profile, double axis) {
  const auto& points = profile.points;
  if (points.empty()) return -1;
  auto it = std::lower_bound(points.begin(), points.end(), axis,
                             [](const SpeedProfilePoint& p, double a) { return p.axis < a; });
  if (it == points.end()) return static_cast<int>(points.size()) - 1;
  // Steps back only when the earlier point is strictly nearer: between points at 4 and 10, an axis
  // of 6 picks 4, and 7, halfway, picks 10.
  if (it != points.begin() && axis - std::prev(it)->axis < it->axis - axis) --it;
  return static_cast<int>(it - points.begin());
}

}  // namespace quorvan
