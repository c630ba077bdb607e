/*
 * Checks how speed pulses are merged into GPS fixes and how several log files are joined into one
 * track in time order. The merge tests build small arrays with Fixes and Pulses, call MergePulses,
 * which changes the array in place, and look at which fix each new sample was copied from. The
 * loading tests write masked logs to a temporary directory and check both the track and the report
 * from LoadLogsIntoTrack. ReferenceMerge gives the expected result where pulses arrive out of
 * order.
 */
#include <gtest/gtest.h>

#include "acquisition/log_parser.h"
#include "acquisition/track_join.h"
#include "tests/acquisition/log_fixture.h"
#include "tests/acquisition/reference_merge.h"

using namespace quorvan;

namespace {

// Longitude and course are derived from latitude, so a copied sample shows which fix it came from:
// latitude 2 brings longitude 102 and course 0.2. The speed of 1 differs from the pulse speeds in
// the tests that check speed by hand.
CGps Fix(int64_t time, float latitude, int powerOn = 0) {
  CGps s;
  s.time = time;
  s.latitude = latitude;
  s.longitude = latitude + 100;
  s.course = latitude / 10;
  s.speed = 1;
  s.powerOn = powerOn;
  return s;
}

CPulseArray Pulses(std::initializer_list<CPulse> list) {
  CPulseArray pulses;
  for (const CPulse& p : list) pulses.Add(p);
  return pulses;
}

// Adds without sorting, so callers list the fixes in time order, which the merge tests rely on.
CSortGpsArray Fixes(std::initializer_list<CGps> list) {
  CSortGpsArray a;
  for (const CGps& s : list) a.Add(s);
  return a;
}

TEST(PulseMerge, APulseAtAFixSecondOnlySetsItsSpeed) {
  CSortGpsArray a = Fixes({Fix(100, 1, 1), Fix(101, 2)});
  // Each pulse is time, speed, power-on mark. 33.5 and 40.25 are exact in binary, so the narrowing
  // to float loses nothing and plain equality holds.
  MergePulses(a, Pulses({{100, 33.5, 1}, {101, 40.25, 0}}));
  ASSERT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a[0].speed, 33.5f);
  EXPECT_EQ(a[0].powerOn, 1);
  EXPECT_EQ(a[1].speed, 40.25f);
}

TEST(PulseMerge, APulseBetweenFixesTakesThePositionBefore) {
  CSortGpsArray a = Fixes({Fix(100, 1), Fix(103, 2)});
  MergePulses(a, Pulses({{101, 12.5, 0}}));
  ASSERT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[1].time, 101);
  EXPECT_EQ(a[1].latitude, 1.0f);
  EXPECT_EQ(a[1].course, 0.1f);
  EXPECT_EQ(a[1].speed, 12.5f);
  EXPECT_EQ(a[1].powerOn, 0);
}

TEST(PulseMerge, APowerOnPulseBetweenFixesTakesThePositionAfterAndItsMark) {
  CSortGpsArray a = Fixes({Fix(100, 1), Fix(103, 2, 1)});
  // A power-on pulse belongs to the drive that is starting, so it copies the fix at 103, not the
  // one at 100. The mark moves to the new sample, leaving one start of the drive instead of two.
  MergePulses(a, Pulses({{102, 5, 1}}));
  ASSERT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[1].latitude, 2.0f);
  EXPECT_EQ(a[1].powerOn, 1);
  EXPECT_EQ(a[2].powerOn, 0);
}

TEST(PulseMerge, PulsesBeforeTheFirstFixTakeItsPosition) {
  CSortGpsArray a = Fixes({Fix(100, 1, 1), Fix(101, 2)});
  // The pulse at 97 has nothing before it and copies the fix at 100. Those at 98 and 99 then copy
  // the sample just before them, which already has that position.
  MergePulses(a, Pulses({{97, 0, 1}, {98, 3, 0}, {99, 6, 0}}));
  ASSERT_EQ(a.GetSize(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[i].time, 97 + i);
    EXPECT_EQ(a[i].latitude, 1.0f);
    EXPECT_EQ(a[i].powerOn, i == 0 ? 1 : 0);
  }
  EXPECT_EQ(a[3].powerOn, 0);  // the old first fix gave its mark away
}

TEST(PulseMerge, APowerOnPulseAfterEveryFixTakesTheLastFix) {
  CSortGpsArray a = Fixes({Fix(100, 1), Fix(101, 2)});
  // Nothing follows 105, so the power-on pulse falls back to the last fix. The pulse at 106 copies
  // the sample made for 105 but carries its own mark of 0.
  MergePulses(a, Pulses({{105, 7, 1}, {106, 8, 0}}));
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[2].time, 105);
  EXPECT_EQ(a[2].latitude, 2.0f);
  EXPECT_EQ(a[2].longitude, 102.0f);
  EXPECT_EQ(a[2].powerOn, 1);
  EXPECT_EQ(a[3].latitude, 2.0f);
  EXPECT_EQ(a[3].powerOn, 0);
  EXPECT_EQ(a[1].powerOn, 0);
}

