// The map's route: the thinned line keeps every point that must stay and
// stays within its tolerance of the real track; the route is split where the
// camera was off and coloured by the thresholds; every event has its marker.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "analysis/route_model.h"
#include "analysis/track_simplify.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/support/route_track.h"

using namespace quorvan;

namespace {

using namespace analysis_test;
using quorvan::EventKind;
using quorvan::PlanePoint;
using quorvan::SpeedClass;

// Projects p onto the line through a and b, then clamps the position to 0..1, so a point past an
// end is measured to that end. With a (0,0) and b (10,0), p (5,3) gives t 0.5 and 3 m; p (13,4)
// gives t 1.3, clamped to 1, and 5 m. Two equal ends would divide by zero, so t is 0 and the
// distance is to a.
double SegmentDistance(const PlanePoint& p, const PlanePoint& a, const PlanePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The farthest any point lies from the whole thinned line, found the slow way.
double FarthestFromLine(const std::vector<PlanePoint>& points, const std::vector<int>& kept) {
  double worst = 0;
  for (const PlanePoint& p : points) {
    // A single kept point forms no segment, so the distance to that point stands in; otherwise
    // 1e300 is a start value that any real segment undercuts. An empty kept list leaves it at
    // 1e300, which fails any tolerance.
    double nearest = kept.size() == 1 ? std::hypot(p.x - points[kept[0]].x, p.y - points[kept[0]].y) : 1e300;
    // Tries every segment, not just the one spanning the point's index, so the cost is points
    // times segments.
    for (size_t k = 0; k + 1 < kept.size(); ++k)
      nearest = std::min(nearest, SegmentDistance(p, points[kept[k]], points[kept[k + 1]]));
    worst = std::max(worst, nearest);
  }
  return worst;
}

struct LineCase {
  const char* name;
  int count;
  double wobble;  // metres of noise across the road
  // The tolerance asked for; the result may report a wider one when the budget demands it.
  double tolerance;
  // Upper limit on the kept points, forced ones and both ends included.
  int budget;
};

class SimplifyTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SimplifyTest, KeepsWhatMustStayAndStaysWithinTheTolerance) {
  const LineCase c = GetParam();
  // The fixed seed repeats the same noise on every run with a given standard library.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, c.wobble);
  std::vector<PlanePoint> points;
  std::vector<bool> keep(static_cast<size_t>(c.count), false);
  for (int i = 0; i < c.count; ++i) {
    const double along = i * 8.0;  // 8 m a second along a winding road
    // A sine of 300 m amplitude that repeats about every 5.65 km, or some 707 points; noise is
    // drawn separately for x and y.
    points.push_back({along + noise(random), 300 * std::sin(along / 900) + noise(random)});
    // Flags 13, 110, 207 and so on: 31 of 3000 points, 413 of 40000. That is well under each
    // budget, so the flags and the budget can both be met. Neither end is ever flagged, so the end
    // checks below show that ends stay without being asked for.
    if (i % 97 == 13) keep[static_cast<size_t>(i)] = true;
  }
  const quorvan::SimplifiedLine line = quorvan::SimplifyWithinBudget(points, keep, c.tolerance, c.budget);
  // Fatal, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(line.kept.empty());
  EXPECT_EQ(line.kept.front(), 0);
  EXPECT_EQ(line.kept.back(), c.count - 1);
  const std::set<int> kept(line.kept.begin(), line.kept.end());
  for (int i = 0; i < c.count; ++i)
    if (keep[static_cast<size_t>(i)]) {
      EXPECT_TRUE(kept.count(i)) << "point " << i;
    }
  EXPECT_LE(static_cast<int>(line.kept.size()), c.budget);
  // The tolerance may only widen, and the distance checks below use the reported value, not the
  // requested one.
  EXPECT_GE(line.toleranceMetres, c.tolerance);
  EXPECT_LE(FarthestFromLine(points, line.kept), line.toleranceMetres + 1e-9);
  EXPECT_LE(quorvan::SimplificationError(points, line.kept), line.toleranceMetres + 1e-9);
  // This limit bites only in the 3000-point case, where it is 750 and the budget equals the point
  // count; the other budgets are already below a quarter.
  EXPECT_LT(line.kept.size(), points.size() / 4) << "the line was hardly thinned";
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, SimplifyTest,
                         ::testing::Values(LineCase{"smooth_within_budget", 3000, 0.5, 5, 3000},
                                           LineCase{"noisy_budget_forces_a_wider_tolerance", 20000, 6, 2, 1500},
                                           LineCase{"a_long_day", 40000, 1.5, 5, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimplifyPolyline, AStraightRoadKeepsItsEndsAndThePointsThatMustStay) {
  std::vector<PlanePoint> points;
  for (int i = 0; i < 100; ++i) points.push_back({i * 10.0, 0});
  std::vector<bool> keep(100, false);
  // Point 40 lies exactly on the line, so only its flag can keep it.
  keep[40] = true;
  EXPECT_EQ(quorvan::SimplifyPolyline(points, keep, 1), (std::vector<int>{0, 40, 99}));
  // The keep list may be shorter than the points; here it is empty.
  EXPECT_EQ(quorvan::SimplifyPolyline({{0, 0}}, {}, 1), (std::vector<int>{0}));
  EXPECT_TRUE(quorvan::SimplifyPolyline({}, {}, 1).empty());
}

class RouteModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The index comes from pointer subtraction, so Samples() must walk the same contiguous storage
    // as track_[0]. Only samples with flags get an address, such as "Place 440".
    for (CGps& s : track_.Samples())
      if (s.flags) s.SetAddress("Place " + std::to_string(&s - &track_[0]));
  }
  // Must stay the first member: the references below bind to its parts, and members are
  // initialised in declaration order.
  route_track::MarkedRoute route_{At(0)};
  CSortGpsArray& track_ = route_.track;
  const AnalysisSettings& settings_ = route_.settings;
  const quorvan::EventInputs& in_ = route_.in;
  const std::vector<quorvan::TrackEvent>& events_ = route_.events;
};

TEST_F(RouteModelTest, PiecesBreakAtTheGapAndFollowTheThresholds) {
  const quorvan::RouteModel model = quorvan::BuildRouteModel(in_, events_, DateTimeStyle{});
  EXPECT_EQ(model.recordings, 2);
  EXPECT_EQ(model.samplesDrawn, track_.GetSize());
  EXPECT_LT(model.pointsKept, model.samplesDrawn);
  // Drive 1: moving, stopped, moving; drive 2: moving, over speed, moving, stopped.
  std::vector<std::pair<int, SpeedClass>> shape;
  for (const quorvan::RoutePiece& p : model.pieces) shape.emplace_back(p.recording, p.speedClass);
  const std::vector<std::pair<int, SpeedClass>> expected = {
      {0, SpeedClass::Normal},    {0, SpeedClass::Stopped}, {0, SpeedClass::Normal}, {1, SpeedClass::Normal},
      {1, SpeedClass::OverSpeed}, {1, SpeedClass::Normal},  {1, SpeedClass::Stopped}};
  EXPECT_EQ(shape, expected);
  for (size_t k = 0; k < model.pieces.size(); ++k) {
    const quorvan::RoutePiece& p = model.pieces[k];
    ASSERT_GE(p.points.size(), 2u);
    // Each point but the last lies in its piece's class, and pieces of one
    // recording join end to start.
    for (size_t j = 0; j + 1 < p.points.size(); ++j)
      EXPECT_EQ(quorvan::ClassOfSpeed(track_[p.points[j].sample].speed, settings_), p.speedClass);
    // The shared sample belongs to the later piece's class, which is why the class check above
    // leaves out each piece's last point.
    if (k > 0 && model.pieces[k - 1].recording == p.recording) {
      EXPECT_EQ(model.pieces[k - 1].points.back().sample, p.points.front().sample);
    }
  }
  // Across the recording change no sample is shared, so the line is not drawn over the camera's
  // off time.
  EXPECT_EQ(model.pieces[2].points.back().sample, 299);
  EXPECT_EQ(model.pieces[3].points.front().sample, 300);
}

TEST_F(RouteModelTest, EveryEventHasAMarkerOnTheLine) {
  const quorvan::RouteModel model = quorvan::BuildRouteModel(in_, events_, DateTimeStyle{0, "-", ":"});
  std::set<int> linePoints;
  for (const quorvan::RoutePiece& p : model.pieces)
    for (const quorvan::RoutePoint& q : p.points) linePoints.insert(q.sample);
  for (const quorvan::TrackEvent& e : events_) EXPECT_TRUE(linePoints.count(e.sample)) << e.sample;

  // A multiset ignores the order of markers but counts repeats, so both drives need their own
  // start and end. The end of the over-speed stretch is an event without a marker of its own.
  std::multiset<EventKind> kinds;
  for (const quorvan::RouteMarker& m : model.markers) kinds.insert(m.kind);
  const std::multiset<EventKind> expected = {EventKind::DriveStart, EventKind::DriveEnd,      EventKind::DriveStart,
                                             EventKind::DriveEnd,   EventKind::Stop,          EventKind::Acceleration,
                                             EventKind::Braking,    EventKind::OverSpeedStart};
  EXPECT_EQ(kinds, expected);
  const auto braking = std::find_if(model.markers.begin(), model.markers.end(),
                                    [](const auto& m) { return m.kind == EventKind::Braking; });
  ASSERT_NE(braking, model.markers.end());
  EXPECT_EQ(braking->at.sample, 440);
  EXPECT_EQ(braking->title, "Sudden braking");
  EXPECT_EQ(braking->description, "Sudden braking, 20.00 Km/h per s");
  EXPECT_EQ(braking->address, "Place 440");
  EXPECT_EQ(braking->when, "26-12-14 11:07:20");
  // A stop's marker stands where the parking table names it: where it ended.
  const auto stop =
      std::find_if(model.markers.begin(), model.markers.end(), [](const auto& m) { return m.kind == EventKind::Stop; });
  const auto stopEvent =
      std::find_if(events_.begin(), events_.end(), [](const auto& e) { return e.kind == EventKind::Stop; });
  ASSERT_NE(stop, model.markers.end());
  EXPECT_EQ(stop->at.sample, stopEvent->lastSample);
  EXPECT_TRUE(linePoints.count(stopEvent->lastSample));
  EXPECT_NEAR(braking->at.latitude, NmeaToDegrees(track_[440].latitude / 100.0f), 1e-9);
}

TEST_F(RouteModelTest, SamplesWithoutAPositionAreLeftOut) {
  for (int i = 100; i < 110; ++i) track_[i].valid = 0;
  // The events were built before this change, so the first DriveStart still names sample 0, which
  // now has no position.
  track_[0].valid = 0;  // the first drive's start
  const quorvan::RouteModel model = quorvan::BuildRouteModel(in_, events_, DateTimeStyle{});
  // Ten samples, 100 to 109, plus sample 0 make the 11.
  EXPECT_EQ(model.samplesDrawn, track_.GetSize() - 11);
  for (const quorvan::RoutePiece& p : model.pieces)
    for (const quorvan::RoutePoint& q : p.points) EXPECT_TRUE(q.sample < 100 || q.sample >= 110) << q.sample;
  // The DriveStart marker is dropped with its position, which leaves the stop as the first marker.
  EXPECT_EQ(model.markers.front().kind, EventKind::Stop);
  EXPECT_TRUE(quorvan::BuildRouteModel(quorvan::EventInputs{}, {}, DateTimeStyle{}).pieces.empty());
}

}  // namespace
