/*
 * Builds report tables from marked tracks and checks the texts, merges, shading and cell data that
 * come out. Marks come first: the builders walk the flags inside the index range, so most tests
 * set flags by hand and one runs MarkEvents to join the two steps. The fixture keeps the track,
 * settings, loaded skin and one grid that the builds refill. Headings, widths and formats come
 * from skin texts, which some tests replace and load again. The last tests cover the registry that
 * builds reports on demand, the rule captions and the weekday calculation.
 */
#include <gtest/gtest.h>

#include "analysis/fuel_table.h"
#include "analysis/mark_events.h"
#include "analysis/report_frame.h"
#include "analysis/rule_captions.h"
#include "tests/analysis/analysis_fixture.h"

using namespace quorvan;

using namespace analysis_test;
using Texts = std::vector<std::string>;

namespace {

// Members are built in the order declared and destroyed in reverse. The time zone is therefore in
// place before anything else and released last, and the skin goes before the directory it was
// loaded from.
class ReportTables : public testing::Test {
 protected:
  void SetUp() override { Load(DefaultSkinTexts()); }
  void Load(const std::map<std::string, std::string>& texts) { LoadSkin(skin, dir, texts); }
  // The inputs refer to the fixture's track rather than to a copy: the registry test adds marks
  // after this call and a rebuild sees them. The tests call it again after changing the settings
  // or assigning a new track.
  ReportInputs Inputs() { return InputsFor(track, settings, skin); }

  ScopedTimeZone zone{"Asia/Tokyo"};
  TempDir dir;
  CSkinManager skin;
  AnalysisSettings settings = MetricSettings();
  CSortGpsArray track;
  ReportGrid grid;
};

TEST_F(ReportTables, DriveTablePairsKeyMarksAndSumsDistances) {
  track = SteadyTrack(100, 30, 10);
  // Two drives, 5 to 40 and 41 to 90. Each sample stands for 10 m, and a drive sums from its start
  // up to but not including its end: 35 samples give 0.35 km, 49 give 0.49, and the total is 0.84.
  for (int i : {5, 40, 41, 90}) track[i].flags |= GPS_FLAG_KEY;
  track[40].SetAddress("Shibuya 1-2");
  BuildDriveTable(grid, Inputs());

  // Two header rows, two rows for each of the drives and one for the total.
  ASSERT_EQ(grid.GetRowCount(), 7);
  EXPECT_EQ(grid.GetFixedRowCount(), 2);
  EXPECT_EQ(RowTexts(grid, 0), (Texts{"Date", "Start", "Place", "Distance (Km)"}));
  EXPECT_EQ(RowTexts(grid, 1), (Texts{"", "End", "", ""}));
  EXPECT_EQ(grid.GetItemFont(0, 2).weight, 700);
  EXPECT_EQ(grid.GetItemFont(1, 1).weight, 700);
  EXPECT_EQ(grid.GetItemFormat(1, 1), kCentredFormat);
  GridMerge m;
  // A heading without a second line, such as Date, is merged over both header rows; Start and End
  // keep a cell each.
  EXPECT_TRUE(grid.GetMergedRange(1, 0, m));
  EXPECT_FALSE(grid.GetMergedRange(1, 1, m));
  EXPECT_EQ(grid.GetRowHeight(0), 25);
  EXPECT_EQ(grid.GetColumnWidth(2), 200);

  EXPECT_EQ(RowTexts(grid, 2), (Texts{"26-12-14", "10:00:05", "Looking up...", "0.35"}));
  EXPECT_EQ(RowTexts(grid, 3), (Texts{"26-12-14", "10:00:40", "Shibuya 1-2", ""}));
  // The place cell's data is the sample index, which links the row back to the track.
  EXPECT_EQ(grid.GetItemData(3, 2), 40);
  ASSERT_TRUE(grid.GetMergedRange(3, 3, m));
  EXPECT_EQ(m.firstRow, 2);
  EXPECT_EQ(grid.GetItemText(4, 3), "0.49");
  EXPECT_EQ(RowTexts(grid, 6), (Texts{"", "", "Total", "0.84"}));

  // Both rows of the first drive unshaded, both of the second shaded, total never.
  EXPECT_EQ(grid.GetItemBkColour(2, 0), kDefaultColour);
  EXPECT_EQ(grid.GetItemBkColour(3, 3), kDefaultColour);
  EXPECT_EQ(grid.GetItemBkColour(4, 0), kShadeColour);
  EXPECT_EQ(grid.GetItemBkColour(5, 2), kShadeColour);
  EXPECT_EQ(grid.GetItemBkColour(6, 3), kDefaultColour);
  // The address column keeps the default format, the rest is centred.
  EXPECT_EQ(grid.GetItemFormat(2, 2), kDefaultCellFormat);
  EXPECT_EQ(grid.GetItemFormat(2, 0), kCentredFormat);
  EXPECT_EQ(grid.GetItemFormat(6, 2), kDefaultCellFormat);
}

TEST_F(ReportTables, DriveTableOddMarksAndNeighbours) {
  track = SteadyTrack(20, 30, 10);
  // Marks pair in order, 3 with 4, which leaves 10 as a start without an end. It gets one row
  // instead of two, so the count is 2 + 2 + 1 + 1 = 6.
  for (int i : {3, 4, 10}) track[i].flags |= GPS_FLAG_KEY;
  BuildDriveTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 6);
  EXPECT_EQ(grid.GetItemText(2, 3), "0.01");  // neighbours: the first sample's distance alone
  EXPECT_EQ(grid.GetItemText(4, 3), "");      // an unclosed drive has no distance
  EXPECT_EQ(grid.GetItemText(5, 3), "0.01");
}