// The merge must give what inserting each pulse into the array one by one
// gives, also when the camera clock jumps back and pulses repeat seconds.
TEST(PulseMerge, MatchesOneByOneInsertionForUnorderedPulses) {
  CSortGpsArray fast = Fixes({Fix(10, 1, 1), Fix(12, 2), Fix(12, 3), Fix(15, 4), Fix(20, 5)});
  // Nine pulses give seven new samples, so the result has 5 + 7 = 12: the second pulse at 11 and
  // the one at 12 only set a speed. The late pulse at 5 lands in front of the sample made for 8,
  // copies it and takes its power-on mark away, so neither keeps one.
  const CPulseArray pulses = Pulses(
      {{8, 1, 1}, {11, 2, 0}, {13, 3, 0}, {11, 4, 0}, {16, 5, 1}, {14, 6, 0}, {25, 7, 0}, {5, 8, 0}, {12, 9, 0}});
  // Has to run before MergePulses, which overwrites the fixes it starts from.
  const std::vector<CGps> slow = ReferenceMerge(fast.Samples(), pulses);
  MergePulses(fast, pulses);
  ASSERT_EQ(static_cast<size_t>(fast.GetSize()), slow.size());
  for (int i = 0; i < fast.GetSize(); ++i) {
    EXPECT_EQ(fast[i].time, slow[static_cast<size_t>(i)].time) << i;
    EXPECT_EQ(fast[i].latitude, slow[static_cast<size_t>(i)].latitude) << i;
    EXPECT_EQ(fast[i].speed, slow[static_cast<size_t>(i)].speed) << i;
    EXPECT_EQ(fast[i].powerOn, slow[static_cast<size_t>(i)].powerOn) << i;
  }
}

TEST(FileOrder, OrdersByStartTimeKeepingTiesAndEmptyFilesFirst) {
  // The result lists file indexes, not times: start 0 at index 2 comes first, then the two files
  // starting at 100 in their given order, 1 and 4, then 200 and 300.
  EXPECT_EQ(OrderFilesByStart({300, 100, 0, 200, 100}), (std::vector<int>{2, 1, 4, 3, 0}));
  EXPECT_EQ(OrderFilesByStart({}), std::vector<int>{});
}

// Text of a short drive: power-on, a clock line, then three fixes one second apart, each followed
// by a pulse line. The clock line is local time, year first, and the fixes are UTC, day first, so
// 09:00 on the clock pairs with firstHourUtc 0.
std::string DriveLog(const char* clock, const char* date, int firstHourUtc) {
  std::vector<std::string> lines = {"Power On", clock};
  for (int s = 0; s < 3; ++s) {
    char rmc[128];
    // The second is written as a single digit after a fixed 0, so this layout holds for s up to 9.
    std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d000%d.00,A,3541.%04d,N,13945.0000,E,10.0,0.0,%s,,,A*00", firstHourUtc, s,
                  s, date);
    lines.push_back(rmc);
    lines.push_back("P U2000");
  }
  return JoinLines(lines);
}

