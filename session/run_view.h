#pragma once
// What a window shows of a run beside its tables: the events and drives the
// map and the speed chart point at, the map's route as the map page reads it,
// and the chart of the whole range. A run builds it on its worker, with the
// tables, and the session takes it over in the same step as the tables, so
// a view never shows another run than the tables do.
#include <memory>
#include <string>
#include <vector>

#include "analysis/route_model.h"
#include "analysis/speed_profile.h"
#include "analysis/track_events.h"

namespace quorvan {

struct RunView {
  std::vector<TrackEvent> events;
  std::vector<DriveSpan> drives;
  // The route as the map page draws it (RouteJson).
  std::string routeJson;
  int routePieces = 0;
  int routePoints = 0;
  int routeMarkers = 0;
  // The chart of every drive of the range.
  SpeedProfile allDrives;
  int trackSize = 0;  // samples of the track the view was built from
};

// What a view is built from: the run's track, marks and fuel links, the
// skin's words and the tables' date style.
struct RunViewInputs {
  EventInputs events;
  const CSkinManager* skin = nullptr;
  DateTimeStyle style;
};

// The parts of a view that need no address, which a run builds while the
// addresses are still being looked up; then the markers, which carry them.
class JsonWriter;
struct RouteBounds;

class RunViewBuilder {
 public:
  explicit RunViewBuilder(const RunViewInputs& inputs);
  ~RunViewBuilder();
  // Events, drives, the route's line and the chart. Thread-safe with
  // respect to an address lookup going on at the same time: reads no address.
  void BuildWithoutAddresses();
  // The markers and the route's text; call once every address is in.
  std::shared_ptr<RunView> Finish();

 private:
  RunViewInputs in_;
  std::shared_ptr<RunView> view_;
  RouteModel route_;
  std::unique_ptr<JsonWriter> json_;     // the route's text, its line written
  std::unique_ptr<RouteBounds> bounds_;  // of what the line shows
  bool built_ = false;
};

// The route as the map page reads it:
//   {"pieces": [{"class": "normal", "recording": 0, "points": [lat, lon, sample, lat, lon, sample, ...]}, ...],
//    "markers": [{"kind": "stop", "sample": 12, "lat": .., "lon": .., "when": .., "text": .., "address": ..}, ...],
//    "kinds": {"stop": "Stop", ...}, "legend": {...}, "overSpeed": 80, "unit": "Km/h", "tolerance": 5,
//    "bounds": [south, west, north, east]}
// Latitudes and longitudes are whole millionths of a degree (about 0.1 m);
// the kinds hold the skin's title of each kind of marker, the legend its
// words for the line's colours. A model without pieces and markers has no
// bounds.
std::string RouteJson(const RouteModel& model, const AnalysisSettings& settings, const CSkinManager& skin);

}  // namespace quorvan