TEST_F(ReportTables, EmptyTablesHoldHeadersAndTotals) {
  track = SteadyTrack(10, 30, 10);
  // The same grid serves the builds one after another, so each has to drop the rows of the one
  // before: 3, then 1, then 2.
  BuildDriveTable(grid, Inputs());
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetItemText(2, 3), "0.00");
  BuildParkTable(grid, Inputs());
  EXPECT_EQ(grid.GetRowCount(), 1);
  BuildSummaryTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(RowTexts(grid, 1), (Texts{"Total", "0.00", "", "", "0.00", "0", "0", "0.00", ""}));
  CSortGpsArray empty;
  track = empty;
  BuildSpeedTable(grid, Inputs());
  EXPECT_EQ(grid.GetRowCount(), 1);
}

TEST_F(ReportTables, ParkingRowShowsDurationAndPlaceOfTheEnd) {
  track = SteadyTrack(3, 0);
  // 3725 s is 1 h 2 min 5 s, so a stop that begins at 10:00:01 ends at 11:02:06.
  track[2].time = track[1].time + 3725;
  track[1].flags |= GPS_FLAG_PARK;
  track[2].flags |= GPS_FLAG_PARK;
  track[1].SetAddress("start place");
  track[2].SetAddress("end place");
  BuildParkTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(RowTexts(grid, 0), (Texts{"Date", "From", "To", "Place", "Duration"}));
  EXPECT_EQ(RowTexts(grid, 1), (Texts{"26-12-14", "10:00:01", "11:02:06", "end place", "01h02m05s"}));
  EXPECT_EQ(grid.GetItemData(1, 3), 2);
  EXPECT_EQ(grid.GetItemBkColour(1, 0), kDefaultColour);  // odd row
}

TEST_F(ReportTables, ParkingHoursGoPastADay) {
  track = SteadyTrack(2, 0);
  // Parking hours are not wrapped at 24, unlike the over-speed duration, which drops whole days.
  track[1].time = track[0].time + 26 * 3600;
  track[0].flags |= GPS_FLAG_PARK;
  track[1].flags |= GPS_FLAG_PARK;
  BuildParkTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(1, 4), "26h00m00s");
}

TEST_F(ReportTables, AccelerationAndBrakingRows) {
  track = SteadyTrack(4, 42.5f);
  // Index 2 gains 25 but carries no mark and so gives no row. The table follows the flags and
  // takes only the amount from the speeds, 55 - 42.5 = 12.5 at index 1.
  track[1].speed = 55.0f;
  track[2].speed = 80.0f;
  track[3].speed = 60.0f;
  track[1].flags |= GPS_FLAG_ACCEL;
  track[3].flags |= GPS_FLAG_BRAKE;
  BuildAccelTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(RowTexts(grid, 1), (Texts{"26-12-14", "10:00:01", "Looking up...", "12.50"}));
  EXPECT_EQ(grid.GetItemText(0, 3), "Gain (Km/h/s)");
  BuildBrakeTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetItemText(1, 3), "20.00");
  EXPECT_EQ(grid.GetItemData(1, 2), 3);

  settings.unitText = "mph";
  // The track stays in km/h and the builder converts, so the same loss of 20 km/h now reads 12.43
  // mph.
  settings.unitFactor = kMilesPerKilometre;
  BuildBrakeTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(0, 3), "Loss (mph/s)");
  EXPECT_EQ(grid.GetItemText(1, 3), "12.43");
}

