#pragma once
// The analysed track and its events for map tools: GPX 1.1, KML 2.2 and
// GeoJSON (RFC 7946). The track is the samples in range in decimal degrees
// with UTC times, speed and course, one segment per power-on session of the
// camera; every event of the event list is a waypoint, placemark or feature
// with its time, description and address. The files are written as streams
// straight from the track: an export holds a few blocks of its text, never
// the whole of it nor a copy of the track.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/track_events.h"
#include "export/export_file.h"
#include "export/table_files.h"

namespace quorvan {

// A position in decimal degrees, north and east positive.
struct GeoPosition {
  double latitude = 0;
  double longitude = 0;
};

// Where a sample is on the map: nothing when it has no valid fix of its own,
// or when its coordinates lie beyond ±90 and ±180 (a damaged sentence).
std::optional<GeoPosition> MapPosition(const CGps& sample);
// Whether MapPosition has an answer, found faster.
bool HasMapPosition(const CGps& sample);

struct MapEvent {
  TrackEvent event;
  std::optional<GeoPosition> at;  // none when its sample has no position
  // The sample's time whether or not its fix was valid, and a fill-up's
  // recorded date and time; none when the fields hold no calendar date.
  std::optional<int64_t> utc;
  std::string title;
  std::string description;
  std::string address;  // empty when not looked up
};

// One power-on session of the camera in range: samples first to last of the
// track, the first and last of them with a position at firstPoint and
// lastPoint.
struct MapSegment {
  int first = 0;
  int last = -1;
  int firstPoint = -1;
  int lastPoint = -1;
};

struct MapData {
  ExportContext context;
  const CSortGpsArray* track = nullptr;  // what the segments index: it must outlive the data
  std::vector<MapSegment> segments;      // sessions with at least one position
  std::vector<MapEvent> events;
};

enum class MapFormat { Gpx, Kml, GeoJson };

// The fuel records give the fill-ups their recorded times.
MapData BuildMapData(const EventInputs& in, const std::vector<TrackEvent>& events, const ExportContext& context);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcText(int64_t utc);

// What writing a map came to.
struct MapWritten {
  bool cancelled = false;  // the run's cancel came first: the text is not whole
  int eventsLeftOut = 0;   // events the format has no place for (a GPX waypoint needs a position)
};

// Writes the data in the format into the sink.
MapWritten WriteMap(const MapData& data, MapFormat format, TextSink& sink);

// The whole text of a small map.
std::string MapText(const MapData& data, MapFormat format);

// Writes the data in the format into output and finishes it. False, with
// the reason in error, when it could not be written or was cancelled
// (written->cancelled then; the output is not finished, so a file keeps its
// old contents).
bool WriteMapFile(ExportOutput& output, const MapData& data, MapFormat format, MapWritten* written, std::string* error);

}  // namespace quorvan
