#pragma once
// The analysed track and its events for map tools: GPX 1.1, KML 2.2 and
// GeoJSON (RFC 7946). The track is the samples in range in decimal degrees
// with UTC times, one segment per power-on session of the camera; every event
// of the event list is a waypoint, placemark or point feature with its time,
// description and address.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/track_events.h"
#include "export/table_files.h"

namespace quorvan {

struct MapPoint {
  double latitude = 0;   // decimal degrees, north positive
  double longitude = 0;  // decimal degrees, east positive
  std::optional<int64_t> utc;
  float speedKmh = 0;
  float course = 0;  // degrees clockwise from north
};

struct MapEvent {
  TrackEvent event;
  std::optional<MapPoint> at;  // none when the sample has no position of its own
  std::string title;
  std::string description;
  std::string address;  // empty when not looked up
};

struct MapData {
  ExportContext context;
  std::vector<std::vector<MapPoint>> segments;  // samples without a position are left out
  std::vector<MapEvent> events;
};

enum class MapFormat { Gpx, Kml, GeoJson };

MapData BuildMapData(const EventInputs& in, const std::vector<TrackEvent>& events, const ExportContext& context);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcText(int64_t utc);

std::string MapGpx(const MapData& data);
std::string MapKml(const MapData& data);
std::string MapGeoJson(const MapData& data);

// Writes the data in the format into path, replacing the file only once the
// new one is complete. False, with the reason in error, when it cannot.
bool WriteMapFile(const std::string& path, const MapData& data, MapFormat format, std::string* error);

}  // namespace quorvan
