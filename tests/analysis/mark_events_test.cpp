/*
 * Checks which samples of a GPS track MarkEvents flags as drive ends, sudden speed changes, stops,
 * over-speed stretches and regular speed marks. A table of cases builds short synthetic tracks,
 * runs one marking pass over the whole of each and compares the indices that carry one flag. The
 * separate tests vary what the table holds fixed: the time range, the clear argument, preset range
 * indices and the observer with its cancel request. Cancelling goes through cancelRequested, which
 * outlives a pass, so the test that raises it also has to lower it.
 */
#include "analysis/mark_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/run_control.h"
#include "tests/analysis/analysis_fixture.h"

using namespace quorvan;

using namespace analysis_test;

namespace {

struct Sample {
  int64_t offset;  // seconds after At(0)
  float speed;
  // A nonzero value closes a stop and, in the cases with a time gap, splits drives. An over-speed
  // stretch runs on across it.
  int powerOn = 0;
};

CSortGpsArray MakeTrack(const std::vector<Sample>& samples) {
  CSortGpsArray track;
  for (const Sample& s : samples) {
    CGps g;
    g.time = At(s.offset);
    g.speed = s.speed;
    g.powerOn = s.powerOn;
    track.Add(g);
  }
  return track;
}

// Samples first..last one second apart at one speed.
void AddRun(std::vector<Sample>& samples, int first, int last, float speed) {
  // Only index 0 gets the power-on, so a run that starts later continues the same drive. While
  // runs follow each other without a hole, offset and index are equal, which lets expected indices
  // be read straight from the arguments.
  for (int i = first; i <= last; ++i) samples.push_back({i, speed, i == 0 ? 1 : 0});
}

// Tests a single flag bit, so other marks on the same sample do not disturb the result. The
// indices come out ascending, the order in which the expected lists are written.
std::vector<int> Marked(const CSortGpsArray& track, uint32_t flag) {
  std::vector<int> indices;
  for (int i = 0; i < track.GetSize(); ++i) {
    if (track[i].flags & flag) indices.push_back(i);
  }
  return indices;
}

using Indices = std::vector<int>;

struct MarkCase {
  const char* name;
  std::function<std::vector<Sample>()> samples;
  // May be null, which leaves the metric settings as they are.
  std::function<void(AnalysisSettings&)> tune;
  uint32_t flag;
  Indices expected;
  // GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
  // case would be shown as raw bytes.
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The stop starts at index 10 and its length runs to the sample that closes it: with lastStopped
// 189 the moving sample at 190 gives 180 s and marks, with 188 it gives 179 s and leaves none. A
// moving sample at 201 puts the end mark on 200, the sample before it. A power-on at 201 puts it
// on 199, and so does a track that simply ends at 200.
std::vector<Sample> StopTrack(int lastStopped, bool closedByPowerOn, bool moreAfter) {
  std::vector<Sample> s;
  AddRun(s, 0, 9, 40);
  AddRun(s, 10, lastStopped, 0);
  if (moreAfter) {
    s.push_back({lastStopped + 1, 40, closedByPowerOn ? 1 : 0});
    s.push_back({lastStopped + 2, 40});
  }
  return s;
}

// Each expected list names all samples with the case's flag, so an extra mark fails just as a
// missing one does. Other flags on the same track go unchecked.
const MarkCase kCases[] = {
    {"KeysOnFirstAndLastOnly",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 99, 30);
       return s;
     },
     nullptr,
     GPS_FLAG_KEY,
     {0, 99}},
    {"AccelAtThresholdCounts",
     [] {
       // The gain of 10 just reaches the threshold; the 9.9 of the next case does not.
       return std::vector<Sample>{{0, 20, 1}, {1, 30}};
     },
     nullptr,
     GPS_FLAG_ACCEL,
     {1}},
    {"AccelBelowThreshold",
     [] {
       return std::vector<Sample>{{0, 20, 1}, {1, 29.9f}};
     },
     nullptr,
     GPS_FLAG_ACCEL,
     {}},
    {"AccelTwoSecondsApartIgnored",
     [] {
       // Gains count between samples one second apart. The 2 s here and the 0 s in the next case
       // give no mark even for a gain of 50.
       return std::vector<Sample>{{0, 20, 1}, {2, 70}};
     },
     nullptr,
     GPS_FLAG_ACCEL,
     {}},
    {"AccelSameSecondIgnored",
     [] {
       return std::vector<Sample>{{0, 20, 1}, {0, 70}};
     },
     nullptr,
     GPS_FLAG_ACCEL,
     {}},
    {"AccelNaNNeverSudden",
     [] {
       // Comparisons with NaN are false, so neither the step into index 1 nor the step out of it
       // can reach the threshold.
       return std::vector<Sample>{{0, 20, 1}, {1, kNaN}, {2, 90}};
     },
     nullptr,
     GPS_FLAG_ACCEL,
     {}},
    {"BrakeAtThresholdCounts",
     [] {
       // 80 to 65 loses 15 and counts, 65 to 60 loses 5 and does not.
       return std::vector<Sample>{{0, 80, 1}, {1, 65}, {2, 60}};
     },
     nullptr,
     GPS_FLAG_BRAKE,
     {1}},
    {"AccelInMphUsesConvertedSpeeds",
     [] {
       // 20 to 30 km/h is a gain of 10, or 6.21 mph after the factor, just past the 6.2 set below.
       // The last sample converts to about 40 mph, a gain of about 21.
       return std::vector<Sample>{{0, 20, 1}, {1, 30}, {2, 40.0f / 0.621371f + 0.01f}};
     },
     [](AnalysisSettings& s) {
       s.unitFactor = 0.621371f;
       s.accelSpeed = 6.2f;
     },
     GPS_FLAG_ACCEL,
     {1, 2}},
    {"StopClosedByMovingSample", [] { return StopTrack(200, false, true); }, nullptr, GPS_FLAG_PARK, {10, 200}},
    {"StopClosedByPowerOn", [] { return StopTrack(200, true, true); }, nullptr, GPS_FLAG_PARK, {10, 199}},
    {"StopAtTrackEndClosedAtLastSample",
     [] { return StopTrack(200, false, false); },
     nullptr,
     GPS_FLAG_PARK,
     {10, 199}},
    {"StopTooShortLeavesNoMark", [] { return StopTrack(188, false, true); }, nullptr, GPS_FLAG_PARK, {}},
    {"StopJustLongEnough", [] { return StopTrack(189, false, true); }, nullptr, GPS_FLAG_PARK, {10, 189}},
    {"StopAtParkingSpeedIsStopped",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 9, 40);
       AddRun(s, 10, 200, 5);
       // A speed of 5 still counts as stopped, so this is the sample that closes the stop and the
       // end mark falls on 200.
       s.push_back({201, 5.01f});
       s.push_back({202, 40});
       return s;
     },
     nullptr,
     GPS_FLAG_PARK,
     {10, 200}},
    {"StopNaNSpeedCountsAsMoving",
     [] {
       std::vector<Sample> s = StopTrack(200, false, true);
       // Splits the stop in two: the piece from 10 to 14 is too short to be marked, and a new stop
       // starts at 16.
       s[15].speed = kNaN;
       return s;
     },
     nullptr,
     GPS_FLAG_PARK,
     {16, 200}},
    {"LongSingleStopSampleGivesOneMark",
     [] {
       // The single stopped sample lasts 300 s because the time runs on to the closing sample at
       // 301. Start and end fall on the same index, so one mark stands for both.
       return std::vector<Sample>{{0, 30, 1}, {1, 0}, {301, 30}, {302, 30}};
     },
     nullptr,
     GPS_FLAG_PARK,
     {1}},
    {"OverSpeedAtEcoSpeedIsNotOver",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 30, 80);
       s.push_back({31, 20});
       return s;
     },
     nullptr,
     GPS_FLAG_OVERSPEED,
     {}},
    {"OverSpeedClosedBySlowSample",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 4, 50);
       AddRun(s, 5, 25, 90);
       s.push_back({26, 50});
       s.push_back({27, 50});
       return s;
     },
     nullptr,
     GPS_FLAG_OVERSPEED,
     {5, 25}},
    {"OverSpeedRunningAtTrackEndLeavesNoMark",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 4, 50);
       // No slower sample follows, so the stretch is never closed and even its start at 5 stays
       // unmarked. A stop differs here: the end of the track does close it.
       AddRun(s, 5, 25, 90);
       return s;
     },
     nullptr,
     GPS_FLAG_OVERSPEED,
     {}},
    {"OverSpeedNaNIsNotOver",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 4, 50);
       AddRun(s, 5, 25, 90);
       // NaN is not greater than the limit, so this sample closes the stretch as a slow one would.
       s.push_back({26, kNaN});
       s.push_back({27, 50});
       return s;
     },
     nullptr,
     GPS_FLAG_OVERSPEED,
     {5, 25}},
    {"OverSpeedCountsPowerOnGaps",
     [] {
       // The power-on at index 1 does not break the stretch, so the 20 s before it count towards
       // its length.
       return std::vector<Sample>{{0, 90, 1}, {20, 90, 1}, {21, 50}};
     },
     nullptr,
     GPS_FLAG_OVERSPEED,
     {0, 1}},
    {"SpeedMarksEverySixtySamples",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 149, 30);
       return s;
     },
     nullptr,
     GPS_FLAG_SPEED_MARK,
     {0, 60, 120}},
    {"SpeedMarkBeforePowerOnGap",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 99, 30);
       s.push_back({1000, 30, 1});
       // Indices 100 to 169 hold offsets 1000 to 1069. The gap puts a mark on 99, the last sample
       // before it, and counting starts afresh at 100, so the next mark falls on 160.
       for (int i = 1; i < 70; ++i) s.push_back({1000 + i, 30});
       return s;
     },
     nullptr,
     GPS_FLAG_SPEED_MARK,
     {0, 60, 99, 100, 160}},
    {"DrivesPairAcrossPowerOnGap",
     [] {
       std::vector<Sample> s;
       AddRun(s, 0, 9, 30);
       s.push_back({100, 30, 1});
       for (int i = 1; i < 10; ++i) s.push_back({100 + i, 30});
       return s;
     },
     nullptr,
     GPS_FLAG_KEY,
     {0, 9, 10, 19}},
    {"SampleBetweenTwoGapsIsNoDrive",
     [] {
       // Index 2 is a power-on followed directly by another one, so it forms no drive. The drives
       // are 0 to 1 and 3 to 4.
       return std::vector<Sample>{{0, 30, 1}, {1, 30}, {50, 30, 1}, {100, 30, 1}, {101, 30}};
     },
     nullptr,
     GPS_FLAG_KEY,
     {0, 1, 3, 4}},
    {"PowerOnSampleAloneBeforeGapIsNoDrive",
     [] {
       return std::vector<Sample>{{0, 30, 1}, {50, 30, 1}, {51, 30}};
     },
     nullptr,
     GPS_FLAG_KEY,
     {1, 2}},
    {"ZeroParkingTimeClosedByPowerOnAtFirstSample",
     [] {
       // With a parking time of 0 even this stop counts. A power-on sets the end mark two samples
       // before itself, which for index 1 would be -1, so the start mark at 0 stands alone.
       return std::vector<Sample>{{0, 0, 0}, {10, 0, 1}, {11, 30}};
     },
     [](AnalysisSettings& s) { s.parkingTime = 0; },
     GPS_FLAG_PARK,
     {0}},
};

