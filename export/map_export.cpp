#include "export/map_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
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

// Text made in place on the stack and handed to its string a few kilobytes
// at a time: a month's export writes millions of short pieces, and one
// writer takes all the lines of a list in a block.
class TextWriter {
 public:
  TextWriter() = default;
  explicit TextWriter(std::string& out) : out_(&out) {}
  void Into(std::string& out) { out_ = &out; }

  template <size_t N>
  TextWriter& operator<<(const char (&literal)[N]) {
    Room(N);
    std::memcpy(at_, literal, N - 1);
    at_ += N - 1;
    return *this;
  }
  TextWriter& Fixed(double value, int decimals) {
    Room(kFixedTextMax);
    at_ = WriteFixedText(at_, value, decimals);
    return *this;
  }
  // A number as the JSON writer writes one (AppendJsonNumber).
  TextWriter& JsonNumber(double value, int decimals) {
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
  TextWriter& Utc(UtcTexts& texts, int64_t utc) {
    Room(UtcTexts::kMax);
    at_ = texts.Write(at_, utc);
    return *this;
  }
  // Hands what is made to the string: before the string is used.
  void Flush() {
    out_->append(text_, at_);
    at_ = text_;
  }

 private:
  void Room(size_t size) {
    if (static_cast<size_t>(text_ + sizeof text_ - at_) < size) Flush();
  }
  std::string* out_ = nullptr;
  char text_[16384];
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

// A format writes each segment of the track as lists (GPX one, KML and
// GeoJSON four): each a line for every point of the segment the format
// keeps, between a text before and after it; the first list's text before
// opens the segment and the last one's after closes it. A Track form has
//   kLists                        its lists of a segment;
//   Before(out, segment, list)    the text before a list (After: after it);
//   Point(s, i, segment, times, lists)
//                                 the lines of sample i into the writers of
//                                 the lists, the ones not wanted null.
//
// A segment is written in one pass over its samples, all its lists at once,
// when it is short enough for a block; a longer one list by list, each cut
// into blocks, so that a block and never a segment bounds what is held.
// Blocks are formatted on the run's pass threads while this thread writes
// the ones made: a block is about half a megabyte of text, and a few are in
// hand at a time.

constexpr int kAllLists = -1;

// Samples of a segment in a block: every list of a whole segment, or of one
// list the samples [from, to).
struct TrackPiece {
  size_t segment = 0;
  int list = kAllLists;
  int from = 0, to = 0;
};

// Strings lent to the threads that make blocks, each set to one thread at a
// time: a segment's later lists are kept in them while its first is made.
class ListTextPool {
 public:
  ListTextPool(size_t lists, size_t threads) : lists_(lists) { free_.reserve(threads); }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return std::vector<std::string>(lists_);
    std::vector<std::string> texts = std::move(free_.back());
    free_.pop_back();
    return texts;
  }
  void Give(std::vector<std::string> texts) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(texts));
  }

 private:
  size_t lists_;
  std::mutex mutex_;
  std::vector<std::vector<std::string>> free_;
};

// The pieces of the track, blockLines lines (samples times lists) or a
// little less to a block: the pieces of block k are pieces[starts[k]] up to
// pieces[starts[k + 1]]. A list of a segment too long to be a block's whole
// piece fills the blocks it is in.
struct TrackBlocks {
  std::vector<TrackPiece> pieces;
  std::vector<size_t> starts;
};

TrackBlocks CutIntoBlocks(const std::vector<MapSegment>& segments, int lists, int64_t blockLines) {
  TrackBlocks blocks;
  int64_t room = 0;  // lines the last block has room for
  auto open = [&] {
    blocks.starts.push_back(blocks.pieces.size());
    room = blockLines;
  };
  for (size_t k = 0; k < segments.size(); ++k) {
    const MapSegment& segment = segments[k];
    const int64_t lines = (segment.last - segment.first + 1) * int64_t{lists};
    if (lists > 1 && lines <= blockLines) {
      if (lines > room) open();
      blocks.pieces.push_back({k, kAllLists, segment.first, segment.last + 1});
      room -= lines;
      continue;
    }
    for (int list = 0; list < lists; ++list) {
      for (int64_t from = segment.first; from <= segment.last;) {
        if (room == 0) open();
        const int64_t to = std::min<int64_t>(segment.last + 1, from + room);
        blocks.pieces.push_back({k, list, static_cast<int>(from), static_cast<int>(to)});
        room -= to - from;
        from = to;
      }
    }
  }
  blocks.starts.push_back(blocks.pieces.size());
  return blocks;
}

