#include "export/map_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>

#include "base/calendar_text.h"
#include "base/local_time.h"
#include "base/number_text.h"
#include "base/ordered_blocks.h"
#include "base/run_control.h"
#include "export/cell_text.h"
#include "export/json_writer.h"
#include "export/utf8_text.h"

namespace quorvan {
namespace {

constexpr int kDegreeDecimals = 6;  // about 0.1 m
constexpr double kMetresPerSecondPerKmh = 1.0 / 3.6;
constexpr const char* kCreator = "Quorvan Analysis";
// Speed and course of a GPX track point: the extension most readers know.
constexpr const char* kTrackPointNamespace = "http://www.garmin.com/xmlschemas/TrackPointExtension/v2";
constexpr const char* kTrackPointSchema = "https://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd";
constexpr const char* kKmlExtensionNamespace = "http://www.google.com/kml/ext/2.2";
constexpr const char* kKmlPointSchema = "track-point";

// ---- Text pieces -----------------------------------------------------------

// Formats UTC times one after another, as the track has them: the date is
// made once a day.
class UtcTexts {
 public:
  static constexpr size_t kMax = 40;  // room the longest text takes

  // Writes the text at `at` and returns its end.
  char* Write(char* at, int64_t utc) {
    const int64_t day = utc >= 0 ? utc / 86400 : -((-utc + 86399) / 86400);
    if (day != day_ || date_.empty()) {
      day_ = day;
      date_ = UtcText(day * 86400);
      date_.resize(date_.find('T') + 1);
    }
    std::memcpy(at, date_.data(), date_.size());
    at += date_.size();
    const int second = static_cast<int>(utc - day * 86400);
    for (const int field : {second / 3600, second / 60 % 60, second % 60}) {
      *at++ = static_cast<char>('0' + field / 10);
      *at++ = static_cast<char>('0' + field % 10);
      *at++ = ':';
    }
    at[-1] = 'Z';
    return at;
  }

 private:
  int64_t day_ = 0;
  std::string date_;
};

// A line of the track's lists, made on the stack and appended to the text
// at End: a month's export makes millions of them.
class Line {
 public:
  explicit Line(std::string& out) : out_(out) {}
  template <size_t N>
  Line& operator<<(const char (&literal)[N]) {
    Room(N);
    std::memcpy(at_, literal, N - 1);
    at_ += N - 1;
    return *this;
  }
  Line& Fixed(double value, int decimals) {
    Room(kFixedTextMax);
    at_ = WriteFixedText(at_, value, decimals);
    return *this;
  }
  // A number as the JSON writer writes one (AppendJsonNumber).
  Line& JsonNumber(double value, int decimals) {
    Room(kFixedTextMax);
    if (!std::isfinite(value)) return *this << "null";
    char* const start = at_;
    at_ = WriteFixedText(at_, value, decimals);
    if (*start == '-' && std::all_of(start + 1, at_, [](char c) { return c == '0' || c == '.'; })) {
      std::memmove(start, start + 1, static_cast<size_t>(at_ - start - 1));
      --at_;
    }
    return *this;
  }
  Line& Utc(UtcTexts& texts, int64_t utc) {
    Room(UtcTexts::kMax);
    at_ = texts.Write(at_, utc);
    return *this;
  }
  void End() {
    out_.append(text_, at_);
    at_ = text_;
  }

 private:
  void Room(size_t size) {
    if (static_cast<size_t>(text_ + sizeof text_ - at_) < size) End();
  }
  std::string& out_;
  char text_[1024];
  char* at_ = text_;
};

// What formatting points needs beside the track, one for each thread.
struct PointTimes {
  LocalTimeCache local;
  UtcTexts texts;
  std::optional<int64_t> Utc(const CGps& s) { return SampleUtcTime(s, &local); }
};

// XML text content: cleaned (an address or a vehicle name with a stray byte
// must not make the whole file unreadable) and escaped.
void AppendXmlText(std::string& out, std::string_view raw) { AppendXmlEscaped(out, CleanUtf8(raw, true)); }

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(2 * depth), ' '); }

