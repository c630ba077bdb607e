#include "analysis/route_model.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "analysis/report_frame.h"
#include "analysis/track_simplify.h"
#include "base/helper_threads.h"

namespace quorvan {
namespace {

// Below this many samples one thread thins the whole line sooner than
// threads could be started.
constexpr int kSamplesWorthThreads = 200000;
constexpr int kMaxThreads = 8;

// The end of an over-speed stretch gets no marker, but its sample is still flagged and so stays on
// the line.
bool HasMarker(EventKind kind) { return kind != EventKind::OverSpeedEnd; }

// The parking table names a stop by its last marked sample (where the vehicle
// drove off): the marker stands there too, so that the two point at one row.
int MarkerSample(const TrackEvent& e) {
  return e.kind == EventKind::Stop && e.lastSample >= 0 ? e.lastSample : e.sample;
}

// The stored coordinates are a hundred times the value NmeaToDegrees takes, hence the division.
// The caller must pass a valid index.
RoutePoint PointOf(const CSortGpsArray& track, int i) {
  const CGps& s = track[i];
  return {NmeaToDegrees(s.latitude / 100.0f), NmeaToDegrees(s.longitude / 100.0f), i};
}

// The samples of one recording that have a position, in track order.
struct Recording {
  std::vector<int> samples;
};

// A new entry is opened only when the last one holds samples, so several power-ons without a
// position share one entry. Only the last entry can therefore end up empty, and one pop at the end
// removes it.
std::vector<Recording> Recordings(const CSortGpsArray& track, const SampleWalk& walk) {
  std::vector<Recording> out;
  for (int i = walk.first; i <= walk.last; ++i) {
    const CGps& s = track[i];
    // The camera was off before a power-on sample: the line breaks there.
    if (out.empty() || (s.powerOn == 1 && !out.back().samples.empty())) out.emplace_back();
    if (HasPosition(s)) out.back().samples.push_back(i);
  }
  if (!out.empty() && out.back().samples.empty()) out.pop_back();
  return out;
}

// The vectors geo, classes and keep run parallel to recording.samples, and the indexes in
// line.kept point into them, not into the track.
void AddPieces(const EventInputs& in, const Recording& recording, int number, const std::vector<bool>& eventSample,
               const RouteOptions& options, RouteModel& model) {
  const CSortGpsArray& track = *in.track;
  const size_t n = recording.samples.size();
  std::vector<GeoPoint> geo;
  std::vector<SpeedClass> classes;
  std::vector<bool> keep(n, false);
  geo.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    const RoutePoint p = PointOf(track, recording.samples[k]);
    geo.push_back({p.latitude, p.longitude});
    classes.push_back(ClassOfSpeed(ConvertedSpeed(track[recording.samples[k]], *in.settings), *in.settings));
    // Events stay on the line, and so does every change of colour.
    keep[k] = eventSample[static_cast<size_t>(recording.samples[k])] || (k > 0 && classes[k] != classes[k - 1]);
  }
  const SimplifiedLine line =
      SimplifyWithinBudget(ProjectToPlane(geo), keep, options.toleranceMetres, options.maxPointsPerRecording);
  model.toleranceMetres = std::max(model.toleranceMetres, line.toleranceMetres);
  model.samplesDrawn += static_cast<int>(n);
  model.pointsKept += static_cast<int>(line.kept.size());
  // The stretch from one kept point to the next takes the class of the first.
  RoutePiece piece;
  for (size_t k = 0; k < line.kept.size(); ++k) {
    const size_t at = static_cast<size_t>(line.kept[k]);
    const RoutePoint point{geo[at].latitude, geo[at].longitude, recording.samples[at]};
    // The point where the class changes closes the old piece and also opens the new one, so no gap
    // shows. Kept points of classes normal, normal, over-speed, over-speed give a normal piece of
    // points 0 to 2 and an over-speed piece of points 2 and 3. The reset empties the moved-from
    // piece, which the next test relies on.
    if (!piece.points.empty() && classes[at] != piece.speedClass) {
      piece.points.push_back(point);
      model.pieces.push_back(std::move(piece));
      piece = RoutePiece{};
    }
    if (piece.points.empty()) {
      piece.speedClass = classes[at];
      piece.recording = number;
    }
    piece.points.push_back(point);
  }
  // A change of class at the last kept point leaves a piece of that single point, which is stored
  // too.
  if (!piece.points.empty()) model.pieces.push_back(std::move(piece));
}

}  // namespace