TEST_F(ReportTables, OverSpeedStretchDistanceDurationAndTop) {
  // The 330 samples of 25 m before the end make 8.25 km, and 330 s is 5 min 30 s. Top speed is
  // taken from indices 0 to 329, hence 120 and not 150.
  track = SteadyTrack(340, 90, 25);
  track[100].speed = 120;
  track[330].speed = 150;  // the end sample's own speed is not looked at
  track[0].flags |= GPS_FLAG_OVERSPEED;
  track[330].flags |= GPS_FLAG_OVERSPEED;
  BuildOverSpeedTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(RowTexts(grid, 0), (Texts{"Date", "Start", "Place", "Distance (Km)", "Duration", "Top speed"}));
  EXPECT_EQ(RowTexts(grid, 2), (Texts{"26-12-14", "10:00:00", "Looking up...", "8.25", "00:05:30", "120.00"}));
  EXPECT_EQ(grid.GetItemText(3, 1), "10:05:30");
  GridMerge m;
  for (int c : {0, 3, 4, 5}) EXPECT_TRUE(grid.GetMergedRange(3, c, m)) << c;
  EXPECT_FALSE(grid.GetMergedRange(3, 1, m));
}

TEST_F(ReportTables, OverSpeedAcrossMidnightShowsTheEndDateAndDropsDays) {
  track = SteadyTrack(3, 90);
  track[0].time = LocalTimeFromFields(2026, 12, 14, 23, 59, 0);
  track[1].time = track[0].time + 30;
  // 25 hours after 23:59 on the 14th is 00:59 on the 16th. The date cell takes the end's date, and
  // the duration keeps only the one hour beyond a full day.
  track[2].time = track[0].time + 25 * 3600;
  track[0].flags |= GPS_FLAG_OVERSPEED;
  track[2].flags |= GPS_FLAG_OVERSPEED;
  BuildOverSpeedTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(2, 0), "26-12-16");
  EXPECT_EQ(grid.GetItemText(2, 4), "01:00:00");
}

TEST_F(ReportTables, SpeedTableIntervalsFromTheMarks) {
  track = SteadyTrack(150, 30);
  for (int i = 60; i < 120; ++i) track[i].speed = 60;
  // An interval runs from its mark to the sample before the next mark, and the last one to the end
  // of the track: 0 to 59, 60 to 119 and 120 to 149.
  for (int i : {0, 60, 120}) track[i].flags |= GPS_FLAG_SPEED_MARK;
  settings.unitText = "mph";
  settings.unitFactor = kMilesPerKilometre;  // the speed table stays in km/h
  BuildSpeedTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(RowTexts(grid, 1), (Texts{"26-12-14", "10:00:00", "10:00:59", "30.00"}));
  EXPECT_EQ(RowTexts(grid, 2), (Texts{"26-12-14", "10:01:00", "10:01:59", "60.00"}));
  EXPECT_EQ(RowTexts(grid, 3), (Texts{"26-12-14", "10:02:00", "10:02:29", "30.00"}));
  EXPECT_EQ(grid.GetItemBkColour(2, 3), kShadeColour);

  CSortGpsArray single = SteadyTrack(1, 30);
  // One sample spans no time, so its mark gives no row and only the header is left.
  single[0].flags |= GPS_FLAG_SPEED_MARK;
  track = single;
  BuildSpeedTable(grid, Inputs());
  EXPECT_EQ(grid.GetRowCount(), 1);
}