// Writes the track's segments in the form's lists into the sink. False when
// the run's cancel is seen first.
template <class Track>
bool WriteTrack(TextSink& sink, const MapData& data, const Track& track, int64_t blockLines) {
  if (data.segments.empty()) return true;  // the data may then have no track at all
  constexpr int kLists = Track::kLists;
  const TrackBlocks blocks = CutIntoBlocks(data.segments, kLists, blockLines);
  const int count = static_cast<int>(blocks.starts.size()) - 1;
  // The run's pass threads, this one among them.
  const unsigned helpers = count >= 2 ? RunPassThreads() - 1 : 0;
  ListTextPool pool(kLists, helpers + 1);
  const CSortGpsArray& samples = *data.track;
  return MakeBlocksInOrder(
      count, helpers, 2 * (helpers + 1),
      [&](int k, std::string& text) {
        PointTimes times;
        std::vector<std::string> later = pool.Take();
        TextWriter writers[kLists];
        TextWriter* lists[kLists] = {};
        for (size_t p = blocks.starts[k]; p < blocks.starts[k + 1]; ++p) {
          const TrackPiece& piece = blocks.pieces[p];
          const MapSegment& segment = data.segments[piece.segment];
          const bool whole = piece.list == kAllLists;
          // A piece of one list goes straight into the block, and so does
          // the first list of a whole segment; its later lists wait apart.
          for (int l = 0; l < kLists; ++l) {
            lists[l] = nullptr;
            if (!whole && l != piece.list) continue;
            if (whole && l > 0) {
              later[l].clear();
              writers[l].Into(later[l]);
            } else {
              writers[l].Into(text);
            }
            lists[l] = &writers[l];
          }
          const int first = whole ? 0 : piece.list;
          if (piece.from == segment.first) track.Before(text, piece.segment, first);
          for (int i = piece.from; i < piece.to; ++i) track.Point(samples[i], i, segment, times, lists);
          for (int l = 0; l < kLists; ++l)
            if (lists[l]) writers[l].Flush();
          if (!whole) {
            if (piece.to == segment.last + 1) track.After(text, piece.segment, piece.list);
            continue;
          }
          track.After(text, piece.segment, 0);
          for (int l = 1; l < kLists; ++l) {
            track.Before(text, piece.segment, l);
            text += later[l];
            track.After(text, piece.segment, l);
          }
        }
        pool.Give(std::move(later));
      },
      [&](const std::string& text) {
        sink.Append(text);
        return !CancelRequested();
      });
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
    TextWriter line(out);
    line << "<time>";
    line.Utc(texts, *utc) << "</time>\n";
    line.Flush();
  }
}

// A segment as a trkseg, a track point on a line: a month holds a million
// of them.
struct GpxTrack {
  static constexpr int kLists = 1;
  void Before(std::string& out, size_t, int) const { out += "    <trkseg>\n"; }
  void After(std::string& out, size_t, int) const { out += "    </trkseg>\n"; }
  void Point(const CGps& s, int, const MapSegment&, PointTimes& times, TextWriter* const* lists) const {
    const std::optional<GeoPosition> at = MapPosition(s);
    if (!at) return;
    TextWriter& line = *lists[0];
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
  }
};

