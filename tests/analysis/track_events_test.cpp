// The event list and the trip details of one hand-made drive whose events are
// known: two short stops (idle time) and a long one, an over-speed stretch, a
// sudden acceleration and a sudden braking, and fill-ups along the way.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "analysis/mark_events.h"
#include "analysis/track_events.h"
#include "analysis/trip_details.h"
#include "tests/analysis/analysis_fixture.h"

using namespace quorvan;

namespace {

using namespace analysis_test;
using quorvan::EventKind;

// Speeds of one drive, one sample a second: cruising at 8 km/h (moving, but
// too slow for a sudden change at any start or stop), stops of 20, 30 and 200
// seconds, a ramp to 90 km/h for 15 s, a gain of 12 km/h at 329 and a loss of
// 20 km/h at 346.
std::vector<float> DriveSpeeds() {
  std::vector<float> v;
  auto add = [&](int count, float speed) { v.insert(v.end(), static_cast<size_t>(count), speed); };
  add(10, 8);
  add(20, 0);  // 10..29, short
  add(10, 8);
  add(30, 0);  // 40..69, short
  add(10, 8);
  add(200, 0);  // 80..279, at least the parking time
  add(10, 8);
  for (float s : {17, 26, 35, 44, 53, 62, 71, 79}) add(1, s);
  add(1, 88);
  add(14, 90);  // 298..312 over the limit
  for (float s : {76, 62, 48, 34, 20, 8}) add(1, s);
  add(10, 8);
  add(11, 20);  // 329: +12
  add(6, 29);
  add(11, 9);  // 346: -20, the last sample is 356
  return v;
}

CSortGpsArray DriveTrack() {
  CSortGpsArray track;
  const std::vector<float> speeds = DriveSpeeds();
  for (size_t i = 0; i < speeds.size(); ++i) {
    CGps g;
    g.time = At(static_cast<int64_t>(i));
    g.speed = speeds[i];
    g.distance = speeds[i] > 5 ? 100.0f : 0.0f;
    g.powerOn = i == 0;
    track.Add(g);
  }
  return track;
}

class TrackEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MarkEvents(track_, settings_, At(0), At(100000), 1, range_);
    in_.track = &track_;
    in_.settings = &settings_;
    in_.range = range_;
  }
  CSortGpsArray track_ = DriveTrack();
  AnalysisSettings settings_ = MetricSettings();
  RangeIndices range_;
  quorvan::EventInputs in_;
};

TEST_F(TrackEventsTest, EveryEventOfTheDriveInOrderWithItsFigures) {
  ASSERT_EQ(track_.GetSize(), 357);
  struct Expected {
    EventKind kind;
    int sample;
    int64_t duration;
    float change, top;
  };
  const Expected expected[] = {
      {EventKind::DriveStart, 0, 0, 0, 0},         {EventKind::Stop, 80, 199, 0, 0},
      {EventKind::OverSpeedStart, 298, 14, 0, 90}, {EventKind::OverSpeedEnd, 312, 14, 0, 90},
      {EventKind::Acceleration, 329, 0, 12, 0},    {EventKind::Braking, 346, 0, 20, 0},
      {EventKind::DriveEnd, 356, 0, 0, 0},
  };
  const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in_);
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t k = 0; k < events.size(); ++k) {
    SCOPED_TRACE(quorvan::EventKindName(expected[k].kind));
    EXPECT_EQ(events[k].kind, expected[k].kind);
    EXPECT_EQ(events[k].sample, expected[k].sample);
    EXPECT_EQ(events[k].durationSeconds, expected[k].duration);
    EXPECT_FLOAT_EQ(events[k].speedChange, expected[k].change);
    EXPECT_FLOAT_EQ(events[k].topSpeed, expected[k].top);
  }
  EXPECT_EQ(events[1].lastSample, 279);
  EXPECT_EQ(quorvan::EventDescription(events[1], settings_), "Stop, 0:03:19");
  EXPECT_EQ(quorvan::EventDescription(events[5], settings_), "Sudden braking, 20.00 Km/h per s");
}

TEST_F(TrackEventsTest, ARangeThatEndsInsideTheDriveEndsItsEventsThere) {
  CSortGpsArray track = DriveTrack();
  RangeIndices range;
  MarkEvents(track, settings_, At(0), At(300), 1, range);
  quorvan::EventInputs in = in_;
  in.track = &track;
  in.range = range;
  const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::DriveEnd);
  EXPECT_EQ(events.back().sample, 300);
  for (const quorvan::TrackEvent& e : events) EXPECT_LE(e.sample, 300);
}

TEST_F(TrackEventsTest, TripIdleTimeIsTheStopsShorterThanTheParkingTime) {
  const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in_);
  const std::vector<quorvan::TripDetail> trips = quorvan::BuildTripDetails(in_, events);
  ASSERT_EQ(trips.size(), 1u);
  const quorvan::TripDetail& t = trips[0];
  EXPECT_EQ(t.idleSeconds, 20 + 30);
  EXPECT_EQ(t.stops, 1);
  EXPECT_EQ(t.durationSeconds, 356);
  EXPECT_EQ(t.accelerations, 1);
  EXPECT_EQ(t.brakings, 1);
  EXPECT_EQ(t.overSpeeds, 1);
  EXPECT_FLOAT_EQ(t.topSpeed, 90);
  // 106 moving samples before the last, 100 m each.
  EXPECT_FLOAT_EQ(t.distance, 10600);
  EXPECT_NEAR(t.meanSpeed, 10.6 / (356 / 3600.0), 1e-4);
  EXPECT_FALSE(t.fuelUsed.has_value()) << "no fill-up, no economy";
}

