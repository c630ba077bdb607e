// The map exports of a hand-made route, one fault of the exports on each
// small change of it: an event whose fix is not valid keeps its time, a
// fill-up carries the time it was recorded at, and a damaged position is
// never written as coordinates. Times are UTC: the route starts at 08:00 of
// the camera's clock (UTC + 9 hours), 2026-12-13T23:00:00Z.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "base/number_text.h"
#include "export/map_export.h"
#include "fuel/oil_info.h"
#include "tests/support/metric_settings.h"
#include "tests/support/route_track.h"

using namespace quorvan;

namespace {

using quorvan::MapFormat;
using ::testing::HasSubstr;
using ::testing::Not;

const int64_t kStart = LocalTimeFromFields(2026, 12, 14, 8, 0, 0);
constexpr int kBraking = 440;  // the route's sudden braking: 2026-12-14T00:07:20Z (the camera off an hour before 300)
constexpr int kFillUpSample = 300;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class MapExportTest : public ::testing::Test {
 protected:
  std::string Text(MapFormat format, quorvan::MapWritten* written = nullptr) {
    route_.Refresh();
    route_.in.oilInfos = &oilInfos_;
    route_.in.oilGps = &oilGps_;
    route_.events = quorvan::BuildTrackEvents(route_.in);
    const quorvan::MapData data = quorvan::BuildMapData(route_.in, route_.events, {"0000", "from", "to", {}});
    quorvan::StringSink sink;
    const quorvan::MapWritten w = quorvan::WriteMap(data, format, sink);
    if (written) *written = w;
    return sink.Take();
  }
  route_track::MarkedRoute route_{kStart};
  std::vector<COilInfo> oilInfos_;
  std::vector<COilGps> oilGps_;
};

TEST_F(MapExportTest, AnEventWithoutAValidFixKeepsItsTime) {
  route_.track[kBraking].valid = 0;  // status "V": the receiver had no fix
  quorvan::MapWritten gpx;
  const std::string gpxText = Text(MapFormat::Gpx, &gpx);
  EXPECT_EQ(gpx.eventsLeftOut, 1) << "a waypoint needs a position: the braking is left out and counted";
  EXPECT_THAT(gpxText, Not(HasSubstr("<type>sudden-braking</type>")));
  EXPECT_THAT(Text(MapFormat::GeoJson),
              HasSubstr(R"({"type":"Feature","geometry":null,"properties":{"kind":"sudden-braking",)"
                        R"("title":"Sudden braking","time":"2026-12-14T00:07:20Z",)"));
  const std::string kml = Text(MapFormat::Kml);
  const size_t braking = kml.find("<name>Sudden braking</name>");
  ASSERT_NE(braking, std::string::npos);
  const std::string placemark = kml.substr(braking, kml.find("</Placemark>", braking) - braking);
  EXPECT_THAT(placemark, HasSubstr("<when>2026-12-14T00:07:20Z</when>"));
  EXPECT_THAT(placemark, Not(HasSubstr("<Point>")));
}

TEST_F(MapExportTest, AFillUpCarriesItsRecordedDateAndTime) {
  COilInfo fill;
  fill.fillDate = "2026-12-14";
  fill.fillTime = "08:59:30";  // linked to the first sample after it, when the camera came on at 09:05
  fill.quantity = 40;
  oilInfos_ = {fill};
  oilGps_ = {{0, kFillUpSample}};
  const struct {
    MapFormat format;
    const char* recorded;
  } cases[] = {
      {MapFormat::Gpx, "<time>2026-12-13T23:59:30Z</time>\n    <name>Fill-up</name>"},
      {MapFormat::Kml, "<when>2026-12-13T23:59:30Z</when>"},
      {MapFormat::GeoJson, R"("kind":"fill-up","title":"Fill-up","time":"2026-12-13T23:59:30Z")"},
  };
  for (const auto& c : cases) EXPECT_THAT(Text(c.format), HasSubstr(c.recorded));
}

// A damaged sentence can hold any number as a position (here 99.98 N and
// 999.98 W): such a sample is no point of the track, and an event on it has
// no place.
TEST_F(MapExportTest, PositionsBeyondTheEarthAreNeverCoordinates) {
  const std::pair<MapFormat, const char*> formats[] = {
      {MapFormat::Gpx, "<trkpt "}, {MapFormat::Kml, "<gx:coord>"}, {MapFormat::GeoJson, "],["}};
  std::vector<size_t> points;
  for (const auto& [format, point] : formats) points.push_back(Count(Text(format), point));
  route_.track[kBraking - 1].latitude = 9958.8f;
  route_.track[kBraking].longitude = -99958.8f;
  for (size_t k = 0; k < std::size(formats); ++k) {
    const auto& [format, point] = formats[k];
    SCOPED_TRACE(point);
    quorvan::MapWritten written;
    const std::string text = Text(format, &written);
    EXPECT_EQ(Count(text, point), points[k] - 2);
    for (const char* damaged : {"99.980000", "-999.980000"}) EXPECT_THAT(text, Not(HasSubstr(damaged)));
    if (format == MapFormat::Gpx) {
      EXPECT_EQ(written.eventsLeftOut, 1) << "the braking has no place";
    }
  }
}

// The texts between each open and the close after it, in order.
std::vector<std::string> Between(const std::string& text, const std::string& open, const std::string& close) {
  std::vector<std::string> found;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    at += open.size();
    const size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    found.push_back(text.substr(at, end - at));
    at = end + close.size();
  }
  return found;
}