TEST(LoadLogs, FilesSelectedInTheWrongOrderEndInTimeOrder) {
  TempDir dir;
  WriteBytes(dir.File("b.gog"), MaskBytes(DriveLog("T261215 090000", "151226", 0), kDefaultLogMask));
  WriteBytes(dir.File("a.gog"), MaskBytes(DriveLog("T261214 090000", "141226", 0), kDefaultLogMask));
  WriteBytes(dir.File("pulses-only.gog"), MaskBytes(JoinLines({"T261213 090000", "P U1"}), kDefaultLogMask));
  const CMP4TextParser parser;
  CSortGpsArray track;
  // The report keeps the order of this list whatever order the track ends up in: logs[0] is b.gog
  // and logs[3] is a.gog. The missing file adds one error and does not stop the others from
  // loading.
  const LogLoadReport report = LoadLogsIntoTrack(
      parser, {dir.File("b.gog"), dir.File("missing.gog"), dir.File("pulses-only.gog"), dir.File("a.gog")}, track);
  EXPECT_EQ(report.filesRead, 3);
  EXPECT_EQ(report.filesWithSamples, 2);
  ASSERT_EQ(report.errors.size(), 1u);
  ASSERT_EQ(track.GetSize(), 6);
  for (int i = 1; i < track.GetSize(); ++i) EXPECT_LT(track[i - 1].time, track[i].time);
  EXPECT_EQ(track[0].day, 14);
  EXPECT_EQ(track[0].powerOn, 1);
  EXPECT_EQ(track[3].day, 15);
  EXPECT_EQ(track[3].powerOn, 1);
  // The pulse line U2000 gives 20.0, which replaces the 18.52 that the sentence's 10 knots would
  // give.
  EXPECT_EQ(track[1].speed, 20.0f);
  // Read in time order, one after the other, they were joined as they came.
  EXPECT_FALSE(report.joinSorted);
  EXPECT_EQ(report.logs[0].first, track[3].time);
  EXPECT_EQ(report.logs[3].last, track[2].time);
  EXPECT_FALSE(report.logs[1].read);

  // So are logs whose first times the caller gives, in any order; logs that
  // overlap are sorted into one track.
  const std::vector<std::string> three = {dir.File("b.gog"), dir.File("c.gog"), dir.File("a.gog")};
  WriteBytes(three[1], MaskBytes(DriveLog("T261216 090000", "161226", 0), kDefaultLogMask));
  LogLoadHints hints;
  // Hints are matched to paths by index. nullopt marks a log whose first time the caller does not
  // know, here c.gog, and it still ends up last.
  hints.firstTimes = {report.logs[0].first, std::nullopt, report.logs[3].first};
  CSortGpsArray hinted;
  EXPECT_FALSE(LoadLogsIntoTrack(parser, three, hinted, nullptr, hints).joinSorted);
  ASSERT_EQ(hinted.GetSize(), 9);
  EXPECT_EQ(hinted[0].day, 14);
  EXPECT_EQ(hinted[8].day, 16);
  CSortGpsArray overlapping;
  // The same log twice covers the same seconds, so no order of the files puts one wholly after the
  // other and the samples have to be sorted.
  EXPECT_TRUE(LoadLogsIntoTrack(parser, {dir.File("a.gog"), dir.File("a.gog")}, overlapping).joinSorted);
}

TEST(LoadLogs, EachLogThatGivesNothingOrIsCutShortIsNamedWithTheLikelyCause) {
  TempDir dir;
  const std::string drive = DriveLog("T261214 090000", "141226", 0);
  const std::string cutAt = drive.substr(0, drive.find("P U2000"));  // power-on, clock, first fix
  // The files cover a good log and the ways one can fail. video.mp4 starts with zero bytes, so its
  // string needs the explicit length 14, and its literal is split to keep the f of ftyp from being
  // read as part of \x18. In cut.gog an unmasked 0x80 stands between a short log and a whole one,
  // and reading stops there.
  const struct {
    const char* name;
    std::string bytes;
    // Null marks the file whose message depends on its byte counts and is put together further
    // down.
    const char* warning;  // after "PATH: "; "" for none
  } files[] = {
      {"good.gog", MaskBytes(drive, kDefaultLogMask), ""},
      {"empty.gog", "", "the file is empty"},
      {"other-mask.gog", MaskBytes(drive, 0x33), "no GPS line found: is the mask right? (0x5A)"},
      {"video.mp4",
       std::string("\0\0\0\x18"
                   "ftypmp42\x80\xFF",
                   14),
       "no GPS line found: is the mask right? (0x5A)"},
      {"pulses-only.gog", MaskBytes(JoinLines({"T261213 090000", "P U1"}), kDefaultLogMask),
       "no GPS line found: is the mask right? (0x5A)"},
      {"cut.gog", MaskBytes(cutAt, kDefaultLogMask) + '\x80' + MaskBytes(drive, kDefaultLogMask), nullptr},
  };
  std::vector<std::string> paths;
  for (const auto& f : files) {
    WriteBytes(dir.File(f.name), f.bytes);
    paths.push_back(dir.File(f.name));
  }
  CSortGpsArray track;
  const LogLoadReport report = LoadLogsIntoTrack(CMP4TextParser(), paths, track);
  std::vector<std::string> expected;
  for (const auto& f : files) {
    // Null has to be ruled out before the next test reads the first character of the text.
    if (!f.warning)
      expected.push_back(dir.File(f.name) + ": text ends at byte " + std::to_string(cutAt.size()) + " of " +
                         std::to_string(f.bytes.size()) + "; the rest of the file is not read");
    else if (*f.warning)
      expected.push_back(dir.File(f.name) + ": " + f.warning);
  }
  EXPECT_EQ(report.warnings, expected);
  EXPECT_TRUE(report.errors.empty());
  // The empty file and those without a GPS line still count as read. They give warnings, not
  // errors, and only good.gog and cut.gog yield samples.
  EXPECT_EQ(report.filesRead, 6);
  EXPECT_EQ(report.filesWithSamples, 2);
  // The fix from cut.gog has the same second as the first one of good.gog, and both stay. Had
  // reading gone on past the stray byte, three more would follow.
  EXPECT_EQ(track.GetSize(), 3 + 1);  // the whole good log, and the fix before the stray byte
}

}  // namespace