TEST_F(ReportTables, SummaryOfOneHourDrive) {
  // 3600 steps of 10 m in 3600 s make 36 km in one hour, an average of 36.
  track = SteadyTrack(3601, 36, 10);
  track[0].flags |= GPS_FLAG_KEY;
  track[3600].flags |= GPS_FLAG_KEY;
  // No acceleration or brake flags are set, yet the row counts one of each, so the summary works
  // these out from the speeds. The brake threshold is set to 14 below so that the step back down
  // counts.
  track[10].speed = 50;  // +14 then -14 within one second each
  track[100].flags |= GPS_FLAG_OVERSPEED;
  // The 100 samples from 100 to 199, at 10 m each, give the 1.00 km in the row.
  track[200].flags |= GPS_FLAG_OVERSPEED;
  for (int i = 0; i < 3600; ++i) track[i].fuelEconomy = 12;
  settings.brakeSpeed = 14;
  BuildSummaryTable(grid, Inputs());
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(RowTexts(grid, 0)[1], "Distance (Km)");
  EXPECT_EQ(RowTexts(grid, 0)[8], "Economy (Km/l)");
  EXPECT_EQ(RowTexts(grid, 1),
            (Texts{"26-12-14", "36.00", "10:00:00", "11:00:00", "36.00", "1", "1", "1.00", "12.00"}));
  EXPECT_EQ(RowTexts(grid, 2), (Texts{"Total", "36.00", "", "", "36.00", "1", "1", "1.00", ""}));
  EXPECT_EQ(grid.GetItemBkColour(2, 0), kDefaultColour);
}

TEST_F(ReportTables, SummaryEconomyIsTheMeanOverTheDrivesSamplesBeforeItsEnd) {
  track = SteadyTrack(5, 36, 10);
  track[0].flags |= GPS_FLAG_KEY;
  track[4].flags |= GPS_FLAG_KEY;
  // (10 + 20 + 30 + 40) / 4 is 25; with the end sample included the mean would be 220.
  const float economies[] = {10, 20, 30, 40, 1000};  // the end sample's economy belongs to no stretch of it
  for (int i = 0; i < 5; ++i) track[i].fuelEconomy = economies[i];
  BuildSummaryTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(1, 8), "25.00");
}

TEST_F(ReportTables, SummaryDriveOfZeroDurationHasNoAverage) {
  track = SteadyTrack(2, 36, 10);
  // The average is distance over time, and equal times would mean dividing by zero. The cell shows
  // 0.00 instead, although both samples have a speed of 36.
  track[1].time = track[0].time;
  track[0].flags |= GPS_FLAG_KEY;
  track[1].flags |= GPS_FLAG_KEY;
  BuildSummaryTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(1, 4), "0.00");
  EXPECT_EQ(grid.GetItemBkColour(1, 0), kDefaultColour);
}

TEST_F(ReportTables, TablesWalkOnlyTheRange) {
  track = SteadyTrack(100, 30, 10);
  for (int i : {5, 40, 60, 90}) track[i].flags |= GPS_FLAG_KEY;
  ReportInputs in = Inputs();
  // Of the four marks only 60 and 90 lie between 50 and 95, so one drive remains, and it starts 60
  // s into the track at 10:01:00.
  in.range.firstInRange = 50;
  in.range.lastInRange = 95;
  BuildDriveTable(grid, in);
  ASSERT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetItemText(2, 1), "10:01:00");
  in.range.lastInRange = 5000;  // stale indices are cut to the track
  BuildDriveTable(grid, in);
  EXPECT_EQ(grid.GetRowCount(), 5);
}

TEST_F(ReportTables, MarkedTrackInMphFeedsEveryTable) {
  // End to end over the marking pass: a stop, an over-speed stretch, a brake.
  track = SteadyTrack(400, 60, 0);
  // The moving sample at 301 closes the stop, and the marks at 100 and 300 lie 200 s apart, shown
  // as 3 min 20 s. The fast stretch is marked at 320 and 350, which gives its 30 s.
  for (int i = 100; i <= 300; ++i) track[i].speed = 0;
  for (int i = 320; i <= 350; ++i) track[i].speed = 150;
  settings.unitText = "mph";
  settings.unitFactor = kMilesPerKilometre;
  settings.ecoSpeed = 80;  // mph: 150 km/h is 93 mph
  RangeIndices range;
  MarkEvents(track, settings, At(0), At(1000), 1, range);
  ReportInputs in = Inputs();
  // The indices found by the marking pass are handed on, so marking and tables cover the same
  // samples.
  in.range = range;
  BuildParkTable(grid, in);
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetItemText(1, 4), "00h03m20s");
  BuildOverSpeedTable(grid, in);
  ASSERT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetItemText(0, 3), "Distance (mp)");
  EXPECT_EQ(grid.GetItemText(2, 4), "00:00:30");
  EXPECT_EQ(grid.GetItemText(2, 5), "93.21");
  BuildBrakeTable(grid, in);
  EXPECT_EQ(grid.GetRowCount(), 3);  // 60 -> 0 and 150 -> 60 km/h
}