class MarkEventsCases : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkEventsCases, MarksExactlyTheseSamples) {
  const MarkCase& c = GetParam();
  CSortGpsArray track = MakeTrack(c.samples());
  AnalysisSettings settings = MetricSettings();
  // Calling an empty std::function throws, so cases without a tune are skipped here.
  if (c.tune) c.tune(settings);
  RangeIndices range;
  MarkEvents(track, settings, At(-100000), At(100000), 1, range);
  EXPECT_EQ(Marked(track, c.flag), c.expected);
  EXPECT_EQ(range.firstInRange, 0);
  EXPECT_EQ(range.lastInRange, track.GetSize() - 1);
  EXPECT_EQ(range.hasRangeData, 1);
}

INSTANTIATE_TEST_SUITE_P(Detectors, MarkEventsCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST(MarkEvents, SpeedMarksAfter2038KeepTheirSpacing) {
  // Two-digit years reach 2069: times beyond 32 bits must not make every sample a mark.
  CSortGpsArray track;
  const int64_t start = LocalTimeFromFields(2040, 6, 1, 12, 0, 0);
  // A start that still fitted 32 bits would let the test pass without proving anything.
  ASSERT_GT(start, int64_t{INT32_MAX});
  for (int i = 0; i < 150; ++i) {
    CGps g;
    g.time = start + i;
    g.speed = 30;
    g.powerOn = i == 0;
    track.Add(g);
  }
  RangeIndices range;
  MarkEvents(track, MetricSettings(), start, start + 1000, 1, range);
  EXPECT_EQ(Marked(track, GPS_FLAG_SPEED_MARK), (Indices{0, 60, 120}));
  EXPECT_EQ(Marked(track, GPS_FLAG_KEY), (Indices{0, 149}));
}

TEST(MarkEvents, SamplesOutsideTheRangeGetNoMarks) {
  std::vector<Sample> s;
  AddRun(s, 0, 299, 30);
  s[150].speed = 60;  // a sudden gain inside the range
  s[20].speed = 60;   // and one before it
  CSortGpsArray track = MakeTrack(s);
  RangeIndices range;
  MarkEvents(track, MetricSettings(), At(100), At(199), 1, range);
  EXPECT_EQ(range.firstInRange, 100);
  EXPECT_EQ(range.lastInRange, 199);
  EXPECT_EQ(range.hasRangeData, 1);
  // The range's end closes the drive and the speed interval.
  EXPECT_EQ(Marked(track, GPS_FLAG_KEY), (Indices{100, 199}));
  // Marks are spaced from the first sample in range, which gives 100 and 160 rather than the 120
  // and 180 of a count from index 0.
  EXPECT_EQ(Marked(track, GPS_FLAG_SPEED_MARK), (Indices{100, 160}));
  EXPECT_EQ(Marked(track, GPS_FLAG_ACCEL), (Indices{150}));
}

TEST(MarkEvents, AccelerationAtRangeStartComparesWithSampleBefore) {
  // Sample 0 lies before the range but still supplies the earlier speed, so index 1 gains 40 - 20
  // = 20.
  CSortGpsArray track = MakeTrack({{0, 20, 1}, {1, 40}, {2, 40}});
  RangeIndices range;
  MarkEvents(track, MetricSettings(), At(1), At(2), 1, range);
  EXPECT_EQ(Marked(track, GPS_FLAG_ACCEL), (Indices{1}));
}

TEST(MarkEvents, FirstSampleInRangeFollowedByGapIsASingleMarkDrive) {
  // The pairing shifts by one mark: the tables pair 1 with 2.
  CSortGpsArray track = MakeTrack({{0, 30, 1}, {1, 30}, {50, 30, 1}, {51, 30}});
  RangeIndices range;
  MarkEvents(track, MetricSettings(), At(1), At(100), 1, range);
  EXPECT_EQ(Marked(track, GPS_FLAG_KEY), (Indices{1, 2, 3}));
}

TEST(MarkEvents, EmptyRangeLeavesIndicesAtMinusOne) {
  CSortGpsArray track = MakeTrack({{0, 20, 1}, {1, 40}});
  RangeIndices range;
  // Preset to 1 so that the 0 expected below must come from the pass.
  range.hasRangeData = 1;
  MarkEvents(track, MetricSettings(), At(500), At(600), 1, range);
  EXPECT_EQ(range.firstInRange, -1);
  EXPECT_EQ(range.lastInRange, -1);
  EXPECT_EQ(range.hasRangeData, 0);
  EXPECT_EQ(track[0].flags | track[1].flags, 0u);
}

TEST(MarkEvents, EmptyTrackChangesNothing) {
  CSortGpsArray track;
  RangeIndices range;
  range.hasRangeData = 1;
  // An empty track leaves the range as it was, while an empty range over a filled track resets it.
  MarkEvents(track, MetricSettings(), At(0), At(10), 1, range);
  EXPECT_EQ(range.hasRangeData, 1);
}

TEST(MarkEvents, FirstInRangeIsKeptAndMarksStayWithoutClear) {
  CSortGpsArray track = MakeTrack({{0, 20, 1}, {1, 20}, {2, 20}});
  track[1].flags = GPS_FLAG_BRAKE;
  RangeIndices range;
  // A first index that is already set is not overwritten, so a fresh run needs a new RangeIndices.
  range.firstInRange = 2;
  MarkEvents(track, MetricSettings(), At(0), At(10), 0, range);
  EXPECT_EQ(range.firstInRange, 2);
  EXPECT_EQ(range.lastInRange, 2);
  EXPECT_EQ(track[1].flags & GPS_FLAG_BRAKE, GPS_FLAG_BRAKE);
  // The speeds are level, so the pass has no brake to mark again and the missing flag shows the
  // clearing.
  MarkEvents(track, MetricSettings(), At(0), At(10), 1, range);
  EXPECT_EQ(track[1].flags & GPS_FLAG_BRAKE, 0u);
}

class PositionRecorder : public NullRunObserver {
 public:
  void SetPosition(int64_t position) override {
    positions.push_back(position);
    if (position == cancelAt) cancelRequested.store(1);
  }
  std::vector<int64_t> positions;
  // Positions are reported from 1 up, so -1 never cancels.
  int64_t cancelAt = -1;
};

TEST(MarkEvents, ReportsPositionsAndStopsWhenCancelled) {
  CSortGpsArray track = SteadyTrack(10, 30);
  PositionRecorder observer;
  RangeIndices range;
  MarkEvents(track, MetricSettings(), At(0), At(100), 1, range, &observer);
  // A position is the sample's index plus one.
  EXPECT_EQ(observer.positions, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  PositionRecorder cancelling;
  cancelling.cancelAt = 4;  // the pass looks at sample 3, then stops
  RangeIndices second;
  MarkEvents(track, MetricSettings(), At(0), At(100), 1, second, &cancelling);
  // Nothing here lowers the flag but this line; left at 1 it would still be raised for later tests
  // in the process.
  cancelRequested.store(0);
  EXPECT_EQ(cancelling.positions.back(), 4);
  EXPECT_EQ(second.lastInRange, 3);
  // Clearing removed the mark that the first pass left on 9, and the cancelled pass does not close
  // the drive, so the start mark stands alone.
  EXPECT_EQ(Marked(track, GPS_FLAG_KEY), (Indices{0}));
}

}  // namespace
