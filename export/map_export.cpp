#include "export/map_export.h"

#include <pugixml.hpp>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string_view>

#include "base/local_time.h"
#include "export/export_file.h"
#include "export/json_writer.h"
#include "export/utf8_text.h"

namespace quorvan {
namespace {

constexpr int kDegreeDecimals = 6;  // about 0.1 m
constexpr double kMetresPerSecondPerKmh = 1.0 / 3.6;
constexpr const char* kCreator = "Quorvan Analysis";
// Speed and course of a track point, which GPX 1.1 itself has no place for.
constexpr const char* kPointNamespace = "urn:quorvan:gpx-track-point:1";

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

MapPoint PointOf(const CGps& s, LocalTimeCache& times) {
  MapPoint p;
  p.latitude = NmeaToDegrees(s.latitude / 100.0f);
  p.longitude = NmeaToDegrees(s.longitude / 100.0f);
  p.utc = SampleUtcTime(s, &times);
  p.speedKmh = s.speed;
  p.course = s.course;
  return p;
}

std::string Title(const MapData& data) {
  return "Vehicle " + data.context.vehicle + ", " + data.context.rangeFrom + " to " + data.context.rangeTo;
}

// Every text that goes into XML is cleaned first: an address or a vehicle
// name with a stray byte must not make the whole file unreadable.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(CleanUtf8(text, true).c_str());
}

// The document's declaration (UTF-8) and its root element.
pugi::xml_node XmlRoot(pugi::xml_document& doc, const char* name) {
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  return doc.append_child(name);
}

// A waypoint or track point at p.
pugi::xml_node AddGpxPoint(pugi::xml_node parent, const char* name, const MapPoint& p) {
  pugi::xml_node point = parent.append_child(name);
  point.append_attribute("lat") = Fixed(p.latitude, kDegreeDecimals).c_str();
  point.append_attribute("lon") = Fixed(p.longitude, kDegreeDecimals).c_str();
  if (p.utc) AddText(point, "time", UtcText(*p.utc));
  return point;
}

std::string XmlText(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

std::string Coordinates(const MapPoint& p) {
  return Fixed(p.longitude, kDegreeDecimals) + "," + Fixed(p.latitude, kDegreeDecimals) + ",0";
}

void WriteJsonPosition(JsonWriter& json, const MapPoint& p) {
  json.BeginArray();
  json.Number(p.longitude, kDegreeDecimals);
  json.Number(p.latitude, kDegreeDecimals);
  json.EndArray();
}

void WriteJsonPoint(JsonWriter& json, const MapPoint& p) {
  json.BeginObject();
  json.Member("type", "Point");
  json.Key("coordinates");
  WriteJsonPosition(json, p);
  json.EndObject();
}

// A member holding one value per position of the segment, in their order.
template <typename WriteValue>
void WritePerPosition(JsonWriter& json, std::string_view name, const std::vector<MapPoint>& segment, WriteValue write) {
  json.Key(name);
  json.BeginArray();
  for (const MapPoint& p : segment) write(p);
  json.EndArray();
}

// The opening of a feature, up to its geometry's key.
void BeginFeature(JsonWriter& json) {
  json.BeginObject();
  json.Member("type", "Feature");
  json.Key("geometry");
}

void WriteJsonTime(JsonWriter& json, const std::optional<int64_t>& utc) {
  if (utc)
    json.String(UtcText(*utc));
  else
    json.Null();
}

void WriteEventProperties(JsonWriter& json, const MapEvent& e) {
  const TrackEvent& ev = e.event;
  json.Member("kind", EventKindName(ev.kind));
  json.Member("title", e.title);
  json.Key("time");
  WriteJsonTime(json, e.at ? e.at->utc : std::nullopt);
  json.Member("description", e.description);
  json.Key("address");
  if (e.address.empty())
    json.Null();
  else
    json.String(e.address);
  switch (ev.kind) {
    case EventKind::Stop:
      json.Member("duration_s", ev.durationSeconds);
      break;
    case EventKind::Acceleration:
    case EventKind::Braking:
      json.Member("speed_change", static_cast<double>(ev.speedChange), 2);
      break;
    case EventKind::OverSpeedStart:
    case EventKind::OverSpeedEnd:
      json.Member("top_speed", static_cast<double>(ev.topSpeed), 2);
      json.Member("duration_s", ev.durationSeconds);
      break;
    case EventKind::FillUp:
      json.Member("quantity", static_cast<double>(ev.quantity), 2);
      json.Key("economy");
      if (ev.economy)
        json.Number(*ev.economy, 2);
      else
        json.Null();
      break;
    case EventKind::DriveStart:
    case EventKind::DriveEnd:
      break;
  }
}

}  // namespace

std::string UtcText(int64_t utc) {
  const std::time_t t = static_cast<std::time_t>(utc);
  std::tm fields{};
  gmtime_r(&t, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
  return text;
}

MapData BuildMapData(const EventInputs& in, const std::vector<TrackEvent>& events, const ExportContext& context) {
  MapData data;
  data.context = context;
  if (!in.track || !in.settings) return data;
  const CSortGpsArray& track = *in.track;
  LocalTimeCache times;
  const SampleWalk walk = WalkRange(in.range, track.GetSize());
  for (int i = walk.first; i <= walk.last; ++i) {
    const CGps& s = track[i];
    // The camera was off before a power-on sample: the track breaks there.
    if (data.segments.empty() || (s.powerOn == 1 && !data.segments.back().empty())) data.segments.emplace_back();
    if (HasPosition(s)) data.segments.back().push_back(PointOf(s, times));
  }
  if (!data.segments.empty() && data.segments.back().empty()) data.segments.pop_back();
  for (const TrackEvent& e : events) {
    MapEvent m;
    m.event = e;
    const CGps& s = track[e.sample];
    if (HasPosition(s)) m.at = PointOf(s, times);
    m.title = EventKindTitle(e.kind);
    m.description = EventDescription(e, *in.settings);
    if (s.addressSet) m.address = s.address;
    data.events.push_back(std::move(m));
  }
  return data;
}

std::string MapGpx(const MapData& data) {
  pugi::xml_document doc;
  pugi::xml_node gpx = XmlRoot(doc, "gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = kCreator;
  gpx.append_attribute("xmlns") = "http://www.topografix.com/GPX/1/1";
  gpx.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  gpx.append_attribute("xmlns:qv") = kPointNamespace;
  gpx.append_attribute("xsi:schemaLocation") =
      "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
  AddText(gpx.append_child("metadata"), "name", Title(data));

  for (const MapEvent& e : data.events) {
    if (!e.at) continue;  // a waypoint needs a position
    pugi::xml_node wpt = AddGpxPoint(gpx, "wpt", *e.at);
    AddText(wpt, "name", e.title);
    if (!e.address.empty()) AddText(wpt, "cmt", e.address);
    AddText(wpt, "desc", e.description);
    AddText(wpt, "type", EventKindName(e.event.kind));
  }
  if (!data.segments.empty()) {
    pugi::xml_node trk = gpx.append_child("trk");
    AddText(trk, "name", Title(data));
    for (const std::vector<MapPoint>& segment : data.segments) {
      pugi::xml_node seg = trk.append_child("trkseg");
      for (const MapPoint& p : segment) {
        pugi::xml_node ext = AddGpxPoint(seg, "trkpt", p).append_child("extensions");
        AddText(ext, "qv:speed", Fixed(p.speedKmh * kMetresPerSecondPerKmh, 2));  // metres per second
        AddText(ext, "qv:course", Fixed(p.course, 1));
      }
    }
  }
  return XmlText(doc);
}

std::string MapKml(const MapData& data) {
  pugi::xml_document doc;
  pugi::xml_node kml = XmlRoot(doc, "kml");
  kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
  pugi::xml_node document = kml.append_child("Document");
  AddText(document, "name", Title(data));
  pugi::xml_node style = document.append_child("Style");
  style.append_attribute("id") = "track";
  pugi::xml_node line = style.append_child("LineStyle");
  AddText(line, "color", "ffff5500");
  AddText(line, "width", "3");

  pugi::xml_node trackFolder = document.append_child("Folder");
  AddText(trackFolder, "name", "Track");
  for (size_t k = 0; k < data.segments.size(); ++k) {
    const std::vector<MapPoint>& segment = data.segments[k];
    pugi::xml_node placemark = trackFolder.append_child("Placemark");
    AddText(placemark, "name", "Segment " + std::to_string(k + 1));
    if (segment.front().utc && segment.back().utc) {
      pugi::xml_node span = placemark.append_child("TimeSpan");
      AddText(span, "begin", UtcText(*segment.front().utc));
      AddText(span, "end", UtcText(*segment.back().utc));
    }
    AddText(placemark, "styleUrl", "#track");
    std::string coordinates;
    for (const MapPoint& p : segment) coordinates += (coordinates.empty() ? "" : " ") + Coordinates(p);
    // A line needs two points; a segment of one is a point.
    pugi::xml_node geometry = placemark.append_child(segment.size() > 1 ? "LineString" : "Point");
    if (segment.size() > 1) AddText(geometry, "tessellate", "1");
    AddText(geometry, "coordinates", coordinates);
  }

  pugi::xml_node eventFolder = document.append_child("Folder");
  AddText(eventFolder, "name", "Events");
  for (const MapEvent& e : data.events) {
    if (!e.at) continue;
    pugi::xml_node placemark = eventFolder.append_child("Placemark");
    AddText(placemark, "name", e.title);
    if (!e.address.empty()) AddText(placemark, "address", e.address);
    AddText(placemark, "description", e.description);
    if (e.at->utc) AddText(placemark.append_child("TimeStamp"), "when", UtcText(*e.at->utc));
    pugi::xml_node extended = placemark.append_child("ExtendedData");
    pugi::xml_node kind = extended.append_child("Data");
    kind.append_attribute("name") = "kind";
    AddText(kind, "value", EventKindName(e.event.kind));
    AddText(placemark.append_child("Point"), "coordinates", Coordinates(*e.at));
  }
  return XmlText(doc);
}

std::string MapGeoJson(const MapData& data) {
  JsonWriter json;
  json.BeginObject();
  json.Member("type", "FeatureCollection");
  json.Member("vehicle", data.context.vehicle);
  json.Key("range");
  json.BeginObject();
  json.Member("from", data.context.rangeFrom);
  json.Member("to", data.context.rangeTo);
  json.EndObject();
  json.Key("features");
  json.BeginArray();
  for (size_t k = 0; k < data.segments.size(); ++k) {
    const std::vector<MapPoint>& segment = data.segments[k];
    BeginFeature(json);
    // A line needs two positions; a segment of one is a point.
    if (segment.size() > 1) {
      json.BeginObject();
      json.Member("type", "LineString");
      WritePerPosition(json, "coordinates", segment, [&](const MapPoint& p) { WriteJsonPosition(json, p); });
      json.EndObject();
    } else {
      WriteJsonPoint(json, segment.front());
    }
    json.Key("properties");
    json.BeginObject();
    json.Member("kind", "track");
    json.Member("segment", static_cast<int64_t>(k + 1));
    WritePerPosition(json, "times", segment, [&](const MapPoint& p) { WriteJsonTime(json, p.utc); });
    WritePerPosition(json, "speeds_kmh", segment, [&](const MapPoint& p) { json.Number(p.speedKmh, 2); });
    WritePerPosition(json, "courses", segment, [&](const MapPoint& p) { json.Number(p.course, 1); });
    json.EndObject();
    json.EndObject();
  }
  for (const MapEvent& e : data.events) {
    BeginFeature(json);
    if (e.at) {
      WriteJsonPoint(json, *e.at);
    } else {
      json.Null();  // an event whose sample has no position of its own
    }
    json.Key("properties");
    json.BeginObject();
    WriteEventProperties(json, e);
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Text() += '\n';
  return json.Text();
}

bool WriteMapFile(const std::string& path, const MapData& data, MapFormat format, std::string* error) {
  const std::string text = format == MapFormat::Gpx   ? MapGpx(data)
                           : format == MapFormat::Kml ? MapKml(data)
                                                      : MapGeoJson(data);
  return SaveExportFile(path, text, error);
}

}  // namespace quorvan