TEST_F(ReportTables, ColumnCountsBeyondTheOwnKeysTakeTheFollowingKeys) {
  auto texts = DefaultSkinTexts();
  // The count is read from the text in the fifth field. Parking has five headings of its own, so a
  // sixth column goes on to the next skin key, AccCol1, and takes both its heading and its width.
  texts["ParkColCount"] = "0,0,0,0,6";
  texts["DriveColCount"] = "0,0,0,0,5";
  Load(texts);
  track = SteadyTrack(3, 0);
  BuildParkTable(grid, Inputs());
  ASSERT_EQ(grid.GetColumnCount(), 6);
  EXPECT_EQ(grid.GetItemText(0, 5), "Date");  // AccCol1
  EXPECT_EQ(grid.GetColumnWidth(5), 90);
  BuildDriveTable(grid, Inputs());
  ASSERT_EQ(grid.GetColumnCount(), 5);
  EXPECT_EQ(grid.GetItemText(0, 4), "");
  EXPECT_EQ(grid.GetColumnWidth(4), 11);  // DriveCol2_2's width
  GridMerge m;
  EXPECT_TRUE(grid.GetMergedRange(1, 4, m));

  // A count that is not a number reads as 0. One that is too large is cut to the keys that remain
  // from the table's first key on, so the columns never run past the end of the key list.
  texts["ParkColCount"] = "0,0,0,0,x";
  texts["DriveColCount"] = "0,0,0,0,100000000";
  Load(texts);
  // One pair of marks makes one parking row, which shows that rows are added even when there are
  // no columns.
  track[0].flags = track[2].flags = GPS_FLAG_PARK;
  BuildParkTable(grid, Inputs());
  EXPECT_EQ(grid.GetColumnCount(), 0);
  EXPECT_EQ(grid.GetRowCount(), 2);  // rows with no cells to fill
  BuildDriveTable(grid, Inputs());
  EXPECT_EQ(grid.GetColumnCount(), TXT_KEY_COUNT - TXT_DriveCol1);
}

TEST_F(ReportTables, MisfitSkinFormatsShowAsTheyAre) {
  auto texts = DefaultSkinTexts();
  // A format whose placeholders do not fit the value meant for it is shown unformatted. Passed to
  // printf, the extra placeholder would read an argument that was never given, and %n would write
  // through one.
  texts["DriveCol4"] = "0,0,70,0,Distance %d %s";
  texts["AccCol4"] = "0,0,70,0,Gain %n";
  Load(texts);
  track = SteadyTrack(3, 0);
  BuildDriveTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(0, 3), "Distance %d %s");
  BuildAccelTable(grid, Inputs());
  EXPECT_EQ(grid.GetItemText(0, 3), "Gain %n");
}

TEST_F(ReportTables, RegistryBuildsOnceUntilCleared) {
  track = SteadyTrack(100, 30, 10);
  for (int i : {5, 40}) track[i].flags |= GPS_FLAG_KEY;
  ReportRegistry registry;
  ReportInputs in = Inputs();
  // A width above 0 stretches the finished grid's columns to that total.
  in.gridWidths[0] = 1000;
  registry.BuildReport(0, in);
  EXPECT_EQ(registry.reportBuilt[0], 1);
  EXPECT_EQ(registry.grids[0].GetVirtualWidth(), 1000);
  EXPECT_EQ(registry.grids[0].GetRowCount(), 5);
  // These marks form a second drive, but report 0 already counts as built and keeps its 5 rows.
  // Only after ClearReports does the same call build again, now with 7.
  track[90].flags |= GPS_FLAG_KEY;
  track[95].flags |= GPS_FLAG_KEY;
  registry.BuildReport(0, in);
  EXPECT_EQ(registry.grids[0].GetRowCount(), 5);
  registry.BuildReport(1, in);  // width 0 leaves the skin's widths
  EXPECT_EQ(registry.grids[1].GetColumnWidth(0), 90);
  // Indices off either end must do nothing.
  registry.BuildReport(8, in);
  registry.BuildReport(-1, in);
  registry.ClearReports();
  EXPECT_EQ(registry.reportBuilt[0], 0);
  EXPECT_EQ(registry.grids[1].GetColumnCount(), 0);
  registry.BuildReport(0, in);
  EXPECT_EQ(registry.grids[0].GetRowCount(), 7);
}

