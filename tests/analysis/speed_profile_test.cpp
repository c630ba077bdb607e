// The speed chart's data: the drives of the event list, a drive's speeds and
// one-second changes, the thresholds, and a whole range with the camera's
// off time cut short.
#include <gtest/gtest.h>

#include "analysis/speed_profile.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/support/route_track.h"

using namespace quorvan;

namespace {

using namespace analysis_test;
using quorvan::EventKind;

class SpeedProfileTest : public ::testing::Test {
 protected:
  route_track::MarkedRoute route_{At(0)};
  CSortGpsArray& track_ = route_.track;
  const quorvan::EventInputs& in_ = route_.in;
  const std::vector<quorvan::TrackEvent>& events_ = route_.events;
  // Built from route_, so it must be declared after it.
  std::vector<quorvan::DriveSpan> drives_ = quorvan::DriveSpans(route_.events);
};

TEST_F(SpeedProfileTest, DrivesAndTheDriveOfASample) {
  ASSERT_EQ(drives_.size(), 2u);
  EXPECT_EQ(drives_[0].first, 0);
  EXPECT_EQ(drives_[0].last, 299);
  EXPECT_EQ(drives_[1].first, 300);
  EXPECT_EQ(drives_[1].last, 519);
  // Both ends of a drive belong to it: 299 is still drive 0 and 300 already drive 1. Samples
  // outside every drive give -1.
  const std::pair<int, int> cases[] = {{-1, -1}, {0, 0}, {150, 0}, {299, 0}, {300, 1}, {519, 1}, {520, -1}};
  for (const auto& [sample, drive] : cases) EXPECT_EQ(quorvan::DriveOfSample(drives_, sample), drive) << sample;
  EXPECT_EQ(quorvan::DriveOfSample({}, 3), -1);
}

TEST_F(SpeedProfileTest, ADriveHasItsSpeedsChangesThresholdsAndEvents) {
  const quorvan::SpeedProfile p = quorvan::BuildSpeedProfile(in_, events_, 300, 519);
  ASSERT_EQ(p.points.size(), 220u);
  EXPECT_EQ(p.firstSample, 300);
  EXPECT_EQ(p.lastSample, 519);
  EXPECT_FLOAT_EQ(p.overSpeed, 80);
  EXPECT_FLOAT_EQ(p.parkingSpeed, 5);
  EXPECT_FLOAT_EQ(p.accelSpeed, 10);
  EXPECT_FLOAT_EQ(p.brakeSpeed, 15);
  EXPECT_FLOAT_EQ(p.topSpeed, 90);
  // A magnitude: the loss of 20 outweighs the gain of 12.
  EXPECT_FLOAT_EQ(p.largestChange, 20);
  EXPECT_TRUE(p.gaps.empty());
  // 220 samples a second apart span 219 seconds.
  EXPECT_DOUBLE_EQ(p.axisLength, 219);
  EXPECT_FALSE(p.points.front().change);  // nothing before the drive's first sample
  // Points count from the range's first sample, so 40 is sample 340 and 140 is sample 440.
  EXPECT_FLOAT_EQ(*p.points[40].change, 12);
  EXPECT_FLOAT_EQ(*p.points[140].change, -20);
  std::vector<EventKind> kinds;
  for (const quorvan::TrackEvent& e : p.events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::DriveStart, EventKind::Acceleration, EventKind::OverSpeedStart,
                                           EventKind::OverSpeedEnd, EventKind::Braking, EventKind::DriveEnd}));
  // Positions are on the axis, and those beyond either end settle on the first or last point.
  EXPECT_EQ(quorvan::NearestProfilePoint(p, 40.4), 40);
  EXPECT_EQ(quorvan::NearestProfilePoint(p, -5), 0);
  EXPECT_EQ(quorvan::NearestProfilePoint(p, 1e6), 219);
}