std::vector<std::string> CommaList(const std::string& values) {
  std::vector<std::string> list;
  for (size_t at = 0; at <= values.size();) {
    const size_t comma = std::min(values.find(',', at), values.size());
    list.push_back(values.substr(at, comma - at));
    at = comma + 1;
  }
  return list;
}

// Sessions longer than a block of the file (each list cut into blocks of its
// own) among runs of short ones (many to a block), a session of one point:
// every list of every segment holds each of its points once, in order.
TEST(MapTrackBlocks, EveryListHoldsEachPointOnceInOrder) {
  std::vector<int> sessions = {30000};
  sessions.insert(sessions.end(), 100, 3);
  sessions.insert(sessions.end(), {3000, 1, 5000});
  const int64_t startUtc = 1797202800;  // 2026-12-13T23:00:00Z
  CSortGpsArray track;
  std::vector<std::vector<std::string>> times, courses;  // of each segment's points
  for (const int length : sessions) {
    times.emplace_back();
    courses.emplace_back();
    for (int k = 0; k < length; ++k) {
      const int n = track.GetSize();
      const std::time_t utc = startUtc + n;
      std::tm f{};
      gmtime_r(&utc, &f);
      CGps g;
      g.year = static_cast<int8_t>(f.tm_year % 100);
      g.month = static_cast<int8_t>(f.tm_mon + 1);
      g.day = static_cast<int8_t>(f.tm_mday);
      g.hour = static_cast<int8_t>(f.tm_hour + 9);  // the camera's clock, not normalised
      g.minute = static_cast<int8_t>(f.tm_min);
      g.second = static_cast<int8_t>(f.tm_sec);
      g.time = LocalTimeFromFields(1900 + f.tm_year, g.month, g.day, g.hour, g.minute, g.second);
      g.powerOn = k == 0 ? 1 : 0;
      g.valid = length > 1 && n % 997 == 5 ? 0 : 1;  // now and then no fix
      g.latitude = route_track::Nmea(35.6 + n * 1e-6);
      g.longitude = route_track::Nmea(139.7 + n * 1e-6);
      g.speed = static_cast<float>(n % 90);
      g.course = static_cast<float>(n % 3600) / 10;
      track.Add(g);
      if (!g.valid) continue;
      times.back().push_back(quorvan::UtcText(utc));
      courses.back().push_back(quorvan::FixedText(g.course, 1));
    }
  }
  const AnalysisSettings settings = MetricSettings();
  const quorvan::EventInputs in{&track, &settings, {}, nullptr, nullptr};
  const quorvan::MapData data = quorvan::BuildMapData(in, {}, {"0000", "from", "to", {}});
  ASSERT_EQ(data.segments.size(), sessions.size());

  const std::string gpx = quorvan::MapText(data, MapFormat::Gpx);
  const std::vector<std::string> trksegs = Between(gpx, "<trkseg>", "</trkseg>");
  ASSERT_EQ(trksegs.size(), sessions.size());
  const std::string kml = quorvan::MapText(data, MapFormat::Kml);
  const std::vector<std::string> placemarks = Between(kml, "<gx:Track>", "</gx:Track>");
  ASSERT_EQ(placemarks.size(), sessions.size());
  const std::string json = quorvan::MapText(data, MapFormat::GeoJson);
  for (size_t k = 0; k < sessions.size(); ++k) {
    SCOPED_TRACE("segment " + std::to_string(k + 1));
    EXPECT_EQ(Between(trksegs[k], "<time>", "</time>"), times[k]);
    EXPECT_EQ(Between(trksegs[k], "<gpxtpx:course>", "</gpxtpx:course>"), courses[k]);

    const std::string& placemark = placemarks[k];
    EXPECT_EQ(Between(placemark, "<when>", "</when>"), times[k]);
    EXPECT_EQ(Count(placemark, "<gx:coord>"), times[k].size());
    const std::vector<std::string> arrays = Between(placemark, "<gx:SimpleArrayData", "</gx:SimpleArrayData>");
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(Count(arrays[0], "<gx:value>"), times[k].size()) << "speeds";
    EXPECT_EQ(Between(arrays[1], "<gx:value>", "</gx:value>"), courses[k]);

    const std::string feature = R"("segment":)" + std::to_string(k + 1) + R"(,"times":[)";
    const size_t at = json.find(feature);
    ASSERT_NE(at, std::string::npos);
    const std::string properties = json.substr(at, json.find("]}}", at) - at);
    std::vector<std::string> quoted;
    for (const std::string& t : times[k]) quoted.push_back('"' + t + '"');
    EXPECT_EQ(CommaList(Between(properties, R"("times":[)", "]").at(0)), quoted);
    EXPECT_EQ(CommaList(Between(properties, R"("speeds_kmh":[)", "]").at(0)).size(), times[k].size());
    EXPECT_EQ(CommaList(properties.substr(properties.find(R"("courses":[)") + 11)), courses[k]);
    const size_t geometryAt = json.rfind(R"("geometry":)", at);
    const std::string geometry = json.substr(geometryAt, at - geometryAt);
    EXPECT_EQ(Count(geometry, "["), sessions[k] == 1 ? 1 : times[k].size() + 1) << geometry.substr(0, 80);
  }
}

}  // namespace