// Lines to a block of each format's track: about half a megabyte of text.
constexpr int64_t kGpxBlockLines = 2048;    // about 240 bytes a point
constexpr int64_t kKmlBlockLines = 10240;   // about 45 bytes a line
constexpr int64_t kJsonBlockLines = 32768;  // about 15 bytes a value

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
    if (!WriteTrack(sink, data, GpxTrack{}, kGpxBlockLines)) {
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
// coordinates, and its speed and course as the track-point schema's
// extended data: four lists.
struct KmlTrack {
  static constexpr int kLists = 4;
  const MapData& data;

  void Before(std::string& out, size_t segment, int list) const {
    switch (list) {
      case 0: {
        const MapSegment& s = data.segments[segment];
        AppendXmlOpen(out, 3, "Placemark");
        AppendXmlElement(out, 4, "name", "Segment " + std::to_string(segment + 1));
        PointTimes times;
        const std::optional<int64_t> begin = times.Utc((*data.track)[s.firstPoint]);
        const std::optional<int64_t> end = times.Utc((*data.track)[s.lastPoint]);
        if (begin && end) {
          AppendXmlOpen(out, 4, "TimeSpan");
          AppendXmlElement(out, 5, "begin", UtcText(*begin));
          AppendXmlElement(out, 5, "end", UtcText(*end));
          AppendXmlClose(out, 4, "TimeSpan");
        }
        AppendXmlElement(out, 4, "styleUrl", "#track");
        AppendXmlOpen(out, 4, "gx:Track");
        break;
      }
      case 2:
        AppendXmlOpen(out, 5, "ExtendedData");
        AppendXmlOpen(out, 6, "SchemaData", std::string(" schemaUrl=\"#") + kKmlPointSchema + "\"");
        AppendXmlOpen(out, 7, "gx:SimpleArrayData", " name=\"speed\"");
        break;
      case 3:
        AppendXmlOpen(out, 7, "gx:SimpleArrayData", " name=\"course\"");
        break;
    }
  }
  void After(std::string& out, size_t, int list) const {
    if (list < 2) return;
    AppendXmlClose(out, 7, "gx:SimpleArrayData");
    if (list < 3) return;
    AppendXmlClose(out, 6, "SchemaData");
    AppendXmlClose(out, 5, "ExtendedData");
    AppendXmlClose(out, 4, "gx:Track");
    AppendXmlClose(out, 3, "Placemark");
  }
  // A point of the track needs its time: points without one are left out
  // of every list alike.
  void Point(const CGps& s, int, const MapSegment&, PointTimes& times, TextWriter* const* lists) const {
    if (!HasMapPosition(s) || !HasUtcTime(s)) return;
    if (TextWriter* line = lists[0]) {
      *line << "          <when>";
      line->Utc(times.texts, *times.Utc(s)) << "</when>\n";
    }
    if (TextWriter* line = lists[1]) {
      const GeoPosition at = *MapPosition(s);
      *line << "          <gx:coord>";
      line->Fixed(at.longitude, kDegreeDecimals) << " ";
      line->Fixed(at.latitude, kDegreeDecimals) << " 0</gx:coord>\n";
    }
    if (TextWriter* line = lists[2]) {
      *line << "                <gx:value>";
      if (const double v = MetresPerSecond(s); std::isfinite(v)) line->Fixed(v, 2);
      *line << "</gx:value>\n";
    }
    if (TextWriter* line = lists[3]) {
      *line << "                <gx:value>";
      if (const std::optional<double> course = CourseDegrees(s.course)) line->Fixed(*course, 1);
      *line << "</gx:value>\n";
    }
  }
};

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
  if (!WriteTrack(sink, data, KmlTrack{data}, kKmlBlockLines)) {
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

// A segment as a feature: a line (a point when it has one position) with
// the time, speed and course of each position, four lists (the first empty
// for a point). The texts around the arrays are those the JSON writer
// writes.
struct JsonTrack {
  static constexpr int kLists = 4;
  const MapData& data;

  static bool IsLine(const MapSegment& segment) { return segment.firstPoint != segment.lastPoint; }
  void Before(std::string& out, size_t segment, int list) const {
    const MapSegment& s = data.segments[segment];
    switch (list) {
      case 0:
        if (segment > 0) out += ',';
        out += R"({"type":"Feature","geometry":)";
        if (IsLine(s)) {
          out += R"({"type":"LineString","coordinates":[)";
        } else {
          out += R"({"type":"Point","coordinates":)";
          TextWriter line(out);
          Position(line, *MapPosition((*data.track)[s.firstPoint]));
          line.Flush();
        }
        break;
      case 1:
        out += IsLine(s) ? "]}" : "}";
        out += R"(,"properties":{"kind":"track","segment":)" + std::to_string(segment + 1) + R"(,"times":[)";
        break;
      case 2:
        out += R"(],"speeds_kmh":[)";
        break;
      case 3:
        out += R"(],"courses":[)";
        break;
    }
  }
  void After(std::string& out, size_t, int list) const {
    if (list == 3) out += "]}}";
  }
  static void Position(TextWriter& line, const GeoPosition& at) {
    line << "[";
    line.JsonNumber(at.longitude, kDegreeDecimals) << ",";
    line.JsonNumber(at.latitude, kDegreeDecimals) << "]";
  }
  // Values after the segment's first position begin with a comma.
  void Point(const CGps& s, int i, const MapSegment& segment, PointTimes& times, TextWriter* const* lists) const {
    if (!HasMapPosition(s)) return;
    const bool comma = i != segment.firstPoint;
    if (TextWriter* line = lists[0]; line && IsLine(segment)) {
      if (comma) *line << ",";
      Position(*line, *MapPosition(s));
    }
    if (TextWriter* line = lists[1]) {
      if (comma) *line << ",";
      if (const std::optional<int64_t> utc = times.Utc(s)) {
        *line << "\"";
        line->Utc(times.texts, *utc) << "\"";
      } else {
        *line << "null";
      }
    }
    if (TextWriter* line = lists[2]) {
      if (comma) *line << ",";
      line->JsonNumber(s.speed, 2);
    }
    if (TextWriter* line = lists[3]) {
      if (comma) *line << ",";
      line->JsonNumber(s.course, 1);
    }
  }
};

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
    if (!WriteTrack(sink, data, JsonTrack{data}, kJsonBlockLines)) {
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