TEST_F(ReportTables, RuleCaptionsFillTheFormats) {
  auto texts = DefaultSkinTexts();
  texts["RuleDrive1"] = "0,0,0,0,Drives of %d min %d s";
  texts["RulePark1"] = "0,0,0,0,Stops at %.1f %s for %d min %02d s";
  texts["RuleOverSpeed1"] = "0,0,0,0,Over %.0f %s for %d s";
  texts["RuleAcc1"] = "0,0,0,0,Gain of %s %s";  // a text where a number goes
  texts["RuleOil1"] = "0,0,0,0,Fuel 100%%";
  texts["RuleDrive2"] = "0,0,0,0,%02d/%02d/%02d (%s) - %02d/%02d/%02d (%s)";
  // This placeholder does not fit the dates' values either, so the text comes out as written.
  texts["RuleSummary2"] = "0,0,0,0,%d";
  texts["RulePark2"] = "0,0,0,0,From %s (%s) to %s (%s)";  // the dates as the tables write them
  // These two change the tables' date style from 26-12-14 to 26.12.14. RulePark2 takes dates as
  // finished text in that style, while RuleDrive2 puts its own together from numbers and keeps its
  // slashes.
  texts["SystemFormat"] = "0,0,0,0,0";
  texts["CustomDate"] = "0,0,0,0,.";
  Load(texts);
  // 185 s splits into 3 min and 5 s.
  settings.parkingTime = 185;
  std::tm start{}, end{};
  // std::tm counts years from 1900 and months from 0, so the start is 14 December 2026 and the end
  // 2 January 2027. The start's tm_wday stays 0, which means Sunday, yet the caption has to say
  // Mon.
  start.tm_year = 126, start.tm_mon = 11, start.tm_mday = 14;
  end.tm_year = 127, end.tm_mon = 0, end.tm_mday = 2;
  end.tm_wday = 99;  // ignored: the weekday comes from the date
  const RuleCaptions captions = BuildRuleCaptions(settings, skin, start, end);
  // The drive and parking captions state the one parking time the run uses.
  EXPECT_EQ(captions[TAB_DRIVE].rule, "Drives of 3 min 5 s");
  EXPECT_EQ(captions[TAB_PARK].rule, "Stops at 5.0 Km/h for 3 min 05 s");
  EXPECT_EQ(captions[TAB_ACCEL].rule, "Gain of %s %s");
  EXPECT_EQ(captions[TAB_OVERSPEED].rule, "Over 80 Km/h for 10 s");
  EXPECT_EQ(captions[TAB_FUEL].rule, "Fuel 100%");
  EXPECT_EQ(captions[TAB_SPEED], RuleCaption{});
  EXPECT_EQ(captions[TAB_DRIVE].dates, "26/12/14 (Mon) - 27/01/02 (Sat)");
  EXPECT_EQ(captions[TAB_PARK].dates, "From 26.12.14 (Mon) to 27.01.02 (Sat)");
  EXPECT_EQ(captions[TAB_SUMMARY].dates, "%d");
  EXPECT_EQ(captions[TAB_SPEED].dates, "");
}

TEST(Weekday, KnownDates) {
  // Sunday is 0, so the Thursday that 1 January 1970 was gives 4. The date in 2000 covers a
  // century year that is a leap year, and 2069 is the last year that two digits reach.
  EXPECT_EQ(WeekdayOf(1970, 1, 1), 4);
  EXPECT_EQ(WeekdayOf(2026, 12, 14), 1);
  EXPECT_EQ(WeekdayOf(2000, 2, 29), 2);
  EXPECT_EQ(WeekdayOf(2069, 12, 31), 2);
}

}  // namespace
