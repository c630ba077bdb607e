#pragma once
// A hand-made track with positions for the map and chart tests: two drives
// through central Tokyo, one sample a second, the camera off between them.
// Drive 1 (samples 0-299): starts slow, stops for about 200 s from sample
// 64, then drives on. Drive 2 (samples 300-519): a sudden gain of 12 km/h at
// 340, about 20 s over 80 km/h from 361, a sudden loss of 20 km/h at 440, and
// an end at walking pace. Every other change is gentle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "acquisition/gps_records.h"
#include "analysis/analysis_settings.h"
#include "analysis/mark_events.h"
#include "analysis/track_events.h"
#include "tests/support/metric_settings.h"

using namespace quorvan;

namespace route_track {

inline std::vector<float> Speeds() {
  std::vector<float> v;
  auto add = [&](int count, float speed) { v.insert(v.end(), static_cast<size_t>(count), speed); };
  add(20, 12);
  add(40, 30);
  add(200, 0);  // 60-259: a stop longer than the parking time
  add(40, 40);  // 260-299
  add(40, 40);  // 300-339, after the gap
  add(20, 52);  // 340: +12
  add(20, 90);  // 360-379: over the limit (the jump at 360 is gradual below)
  add(60, 60);  // 380-439
  add(60, 40);  // 440: -20
  add(20, 4);   // 500-519: stopped at the end
  // Every other change of speed is gentle: at most 8 km/h a second.
  for (size_t i = 1; i < v.size(); ++i) {
    if (i == 300 || i == 340 || i == 440) continue;
    v[i] = std::clamp(v[i], v[i - 1] - 8, v[i - 1] + 8);
  }
  return v;
}

// ddmm.mmmm of decimal degrees, as the receiver writes it.
inline float Nmea(double degrees) {
  const double whole = std::floor(degrees);
  return static_cast<float>(whole * 100 + (degrees - whole) * 60);
}

// Samples from `start` (local seconds); drive 2 begins an hour after drive 1
// ends. Every marked sample gets an address.
inline CSortGpsArray Track(int64_t start) {
  const std::vector<float> speeds = Speeds();
  CSortGpsArray track;
  double lat = 35.6812, lon = 139.7671, heading = 0.3;
  for (size_t i = 0; i < speeds.size(); ++i) {
    CGps g;
    g.time = start + static_cast<int64_t>(i) + (i >= 300 ? 3600 : 0);
    g.year = 26;
    g.month = 12;
    g.day = 14;
    g.speed = speeds[i];
    g.powerOn = (i == 0 || i == 300) ? 1 : 0;
    g.latitude = Nmea(lat);
    g.longitude = Nmea(lon);
    track.Add(g);
    // A gently winding road: metres per second along the heading.
    const double metres = speeds[i] / 3.6;
    heading += 0.01 * std::sin(static_cast<double>(i) / 25.0);
    lat += metres * std::cos(heading) / 111195.0;
    lon += metres * std::sin(heading) / (111195.0 * std::cos(lat * 3.14159265358979 / 180));
  }
  return track;
}

// The track marked by the marking pass, with its event list; keep it in one
// place, since the inputs point into it.
struct MarkedRoute {
  CSortGpsArray track;
  AnalysisSettings settings = MetricSettings();
  RangeIndices range;
  quorvan::EventInputs in;
  std::vector<quorvan::TrackEvent> events;

  explicit MarkedRoute(int64_t start) : track(Track(start)) {
    MarkEvents(track, settings, start, start + 100000, true, range);
    Refresh();
  }
  // The event list again after the track's samples were changed.
  void Refresh() {
    in = quorvan::EventInputs{&track, &settings, range, nullptr, nullptr};
    events = quorvan::BuildTrackEvents(in);
  }
  MarkedRoute(const MarkedRoute&) = delete;
  MarkedRoute& operator=(const MarkedRoute&) = delete;
};

}  // namespace route_track