// <name>text</name> on a line of its own.
void AppendXmlElement(std::string& out, int depth, std::string_view name, std::string_view text) {
  Indent(out, depth);
  out += '<';
  out += name;
  out += '>';
  AppendXmlText(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

// An opening tag on a line of its own; attributes are written as given.
void AppendXmlOpen(std::string& out, int depth, std::string_view name, std::string_view attributes = {}) {
  Indent(out, depth);
  out += '<';
  out += name;
  out += attributes;
  out += ">\n";
}

void AppendXmlClose(std::string& out, int depth, std::string_view name) {
  Indent(out, depth);
  out += "</";
  out += name;
  out += ">\n";
}

std::string Title(const MapData& data) {
  return "Vehicle " + data.context.vehicle + ", " + data.context.rangeFrom + " to " + data.context.rangeTo;
}

double MetresPerSecond(const CGps& s) { return s.speed * kMetresPerSecondPerKmh; }

// A course as 0 <= course < 360 at one decimal, or nothing for a value that
// is none.
std::optional<double> CourseDegrees(float course) {
  if (!std::isfinite(course)) return std::nullopt;
  double c = std::fmod(static_cast<double>(course), 360.0);
  if (c < 0) c += 360;
  return c >= 359.95 ? 0.0 : c;
}

// ---- The track, block by block ----------------------------------------------

// One list of the track's points in a file: a text before it, point(text, i,
// times) for the samples first to last, a text after it.
struct PointList {
  std::string before;
  int first = 0;
  int last = -1;
  std::function<void(std::string&, int, PointTimes&)> point;
  std::string after;
};

// The lists of a long track are cut into blocks of points, whatever lists
// they hold, formatted on the run's pass threads while this thread writes
// the blocks made. A block is about half a megabyte of text, and a few are
// in hand at a time: samples per block for the formats' points.
constexpr int64_t kGpxBlock = 2048;    // about 240 bytes a point
constexpr int64_t kKmlBlock = 8192;    // about 50 bytes a line
constexpr int64_t kJsonBlock = 16384;  // about 20 bytes a value

// Writes the lists (each of at least one sample) in order into the sink,
// blockSamples samples to a block. False when the run's cancel is seen first.
bool WritePointLists(TextSink& sink, const std::vector<PointList>& lists, int64_t blockSamples) {
  // Where each list starts among the samples of all of them.
  std::vector<int64_t> starts;
  int64_t total = 0;
  for (const PointList& list : lists) {
    starts.push_back(total);
    total += list.last - list.first + 1;
  }
  starts.push_back(total);
  const int blocks = static_cast<int>((total + blockSamples - 1) / blockSamples);
  // The run's pass threads, this one among them.
  const unsigned helpers = blocks >= 2 ? RunPassThreads() - 1 : 0;
  return MakeBlocksInOrder(
      blocks, helpers, 2 * (helpers + 1),
      [&](int k, std::string& text) {
        const int64_t begin = k * blockSamples, end = std::min(total, begin + blockSamples);
        PointTimes times;
        // From the list that holds the block's first sample on.
        for (auto l = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin() - 1);
             starts[l] < end; ++l) {
          const PointList& list = lists[l];
          const int64_t from = std::max(begin, starts[l]), to = std::min(end, starts[l + 1]);
          if (from == starts[l]) text += list.before;
          for (int64_t at = from; at < to; ++at) list.point(text, list.first + static_cast<int>(at - starts[l]), times);
          if (to == starts[l + 1]) text += list.after;
        }
      },
      [&](const std::string& text) {
        sink.Append(text);
        return !CancelRequested();
      });
}

// What a list of the track writes for a point: its line, from the sample,
// its position (when the list asks for it) and the thread's times.
using PointLine = void (*)(Line& line, const CGps& s, const GeoPosition& at, PointTimes& times);

struct ListForm {
  bool coordinates = false;  // the line needs the position itself
  bool timedOnly = false;    // a point without a time has no line (a gx:Track's lists)
  bool commas = false;       // lines after the segment's first point begin with a comma (JSON arrays)
};

// One of a segment's per-point lists: a line for each point of the track.
PointList TrackList(const MapData& data, const MapSegment& segment, std::string before, PointLine write, ListForm form,
                    std::string after = {}) {
  return {std::move(before), segment.first, segment.last,
          [&data, &segment, write, form](std::string& text, int i, PointTimes& times) {
            const CGps& s = (*data.track)[i];
            GeoPosition at;
            if (form.coordinates) {
              const std::optional<GeoPosition> position = MapPosition(s);
              if (!position) return;
              at = *position;
            } else if (!HasMapPosition(s)) {
              return;
            }
            if (form.timedOnly && !HasUtcTime(s)) return;
            Line line(text);
            if (form.commas && i != segment.firstPoint) line << ",";
            write(line, s, at, times);
            line.End();
          },
          std::move(after)};
}

// ---- GPX ------------------------------------------------------------------------

// A waypoint or track point's opening with its position and time.
void AppendGpxPoint(std::string& out, int depth, const char* name, const GeoPosition& at,
                    const std::optional<int64_t>& utc, UtcTexts& texts) {
  Indent(out, depth);
  out += '<';
  out += name;
  out += " lat=\"";
  AppendFixedText(out, at.latitude, kDegreeDecimals);
  out += "\" lon=\"";
  AppendFixedText(out, at.longitude, kDegreeDecimals);
  out += "\">\n";
  if (utc) {
    Indent(out, depth + 1);
    Line line(out);
    line << "<time>";
    line.Utc(texts, *utc) << "</time>\n";
    line.End();
  }
}

// A track point on one line: a month holds a million of them.
void AppendGpxTrackPoint(std::string& out, const CGps& s, PointTimes& times) {
  const std::optional<GeoPosition> at = MapPosition(s);
  if (!at) return;
  Line line(out);
  line << "      <trkpt lat=\"";
  line.Fixed(at->latitude, kDegreeDecimals) << "\" lon=\"";
  line.Fixed(at->longitude, kDegreeDecimals) << "\">";
  if (const std::optional<int64_t> utc = times.Utc(s)) {
    line << "<time>";
    line.Utc(times.texts, *utc) << "</time>";
  }
  line << "<extensions><gpxtpx:TrackPointExtension>";
  const double speed = MetresPerSecond(s);
  if (std::isfinite(speed) && speed >= 0) {
    line << "<gpxtpx:speed>";
    line.Fixed(speed, 2) << "</gpxtpx:speed>";
  }
  if (const std::optional<double> course = CourseDegrees(s.course)) {
    line << "<gpxtpx:course>";
    line.Fixed(*course, 1) << "</gpxtpx:course>";
  }
  line << "</gpxtpx:TrackPointExtension></extensions></trkpt>\n";
  line.End();
}

MapWritten WriteGpx(const MapData& data, TextSink& sink) {
  MapWritten written;
  std::string& out = sink.Text();
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<gpx version=\"1.1\" creator=\"";
  out += kCreator;
  out += "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  out += " xmlns:gpxtpx=\"";
  out += kTrackPointNamespace;
  out += "\" xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd ";
  out += kTrackPointNamespace;
  out += ' ';
  out += kTrackPointSchema;
  out += "\">\n";
  AppendXmlOpen(out, 1, "metadata");
  AppendXmlElement(out, 2, "name", Title(data));
  AppendXmlClose(out, 1, "metadata");

  UtcTexts texts;
  for (const MapEvent& e : data.events) {
    if (!e.at) {  // a waypoint needs a position
      ++written.eventsLeftOut;
      continue;
    }
    AppendGpxPoint(out, 1, "wpt", *e.at, e.utc, texts);
    AppendXmlElement(out, 2, "name", e.title);
    if (!e.address.empty()) AppendXmlElement(out, 2, "cmt", e.address);
    AppendXmlElement(out, 2, "desc", e.description);
    AppendXmlElement(out, 2, "type", EventKindName(e.event.kind));
    AppendXmlClose(out, 1, "wpt");
    sink.Spill();
  }
  if (!data.segments.empty()) {
    AppendXmlOpen(out, 1, "trk");
    AppendXmlElement(out, 2, "name", Title(data));
    std::vector<PointList> lists;
    for (const MapSegment& segment : data.segments)
      lists.push_back(
          {"    <trkseg>\n", segment.first, segment.last,
           [&](std::string& text, int i, PointTimes& times) { AppendGpxTrackPoint(text, (*data.track)[i], times); },
           "    </trkseg>\n"});
    if (!WritePointLists(sink, lists, kGpxBlock)) {
      written.cancelled = true;
      return written;
    }
    AppendXmlClose(out, 1, "trk");
  }
  out += "</gpx>\n";
  return written;
}

// ---- KML ------------------------------------------------------------------------

// "lon,lat,0" of a point's coordinates.
void AppendKmlCoordinates(std::string& out, const GeoPosition& at) {
  AppendFixedText(out, at.longitude, kDegreeDecimals);
  out += ',';
  AppendFixedText(out, at.latitude, kDegreeDecimals);
  out += ",0";
}

// A segment as a placemark whose gx:Track gives every point its time, its
// speed and course as the track-point schema's extended data.
void AddKmlSegment(std::vector<PointList>& lists, const MapData& data, const MapSegment& segment, size_t number) {
  std::string head;
  AppendXmlOpen(head, 3, "Placemark");
  AppendXmlElement(head, 4, "name", "Segment " + std::to_string(number));
  PointTimes times;
  const std::optional<int64_t> begin = times.Utc((*data.track)[segment.firstPoint]);
  const std::optional<int64_t> end = times.Utc((*data.track)[segment.lastPoint]);
  if (begin && end) {
    AppendXmlOpen(head, 4, "TimeSpan");
    AppendXmlElement(head, 5, "begin", UtcText(*begin));
    AppendXmlElement(head, 5, "end", UtcText(*end));
    AppendXmlClose(head, 4, "TimeSpan");
  }
  AppendXmlElement(head, 4, "styleUrl", "#track");
  AppendXmlOpen(head, 4, "gx:Track");
  // A point of the track needs its time: points without one are left out
  // of every list alike.
  const ListForm timed{false, true, false}, timedPlace{true, true, false};
  lists.push_back(TrackList(
      data, segment, std::move(head),
      [](Line& line, const CGps& s, const GeoPosition&, PointTimes& times) {
        line << "          <when>";
        line.Utc(times.texts, *times.Utc(s)) << "</when>\n";
      },
      timed));
  lists.push_back(TrackList(
      data, segment, {},
      [](Line& line, const CGps&, const GeoPosition& at, PointTimes&) {
        line << "          <gx:coord>";
        line.Fixed(at.longitude, kDegreeDecimals) << " ";
        line.Fixed(at.latitude, kDegreeDecimals) << " 0</gx:coord>\n";
      },
      timedPlace));
  std::string speedHead;
  AppendXmlOpen(speedHead, 5, "ExtendedData");
  AppendXmlOpen(speedHead, 6, "SchemaData", std::string(" schemaUrl=\"#") + kKmlPointSchema + "\"");
  AppendXmlOpen(speedHead, 7, "gx:SimpleArrayData", " name=\"speed\"");
  std::string listEnd;
  AppendXmlClose(listEnd, 7, "gx:SimpleArrayData");
  lists.push_back(TrackList(
      data, segment, std::move(speedHead),
      [](Line& line, const CGps& s, const GeoPosition&, PointTimes&) {
        line << "                <gx:value>";
        if (const double v = MetresPerSecond(s); std::isfinite(v)) line.Fixed(v, 2);
        line << "</gx:value>\n";
      },
      timed, listEnd));
  std::string courseHead, tail = listEnd;
  AppendXmlOpen(courseHead, 7, "gx:SimpleArrayData", " name=\"course\"");
  AppendXmlClose(tail, 6, "SchemaData");
  AppendXmlClose(tail, 5, "ExtendedData");
  AppendXmlClose(tail, 4, "gx:Track");
  AppendXmlClose(tail, 3, "Placemark");
  lists.push_back(TrackList(
      data, segment, std::move(courseHead),
      [](Line& line, const CGps& s, const GeoPosition&, PointTimes&) {
        line << "                <gx:value>";
        if (const std::optional<double> course = CourseDegrees(s.course)) line.Fixed(*course, 1);
        line << "</gx:value>\n";
      },
      timed, std::move(tail)));
}

void WriteKmlSchema(std::string& out) {
  const std::string id = kKmlPointSchema;
  AppendXmlOpen(out, 2, "Schema", " id=\"" + id + "\" name=\"" + id + "\"");
  const std::pair<const char*, const char*> fields[] = {{"speed", "Speed (m/s)"}, {"course", "Course (degrees)"}};
  for (const auto& [name, shown] : fields) {
    AppendXmlOpen(out, 3, "gx:SimpleArrayField", std::string(" name=\"") + name + "\" type=\"float\"");
    AppendXmlElement(out, 4, "displayName", shown);
    AppendXmlClose(out, 3, "gx:SimpleArrayField");
  }
  AppendXmlClose(out, 2, "Schema");
}

void WriteKmlEvent(std::string& out, const MapEvent& e) {
  AppendXmlOpen(out, 3, "Placemark");
  AppendXmlElement(out, 4, "name", e.title);
  if (!e.address.empty()) AppendXmlElement(out, 4, "address", e.address);
  AppendXmlElement(out, 4, "description", e.description);
  if (e.utc) {
    AppendXmlOpen(out, 4, "TimeStamp");
    AppendXmlElement(out, 5, "when", UtcText(*e.utc));
    AppendXmlClose(out, 4, "TimeStamp");
  }
  AppendXmlOpen(out, 4, "ExtendedData");
  AppendXmlOpen(out, 5, "Data", " name=\"kind\"");
  AppendXmlElement(out, 6, "value", EventKindName(e.event.kind));
  AppendXmlClose(out, 5, "Data");
  AppendXmlClose(out, 4, "ExtendedData");
  // A placemark without a place still tells its time.
  if (e.at) {
    AppendXmlOpen(out, 4, "Point");
    Indent(out, 5);
    out += "<coordinates>";
    AppendKmlCoordinates(out, *e.at);
    out += "</coordinates>\n";
    AppendXmlClose(out, 4, "Point");
  }
  AppendXmlClose(out, 3, "Placemark");
}

MapWritten WriteKml(const MapData& data, TextSink& sink) {
  MapWritten written;
  std::string& out = sink.Text();
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  AppendXmlOpen(out, 0, "kml",
                std::string(" xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"") + kKmlExtensionNamespace + "\"");
  AppendXmlOpen(out, 1, "Document");
  AppendXmlElement(out, 2, "name", Title(data));
  AppendXmlOpen(out, 2, "Style", " id=\"track\"");
  AppendXmlOpen(out, 3, "LineStyle");
  AppendXmlElement(out, 4, "color", "ffff5500");
  AppendXmlElement(out, 4, "width", "3");
  AppendXmlClose(out, 3, "LineStyle");
  AppendXmlClose(out, 2, "Style");
  WriteKmlSchema(out);

  AppendXmlOpen(out, 2, "Folder");
  AppendXmlElement(out, 3, "name", "Track");
  std::vector<PointList> lists;
  for (size_t k = 0; k < data.segments.size(); ++k) AddKmlSegment(lists, data, data.segments[k], k + 1);
  if (!WritePointLists(sink, lists, kKmlBlock)) {
    written.cancelled = true;
    return written;
  }
  AppendXmlClose(out, 2, "Folder");

  AppendXmlOpen(out, 2, "Folder");
  AppendXmlElement(out, 3, "name", "Events");
  for (const MapEvent& e : data.events) {
    WriteKmlEvent(out, e);
    sink.Spill();
  }
  AppendXmlClose(out, 2, "Folder");
  AppendXmlClose(out, 1, "Document");
  AppendXmlClose(out, 0, "kml");
  return written;
}

// ---- GeoJSON ------------------------------------------------------------------

void AppendJsonPosition(std::string& out, const GeoPosition& at) {
  Line line(out);
  line << "[";
  line.JsonNumber(at.longitude, kDegreeDecimals) << ",";
  line.JsonNumber(at.latitude, kDegreeDecimals) << "]";
  line.End();
}

// A segment as a feature: a line (a point when it has one position) with
// the time, speed and course of each position. The texts around the arrays
// are those the JSON writer writes.
void AddJsonSegment(std::vector<PointList>& lists, const MapData& data, const MapSegment& segment, size_t number) {
  const std::string feature = std::string(number > 1 ? "," : "") + R"({"type":"Feature","geometry":)";
  const std::string properties =
      R"(,"properties":{"kind":"track","segment":)" + std::to_string(number) + R"(,"times":[)";
  const ListForm values{false, false, true}, positions{true, false, true};
  const PointLine time = [](Line& line, const CGps& s, const GeoPosition&, PointTimes& times) {
    if (const std::optional<int64_t> utc = times.Utc(s)) {
      line << "\"";
      line.Utc(times.texts, *utc) << "\"";
    } else {
      line << "null";
    }
  };
  if (segment.firstPoint != segment.lastPoint) {
    lists.push_back(TrackList(
        data, segment, feature + R"({"type":"LineString","coordinates":[)",
        [](Line& line, const CGps&, const GeoPosition& at, PointTimes&) {
          line << "[";
          line.JsonNumber(at.longitude, kDegreeDecimals) << ",";
          line.JsonNumber(at.latitude, kDegreeDecimals) << "]";
        },
        positions));
    lists.push_back(TrackList(data, segment, "]}" + properties, time, values));
  } else {
    std::string point = feature + R"({"type":"Point","coordinates":)";
    AppendJsonPosition(point, *MapPosition((*data.track)[segment.firstPoint]));
    lists.push_back(TrackList(data, segment, point + "}" + properties, time, values));
  }
  lists.push_back(TrackList(
      data, segment, R"(],"speeds_kmh":[)",
      [](Line& line, const CGps& s, const GeoPosition&, PointTimes&) { line.JsonNumber(s.speed, 2); }, values));
  lists.push_back(TrackList(
      data, segment, R"(],"courses":[)",
      [](Line& line, const CGps& s, const GeoPosition&, PointTimes&) { line.JsonNumber(s.course, 1); }, values, "]}}"));
}

void WriteJsonPoint(JsonWriter& json, const GeoPosition& at) {
  json.BeginObject();
  json.Member("type", "Point");
  json.Key("coordinates");
  json.BeginArray();
  json.Number(at.longitude, kDegreeDecimals);
  json.Number(at.latitude, kDegreeDecimals);
  json.EndArray();
  json.EndObject();
}

// The opening of a feature, up to its geometry's key.
void BeginFeature(JsonWriter& json) {
  // Leaves the object open with a key waiting: the caller must write a geometry or null next, then
  // the properties, and close the feature itself.
  json.BeginObject();
  json.Member("type", "Feature");
  json.Key("geometry");
}

void WriteEventProperties(JsonWriter& json, const MapEvent& e) {
  const TrackEvent& ev = e.event;
  json.Member("kind", EventKindName(ev.kind));
  json.Member("title", e.title);
  json.Key("time");
  if (e.utc)
    json.String(UtcText(*e.utc));
  else
    json.Null();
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

MapWritten WriteGeoJson(const MapData& data, TextSink& sink) {
  MapWritten written;
  JsonWriter json(sink);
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
  if (!data.segments.empty()) {
    json.BeginRawValue();  // the track's features, written as one run of text
    std::vector<PointList> lists;
    for (size_t k = 0; k < data.segments.size(); ++k) AddJsonSegment(lists, data, data.segments[k], k + 1);
    if (!WritePointLists(sink, lists, kJsonBlock)) {
      written.cancelled = true;
      return written;
    }
  }
  for (const MapEvent& e : data.events) {
    BeginFeature(json);
    if (e.at)
      WriteJsonPoint(json, *e.at);
    else
      json.Null();  // an event whose sample has no position of its own
    json.Key("properties");
    json.BeginObject();
    WriteEventProperties(json, e);
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Text() += '\n';
  return written;
}

// The fill-up's recorded date and time, which the sample it is linked to
// (the first at or after it) does not have.
std::optional<int64_t> FillUpUtc(const COilInfo& record) {
  const std::optional<DateFields> date = ReadDateText(record.fillDate);
  const std::optional<TimeFields> time = ReadTimeText(record.fillTime);
  if (!date || !time) return std::nullopt;
  return ClockReadingUtc(date->year, date->month, date->day, time->hour, time->minute, time->second);
}

}  // namespace

bool HasMapPosition(const CGps& s) {
  if (!HasPosition(s)) return false;
  // Below 89 (179) degrees a stored value is within 90 (180) whatever its
  // minutes: the common case needs no conversion.
  if (std::abs(s.latitude) < 8900 && std::abs(s.longitude) < 17900) return true;
  return MapPosition(s).has_value();
}

std::optional<GeoPosition> MapPosition(const CGps& s) {
  if (!HasPosition(s)) return std::nullopt;
  const GeoPosition at{NmeaToDegrees(s.latitude / 100.0f), NmeaToDegrees(s.longitude / 100.0f)};
  // Written false as well for what is not a number.
  if (!(std::abs(at.latitude) <= 90 && std::abs(at.longitude) <= 180)) return std::nullopt;
  return at;
}

std::string UtcText(int64_t utc) {
  // gmtime_r breaks the time down in UTC whatever the local zone is, which is what makes the
  // closing Z true. For example, 0 gives 1970-01-01T00:00:00Z.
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
  data.track = &track;
  // The camera was off before a power-on sample: the track breaks there.
  // A session without a position is no segment; its samples write nothing.
  const SampleWalk walk = WalkRange(in.range, track.GetSize());
  for (int first = walk.first; first <= walk.last;) {
    MapSegment segment;
    segment.first = first;
    segment.last = first;
    while (segment.last < walk.last && track[segment.last + 1].powerOn != 1) ++segment.last;
    first = segment.last + 1;
    for (int i = segment.first; i <= segment.last && segment.firstPoint < 0; ++i)
      if (MapPosition(track[i])) segment.firstPoint = i;
    if (segment.firstPoint < 0) continue;
    for (int i = segment.last; segment.lastPoint < 0; --i)
      if (MapPosition(track[i])) segment.lastPoint = i;
    data.segments.push_back(segment);
  }
  LocalTimeCache times;
  for (const TrackEvent& e : events) {
    MapEvent m;
    m.event = e;
    const CGps& s = track[e.sample];
    m.at = MapPosition(s);
    const bool recorded = e.kind == EventKind::FillUp && in.oilInfos && e.oilIndex >= 0 &&
                          static_cast<size_t>(e.oilIndex) < in.oilInfos->size();
    m.utc = recorded ? FillUpUtc((*in.oilInfos)[static_cast<size_t>(e.oilIndex)]) : SampleUtcTime(s, &times);
    m.title = EventKindTitle(e.kind);
    m.description = EventDescription(e, *in.settings);
    if (s.addressSet) m.address = s.address;
    data.events.push_back(std::move(m));
  }
  return data;
}

MapWritten WriteMap(const MapData& data, MapFormat format, TextSink& sink) {
  switch (format) {
    case MapFormat::Gpx:
      return WriteGpx(data, sink);
    case MapFormat::Kml:
      return WriteKml(data, sink);
    case MapFormat::GeoJson:
      break;
  }
  return WriteGeoJson(data, sink);
}

std::string MapText(const MapData& data, MapFormat format) {
  StringSink sink;
  WriteMap(data, format, sink);
  return sink.Take();
}

bool WriteMapFile(ExportOutput& output, const MapData& data, MapFormat format, MapWritten* written,
                  std::string* error) {
  const MapWritten result = WriteMap(data, format, output);
  if (written) *written = result;
  if (result.cancelled) {
    if (error) *error = "cancelled";
    return false;
  }
  return output.Finish(error);
}

}  // namespace quorvan
