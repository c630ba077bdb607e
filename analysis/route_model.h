#pragma once
// The analysed route as a map draws it: the samples in range as lines, split
// where the camera was off and coloured by the speed thresholds (stopped at or
// below the parking speed, normal, above the over-speed speed), thinned so a
// long range stays light to draw, and one marker per event with the texts of
// its popup. Every event's sample stays a point of the line.
#include <string>
#include <vector>

#include "analysis/date_time_text.h"
#include "analysis/track_events.h"

namespace quorvan {

enum class SpeedClass { Stopped, Normal, OverSpeed };

// The class of a converted speed; a speed that is not a number counts as normal.
SpeedClass ClassOfSpeed(float convertedSpeed, const AnalysisSettings& settings);
const char* SpeedClassName(SpeedClass speedClass);  // "stopped", "normal", "over-speed"

struct RoutePoint {
  double latitude = 0;  // decimal degrees
  double longitude = 0;
  int sample = 0;  // index into the track
};

// A stretch of one class; consecutive pieces of one recording share their
// end and start point.
struct RoutePiece {
  SpeedClass speedClass = SpeedClass::Normal;
  int recording = 0;  // which stretch between two power-on gaps, counted from 0
  std::vector<RoutePoint> points;
};

struct RouteMarker {
  EventKind kind = EventKind::DriveStart;
  RoutePoint at;
  std::string title;        // "Sudden braking"
  std::string when;         // date and time in the tables' style; a stop's from when it stopped to when it moved off
  std::string description;  // the event's values
  std::string address;      // empty when not looked up
};

struct RouteOptions {
  double toleranceMetres = 5;          // the line stays this close to the track
  int maxPointsPerRecording = 3000;    // above it the tolerance is doubled until it fits
  const CSkinManager* skin = nullptr;  // the words of the markers; English when null
};

struct RouteModel {
  std::vector<RoutePiece> pieces;
  std::vector<RouteMarker> markers;
  int recordings = 0;
  int samplesDrawn = 0;        // samples in range with a position
  int pointsKept = 0;          // points of the thinned line
  double toleranceMetres = 0;  // the largest tolerance any recording needed
};

// Markers for drive starts and ends, stops (at their last marked sample, the
// one the parking table shows), sudden accelerations and brakings,
// over-speed stretches (one at the start of each) and fill-ups;
// samples without a position of their own carry no marker and no point.
RouteModel BuildRouteModel(const EventInputs& in, const std::vector<TrackEvent>& events, const DateTimeStyle& style,
                           const RouteOptions& options = {});

// The two halves of BuildRouteModel. The line reads no address, so it may be
// drawn while the addresses are looked up; a long range shares its
// recordings among a few threads. The markers then take the addresses in.
RouteModel BuildRouteLine(const EventInputs& in, const std::vector<TrackEvent>& events,
                          const RouteOptions& options = {});
void AddRouteMarkers(RouteModel& model, const EventInputs& in, const std::vector<TrackEvent>& events,
                     const DateTimeStyle& style, const RouteOptions& options = {});

}  // namespace quorvan