TEST_F(TrackEventsTest, FuelUsedIsKnownOnlyWhereEveryMovingSampleHasAnEconomy) {
  std::vector<COilInfo> records(3);
  records[1].quantity = 30;
  records[1].rate = 10;  // Km/L over samples 0..199
  records[2].quantity = 40;
  records[2].rate = 20;  // over samples 200..355
  struct Case {
    const char* name;
    std::vector<COilGps> links;
    std::optional<double> fuel;
    int fillUps;
  };
  const Case cases[] = {
      {"the whole drive between fill-ups", {{0, 0}, {1, 200}, {2, 356}}, 3.0 / 10 + 7.6 / 20, 3},
      {"moving before the first fill-up", {{0, 100}, {1, 200}, {2, 356}}, std::nullopt, 3},
      {"moving after the last fill-up", {{0, 0}, {1, 200}}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quorvan::EventInputs in = in_;
    in.oilInfos = &records;
    in.oilGps = &c.links;
    const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in);
    const std::vector<quorvan::TripDetail> trips = quorvan::BuildTripDetails(in, events);
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0].fillUps, c.fillUps);
    ASSERT_EQ(trips[0].fuelUsed.has_value(), c.fuel.has_value());
    if (c.fuel) {
      EXPECT_NEAR(*trips[0].fuelUsed, *c.fuel, 1e-6);
    }
    // The first linked fill-up has nothing before it to measure an economy from.
    int fillUp = 0;
    for (const quorvan::TrackEvent& e : events) {
      if (e.kind != EventKind::FillUp) continue;
      EXPECT_EQ(e.economy.has_value(), fillUp > 0);
      ++fillUp;
    }
  }
}

// One line about each kind of event: in English as the exports write it, and
// in a skin's own words and order.
TEST(EventTextTest, EachKindInEnglishAndInASkinsWords) {
  const AnalysisSettings settings = MetricSettings();
  auto event = [](EventKind kind) {
    quorvan::TrackEvent e;
    e.kind = kind;
    return e;
  };
  quorvan::TrackEvent stop = event(EventKind::Stop);
  stop.durationSeconds = 199;
  quorvan::TrackEvent braking = event(EventKind::Braking);
  braking.speedChange = 20;
  quorvan::TrackEvent over = event(EventKind::OverSpeedStart);
  over.topSpeed = 87.81f;
  over.durationSeconds = 43;
  quorvan::TrackEvent first = event(EventKind::FillUp);
  first.quantity = 40;
  quorvan::TrackEvent later = first;
  later.economy = 12.5f;
  const quorvan::TrackEvent start = event(EventKind::DriveStart);

  TempDir dir;
  const std::string path = dir.File("skin.ini");
  std::ofstream(path) << "[UI_MESSAGE]\n"
                         "EventStop=駐停車\nEventBraking=急減速\nEventOverSpeedStart=速度超過の開始\n"
                         "EventFillUp=給油\nEventDriveStart=運行開始\n"
                         "EventStopText=%1：%2\nEventChangeText=%1：1 秒間に %2 %3\n"
                         "EventOverSpeedText=%1：最高速度 %2 %3、%4\nEventFillUpText=%1：%2 L\n"
                         "EventFillUpEconomyText=%1：%2 L、燃費 %3 %4/L\n";
  CSkinManager skin;
  skin.SetSkinFile(path);
  skin.LoadSkin();
  struct Case {
    const quorvan::TrackEvent& event;
    std::string english, own;
  };
  for (const Case& c : {
           Case{stop, "Stop, 0:03:19", "駐停車：0:03:19"},
           Case{braking, "Sudden braking, 20.00 Km/h per s", "急減速：1 秒間に 20.00 Km/h"},
           Case{over, "Over-speed start, top speed 87.81 Km/h, 0:00:43",
                "速度超過の開始：最高速度 87.81 Km/h、0:00:43"},
           Case{first, "Fill-up, 40.00 L", "給油：40.00 L"},
           Case{later, "Fill-up, 40.00 L, 12.50 Km/L", "給油：40.00 L、燃費 12.50 Km/L"},
           Case{start, "Drive start", "運行開始"},
       }) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(quorvan::EventDescription(c.event, settings), c.english);
    EXPECT_EQ(quorvan::EventDescription(c.event, settings, skin), c.own);
  }
  // Kinds the skin leaves out keep their English titles.
  EXPECT_EQ(quorvan::EventTitle(EventKind::Acceleration, skin), "Sudden acceleration");
  EXPECT_STREQ(quorvan::EventKindTitle(EventKind::Braking), "Sudden braking");
}

}  // namespace
