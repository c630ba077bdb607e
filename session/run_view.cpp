/*
 * Turns a run's track into what a window shows beside the tables: events, drives, a speed chart
 * and the map's route as JSON text. The builder works in two passes over one JsonWriter:
 * BuildWithoutAddresses opens the JSON object and writes the line, then Finish adds the markers
 * and the other members and closes the object. The bounds gathered from the line's points are kept
 * between the two passes. RouteJson runs both halves at once for a model that is already complete,
 * using the same two writers.
 */
#include "session/run_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "export/json_writer.h"

namespace quorvan {
namespace {

// Millionths of a degree: about 0.1 m, whole numbers read fast.
int64_t Micro(double degrees) { return static_cast<int64_t>(std::llround(degrees * 1e6)); }

// 80 as "80", 7.5 as "7.5": as a person writes a limit.
std::string Speed(float value, const AnalysisSettings& settings) {
  char text[32];
  // Four significant digits: 49.709679 becomes "49.71", and values from about 10000 up would turn
  // to exponent form.
  std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
  return std::string(text) + " " + settings.unitText;
}

// The chart of a whole range keeps this many points at most: more than a
// screen or a printed page has pixels across.
constexpr int kChartPoints = 20000;

// Titles are written for just these kinds, whatever markers the route holds, so a new kind of
// marker needs an entry here too.
constexpr EventKind kMarkerKinds[] = {EventKind::DriveStart,   EventKind::DriveEnd, EventKind::Stop,
                                      EventKind::Acceleration, EventKind::Braking,  EventKind::OverSpeedStart,
                                      EventKind::FillUp};

}  // namespace

// The bounds of what a route shows, in degrees.
struct RouteBounds {
  // Starts inside out, so the first point sets all four sides and a route without points keeps
  // south above north. The initializers read south and must stay after it.
  double south = std::numeric_limits<double>::infinity(), north = -south, west = south, east = -south;
  void Extend(const RoutePoint& p) {
    south = std::min(south, p.latitude);
    north = std::max(north, p.latitude);
    west = std::min(west, p.longitude);
    east = std::max(east, p.longitude);
  }
};

namespace {

// The "pieces" member of the route: its line, which is most of its text.
void WritePieces(JsonWriter& json, const RouteModel& model, RouteBounds& bounds) {
  json.Key("pieces");
  json.BeginArray();
  for (const RoutePiece& piece : model.pieces) {
    json.BeginObject();
    json.Member("class", SpeedClassName(piece.speedClass));
    json.Member("recording", int64_t{piece.recording});
    json.Key("points");
    json.BeginArray();
    for (const RoutePoint& p : piece.points) {
      // One flat array, three integers a point, so a reader steps by three; 52.5 degrees is
      // written as 52500000.
      json.Integer(Micro(p.latitude));
      json.Integer(Micro(p.longitude));
      json.Integer(p.sample);
      bounds.Extend(p);
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

// The rest of the route, after its pieces.
void WriteRest(JsonWriter& json, const RouteModel& model, RouteBounds bounds, const AnalysisSettings& settings,
               const CSkinManager& skin) {
  json.Key("markers");
  json.BeginArray();
  for (const RouteMarker& m : model.markers) {
    json.BeginObject();
    json.Member("kind", EventKindName(m.kind));
    json.Member("sample", int64_t{m.at.sample});
    json.Member("lat", Micro(m.at.latitude));
    json.Member("lon", Micro(m.at.longitude));
    json.Member("when", m.when);
    json.Member("text", m.description);
    json.Member("address", m.address);
    json.EndObject();
    // Widens this function's own copy; the caller's bounds keep what the line alone covered.
    bounds.Extend(m.at);
  }
  json.EndArray();
  json.Key("kinds");
  json.BeginObject();
  for (EventKind kind : kMarkerKinds) json.Member(EventKindName(kind), EventTitle(kind, skin));
  json.EndObject();
  json.Key("legend");
  json.BeginObject();
  json.Member("title", skin.GetMessage(MSG_RouteLegend));
  json.Member("stopped", skin.Message(MSG_RouteStopped, {Speed(settings.parkingSpeed, settings)}));
  json.Member("normal", skin.GetMessage(MSG_RouteMoving));
  json.Member("over-speed", skin.Message(MSG_RouteOverSpeed, {Speed(settings.ecoSpeed, settings)}));
  json.Member("noAddress", skin.GetMessage(MSG_RouteNoAddress));
  json.EndObject();
  // A whole number here, while the legend keeps the decimals: a limit of 49.71 gives 50 here and
  // "49.71" there.
  json.Member("overSpeed", static_cast<int64_t>(std::lround(settings.ecoSpeed)));
  json.Member("unit", settings.unitText);
  json.Member("tolerance", model.toleranceMetres, 2);
  // Without any point the sides are still infinite, which cannot be rounded to an integer, so the
  // member is left out.
  if (bounds.south <= bounds.north) {
    json.Key("bounds");
    json.BeginArray();
    for (double v : {bounds.south, bounds.west, bounds.north, bounds.east}) json.Integer(Micro(v));
    json.EndArray();
  }
  // Closes the object that the caller opened before WritePieces.
  json.EndObject();
}

}  // namespace

std::string RouteJson(const RouteModel& model, const AnalysisSettings& settings, const CSkinManager& skin) {
  JsonWriter json;
  json.BeginObject();
  RouteBounds bounds;
  WritePieces(json, model, bounds);
  WriteRest(json, model, bounds, settings, skin);
  return std::move(json.Text());
}

// The inputs are copied, but the skin is held by pointer and must stay alive until Finish returns.
RunViewBuilder::RunViewBuilder(const RunViewInputs& inputs) : in_(inputs), view_(std::make_shared<RunView>()) {}

// Defined here because the header only declares JsonWriter and RouteBounds, and unique_ptr needs
// the full types to delete them.
RunViewBuilder::~RunViewBuilder() = default;

void RunViewBuilder::BuildWithoutAddresses() {
  // Finish calls this again; a second pass would start the JSON over and repeat the work.
  if (built_) return;
  built_ = true;
  const EventInputs& in = in_.events;
  // Leaves the view empty and json_ unset; Finish makes the same test and then leaves the route's
  // text empty.
  if (!in.track || !in.settings) return;
  view_->trackSize = in.track->GetSize();
  view_->events = BuildTrackEvents(in);
  view_->drives = DriveSpans(view_->events);
  RouteOptions options;
  options.skin = in_.skin;
  route_ = BuildRouteLine(in, view_->events, options);
  // The line is most of the route's text: it is written here too.
  json_ = std::make_unique<JsonWriter>();
  json_->BeginObject();
  bounds_ = std::make_unique<RouteBounds>();
  WritePieces(*json_, route_, *bounds_);
  // The last sample's index would be -1 for an empty track.
  if (in.track->GetSize() > 0)
    view_->allDrives = BuildSpeedProfile(in, view_->events, 0, in.track->GetSize() - 1, kChartPoints);
}

std::shared_ptr<RunView> RunViewBuilder::Finish() {
  BuildWithoutAddresses();
  const EventInputs& in = in_.events;
  const CSkinManager& skin = in_.skin ? *in_.skin : NoSkin();
  if (in.track && in.settings) {
    RouteOptions options;
    options.skin = &skin;
    // Has to precede WriteRest, which reads the markers from the model; the line itself is already
    // text by now.
    AddRouteMarkers(route_, in, view_->events, in_.style, options);
    if (json_) {
      WriteRest(*json_, route_, *bounds_, *in.settings, skin);
      view_->routeJson = std::move(json_->Text());
    } else {
      view_->routeJson = RouteJson(route_, *in.settings, skin);
    }
  }
  view_->routePieces = static_cast<int>(route_.pieces.size());
  view_->routePoints = route_.pointsKept;
  view_->routeMarkers = static_cast<int>(route_.markers.size());
  // Frees the model, so the counts above must be taken first.
  route_ = RouteModel{};
  // Leaves view_ null, so Finish can be called just once on a builder.
  return std::move(view_);
}

}  // namespace quorvan