// The parking limit is tested first and wins if the limits overlap. With limits 5 and 80, a speed
// of 5 is stopped, 80 is still normal and 81 is over-speed.
SpeedClass ClassOfSpeed(float v, const AnalysisSettings& settings) {
  if (v <= settings.parkingSpeed) return SpeedClass::Stopped;
  if (v > settings.ecoSpeed) return SpeedClass::OverSpeed;
  return SpeedClass::Normal;
}

const char* SpeedClassName(SpeedClass speedClass) {
  switch (speedClass) {
    case SpeedClass::Stopped:
      return "stopped";
    case SpeedClass::Normal:
      return "normal";
    case SpeedClass::OverSpeed:
      return "over-speed";
  }
  return "";
}

RouteModel BuildRouteLine(const EventInputs& in, const std::vector<TrackEvent>& events, const RouteOptions& options) {
  RouteModel model;
  if (!in.track || !in.settings || in.track->IsEmpty()) return model;
  const CSortGpsArray& track = *in.track;
  std::vector<bool> eventSample(static_cast<size_t>(track.GetSize()), false);
  for (const TrackEvent& e : events)
    for (int i : {e.sample, MarkerSample(e)})
      if (i >= 0 && i < track.GetSize()) eventSample[static_cast<size_t>(i)] = true;

  const std::vector<Recording> recordings = Recordings(track, WalkRange(in.range, track.GetSize()));
  model.recordings = static_cast<int>(recordings.size());
  // A long range is thinned a share of its recordings per thread; the shares
  // are joined in track order.
  const int threads = track.GetSize() >= kSamplesWorthThreads
                          ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads)
                          : 1;
  std::vector<RouteModel> shares(static_cast<size_t>(std::min<int>(threads, std::max<size_t>(recordings.size(), 1))));
  auto thin = [&](size_t share) {
    for (size_t r = share; r < recordings.size(); r += shares.size())
      AddPieces(in, recordings[r], static_cast<int>(r), eventSample, options, shares[share]);
  };
  HelperThreads helpers;
  for (size_t share = 1; share < shares.size(); ++share)
    if (!helpers.Start([&thin, share] { thin(share); })) thin(share);
  thin(0);
  helpers.Join();
  // Recording r went to share r % shares: taking each share's pieces in turn
  // by recording gives the track's order back.
  std::vector<size_t> next(shares.size(), 0);
  for (size_t r = 0; r < recordings.size(); ++r) {
    RouteModel& share = shares[r % shares.size()];
    size_t& k = next[r % shares.size()];
    while (k < share.pieces.size() && share.pieces[k].recording == static_cast<int>(r))
      model.pieces.push_back(std::move(share.pieces[k++]));
  }
  for (const RouteModel& share : shares) {
    model.toleranceMetres = std::max(model.toleranceMetres, share.toleranceMetres);
    model.samplesDrawn += share.samplesDrawn;
    model.pointsKept += share.pointsKept;
  }
  return model;
}

void AddRouteMarkers(RouteModel& model, const EventInputs& in, const std::vector<TrackEvent>& events,
                     const DateTimeStyle& style, const RouteOptions& options) {
  if (!in.track || !in.settings || in.track->IsEmpty()) return;
  const CSortGpsArray& track = *in.track;
  const CSkinManager& skin = options.skin ? *options.skin : NoSkin();
  for (const TrackEvent& e : events) {
    const int at = MarkerSample(e);
    if (!HasMarker(e.kind) || at < 0 || at >= track.GetSize() || !HasPosition(track[at])) continue;
    const CGps& s = track[at];
    RouteMarker m;
    m.kind = e.kind;
    m.at = PointOf(track, at);
    m.title = EventTitle(e.kind, skin);
    m.when = SampleDateText(s, style) + " " + SampleTimeText(s, style);
    // A stop is told from the moment it stopped, as its table row reads.
    if (e.kind == EventKind::Stop && e.firstSample >= 0 && e.firstSample < track.GetSize()) {
      const CGps& stopped = track[e.firstSample];
      m.when = skin.Message(MSG_EventSpan,
                            {SampleDateText(stopped, style), SampleTimeText(stopped, style), SampleTimeText(s, style)});
    }
    m.description = EventDescription(e, *in.settings, skin);
    if (s.addressSet) m.address = s.address;
    model.markers.push_back(std::move(m));
  }
}

RouteModel BuildRouteModel(const EventInputs& in, const std::vector<TrackEvent>& events, const DateTimeStyle& style,
                           const RouteOptions& options) {
  RouteModel model = BuildRouteLine(in, events, options);
  AddRouteMarkers(model, in, events, style, options);
  return model;
}

}  // namespace quorvan
