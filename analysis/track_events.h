#pragma once
// The events of an analysed track as one list: drive starts and ends, stops
// with their duration, sudden accelerations and brakings with the change of
// speed, over-speed stretches with their top speed, and fuel fill-ups with
// quantity and economy. It is read from the marks of the marking pass and
// paired in the order the report tables pair them, so every export, the trip
// details and the map show the same events as the tables.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/gps_records.h"
#include "analysis/analysis_settings.h"
#include "analysis/mark_events.h"
#include "config/skin_manager.h"
#include "fuel/oil_info.h"

namespace quorvan {

enum class EventKind {
  DriveStart,
  DriveEnd,
  Stop,  // placed at the stop's first marked sample
  Acceleration,
  Braking,
  OverSpeedStart,
  OverSpeedEnd,
  FillUp,  // placed at the sample the fill-up is linked to
};

struct TrackEvent {
  EventKind kind = EventKind::DriveStart;
  int sample = 0;  // index into the track
  // Stops and over-speed stretches: their first and last marked samples.
  int firstSample = -1;
  int lastSample = -1;
  int64_t durationSeconds = 0;  // stops and over-speed stretches
  float speedChange = 0;        // accelerations and brakings, in the speed unit per second (positive)
  float topSpeed = 0;           // over-speed stretches, in the speed unit
  // Fill-ups.
  int oilIndex = -1;
  float quantity = 0;
  std::optional<float> economy;  // distance unit per unit of fuel; none for the first fill-up
};

// The name of a kind as the exports write it ("drive-start", "stop", ...).
const char* EventKindName(EventKind kind);
// A short English title ("Drive start", "Sudden braking", ...).
const char* EventKindTitle(EventKind kind);

// A kind's title in the skin's words (English for NoSkin()).
std::string EventTitle(EventKind kind, const CSkinManager& skin);

// What the list is read from. Fuel records and links may be empty.
struct EventInputs {
  const CSortGpsArray* track = nullptr;
  const AnalysisSettings* settings = nullptr;
  RangeIndices range;
  const std::vector<COilInfo>* oilInfos = nullptr;
  const std::vector<COilGps>* oilGps = nullptr;
};

// Every event of the samples in range, ordered by sample and, on one sample,
// by kind. Drive marks alternate start, end as the drive table reads them (a
// last start without its end stays a start); stops and over-speed stretches
// need both their marks. A fill-up counts when its sample is in range; its
// economy is known from the second linked fill-up on, since the first has no
// fill-up before it to measure from.
std::vector<TrackEvent> BuildTrackEvents(const EventInputs& in);

// A span of seconds as H:MM:SS; hours are not cut at a day.
std::string DurationText(int64_t seconds);

// One line of text about an event for a map or a list: "Stop, 00:12:30",
// "Sudden braking, 18.40 Km/h per s", "Fill-up, 40.00 L, 12.50 Km/L".
// The skin words it in its language, and writes its durations as its
// tables do (H:MM:SS without the skin's words for hours and minutes).
std::string EventDescription(const TrackEvent& event, const AnalysisSettings& settings,
                             const CSkinManager& skin = NoSkin());

}  // namespace quorvan
