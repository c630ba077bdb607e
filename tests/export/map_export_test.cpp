// The map exports of a hand-made route, one fault of the exports on each
// small change of it: an event whose fix is not valid keeps its time, a
// fill-up carries the time it was recorded at, and a damaged position is
// never written as coordinates. Times are UTC: the route starts at 08:00 of
// the camera's clock (UTC + 9 hours), 2026-12-13T23:00:00Z.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "export/map_export.h"
#include "fuel/oil_info.h"
#include "tests/support/route_track.h"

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

}  // namespace