TEST_F(SpeedProfileTest, TheWholeRangeCutsTheCameraOffTimeShort) {
  track_[200].time += 2;  // two samples three seconds apart: no change is judged there
  // Moving all later samples by the same 2 seconds keeps their steps at one second, so only the
  // step from 199 to 200 becomes three.
  for (int i = 201; i < track_.GetSize(); ++i) track_[i].time += 2;
  // A last sample far past the track's end is cut back to the end.
  const quorvan::SpeedProfile p = quorvan::BuildSpeedProfile(in_, events_, 0, 1 << 30);
  ASSERT_EQ(p.points.size(), 520u);
  ASSERT_EQ(p.gaps.size(), 1u);
  // Drive 1 has 299 steps plus the 2 added seconds and drive 2 has 219 steps, 520 in all. The off
  // time is drawn as a fiftieth of that, 10.4, which makes the axis 530.4 long.
  const double recorded = 299 + 2 + 219;
  EXPECT_DOUBLE_EQ(p.gapSeconds, recorded / 50);
  EXPECT_DOUBLE_EQ(p.axisLength, recorded + p.gapSeconds);
  EXPECT_NEAR(p.points[300].axis - p.points[299].axis, p.gapSeconds, 1e-9);
  EXPECT_GT(p.gaps[0], p.points[299].axis);
  EXPECT_LT(p.gaps[0], p.points[300].axis);
  EXPECT_FALSE(p.points[300].change);
  EXPECT_TRUE(p.points[300].startsRecording);
  EXPECT_TRUE(p.points[0].startsRecording);
  EXPECT_FALSE(p.points[299].startsRecording);
  EXPECT_FALSE(p.points[200].change);
  // Changes resume as soon as two samples are one second apart again.
  EXPECT_TRUE(p.points[201].change);
  // A range whose last sample precedes its first is empty.
  EXPECT_TRUE(quorvan::BuildSpeedProfile(in_, events_, 400, 399).points.empty());
}

// A long range kept to a few points still charts as the whole one would:
// every stretch's lowest and highest speed and largest gain and loss, each
// recording's first point, and the events where they are.
TEST_F(SpeedProfileTest, ALongRangeKeepsItsExtremesInFewerPoints) {
  const quorvan::SpeedProfile whole = quorvan::BuildSpeedProfile(in_, events_, 0, 1 << 30);
  const quorvan::SpeedProfile few = quorvan::BuildSpeedProfile(in_, events_, 0, 1 << 30, 100);
  ASSERT_EQ(whole.points.size(), 520u);
  EXPECT_LE(few.points.size(), 100u);
  // A lower bound as well, so that a profile cut down to almost nothing fails.
  EXPECT_GE(few.points.size(), 20u);
  EXPECT_FLOAT_EQ(few.topSpeed, whole.topSpeed);
  EXPECT_FLOAT_EQ(few.largestChange, whole.largestChange);
  EXPECT_DOUBLE_EQ(few.axisLength, whole.axisLength);
  EXPECT_EQ(few.events.size(), whole.events.size());
  // ProfilePointOfSample gives the kept point at or before a sample, so finding one is not enough;
  // its sample number must match too.
  auto has = [&](int sample) {
    const int at = quorvan::ProfilePointOfSample(few, sample);
    return at >= 0 && few.points[static_cast<size_t>(at)].sample == sample;
  };
  EXPECT_TRUE(has(0) && has(300)) << "a recording's first point";
  auto kept = [&](auto test) { return std::any_of(few.points.begin(), few.points.end(), test); };
  float lowest = whole.topSpeed, gain = 0, loss = 0;
  for (const quorvan::SpeedProfilePoint& p : whole.points) {
    lowest = std::min(lowest, p.speed);
    // A point without a change counts as 0 here, which can neither raise the gain nor lower the
    // loss.
    gain = std::max(gain, p.change.value_or(0));
    loss = std::min(loss, p.change.value_or(0));
  }
  EXPECT_TRUE(kept([&](const auto& p) { return p.speed == whole.topSpeed; }));
  EXPECT_TRUE(kept([&](const auto& p) { return p.speed == lowest; }));
  // An empty optional never equals a number, so only a point with a real change can match.
  EXPECT_TRUE(kept([&](const auto& p) { return p.change == gain; }));
  EXPECT_TRUE(kept([&](const auto& p) { return p.change == loss; }));
  for (size_t k = 1; k < few.points.size(); ++k) {
    // Strictly rising samples also rule out a point kept twice, for instance as both lowest speed
    // and largest loss.
    EXPECT_LT(few.points[k - 1].sample, few.points[k].sample);
    const quorvan::SpeedProfilePoint& kept = few.points[k];
    // The whole range starts at sample 0 with every sample present, so a sample number is also its
    // index there. Thinning must leave axis positions as they were.
    EXPECT_DOUBLE_EQ(kept.axis, whole.points[static_cast<size_t>(kept.sample)].axis);
  }
  // A sample between kept points is found at the point before it.
  EXPECT_EQ(quorvan::ProfilePointOfSample(few, -1), -1);
  // This also requires sample 1 itself to have been thinned out.
  EXPECT_EQ(few.points[static_cast<size_t>(quorvan::ProfilePointOfSample(few, 1))].sample, 0);
}

}  // namespace
