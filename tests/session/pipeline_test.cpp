#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

#include "acquisition/address_step.h"
#include "acquisition/track_join.h"
#include "analysis/distance_pass.h"
#include "analysis/fuel_table.h"
#include "session/fuel_commands.h"
#include "session/fuel_stage.h"
#include "tests/session/run_fixture.h"
#include "tests/support/recording_notifier.h"

using namespace quorvan;

namespace {

TEST_F(RunFixture, APlayRunWritesEveryStageAndBuildsTheTab) {
  RunArguments args;
  args.lookupAddresses = false;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_TRUE(observer.Saw("step Loading(1/4)"));
  EXPECT_TRUE(observer.Saw("status Loading GPS Log(gog)..."));
  EXPECT_TRUE(observer.Saw("step Loading(2/4)"));
  EXPECT_TRUE(observer.Saw("status Calculating Distance..."));
  EXPECT_TRUE(observer.Saw("status Loading database..."));
  EXPECT_TRUE(observer.Saw("step Loading(4/4)"));
  EXPECT_TRUE(observer.Saw("status Checking GPS Data..."));
  EXPECT_EQ(observer.lines.back(), "end");
  EXPECT_EQ(session.track.GetSize(), 120);
  EXPECT_EQ(session.logsRead, 2);
  EXPECT_EQ(session.range.firstInRange, 0);
  EXPECT_EQ(session.range.lastInRange, 119);
  EXPECT_EQ(session.track[0].flags & GPS_FLAG_KEY, GPS_FLAG_KEY);
  EXPECT_FLOAT_EQ(session.track[0].distance, 10.0f * 0.27777f * 3.6f);
  EXPECT_EQ(session.reports.reportBuilt[TAB_DRIVE], 1);
  EXPECT_EQ(session.currentTab, TAB_DRIVE);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{NoGisMessage()});
}

// Every cell's text, format, shade and item data, and the column widths.
std::vector<std::string> GridPicture(const ReportGrid& grid) {
  std::vector<std::string> cells;
  // The widths come first and then the cells row by row, so a differing number of rows or columns
  // also makes two pictures unequal.
  for (int c = 0; c < grid.GetColumnCount(); ++c) cells.push_back("width " + std::to_string(grid.GetColumnWidth(c)));
  for (int r = 0; r < grid.GetRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      cells.push_back(grid.GetItemText(r, c) + "|" + std::to_string(grid.GetItemFormat(r, c)) + "|" +
                      std::to_string(grid.GetItemBkColour(r, c)) + "|" + std::to_string(grid.GetItemData(r, c)));
  return cells;
}

// The tables built side by side on helper threads are the tables built one
// after the other.
TEST_F(RunFixture, TablesBuiltSideBySideAreTheTablesBuiltOneAfterTheOther) {
  RunArguments args;
  args.lookupAddresses = false;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  const ReportInputs inputs = session.Inputs();
  ReportRegistry oneByOne, sideBySide;
  for (int tab = 0; tab < kReportTabCount; ++tab) oneByOne.BuildReport(tab, inputs);
  ASSERT_TRUE(sideBySide.BuildAllReports(inputs, 0));
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    EXPECT_TRUE(sideBySide.reportBuilt[tab]) << tab;
    EXPECT_GT(oneByOne.grids[tab].GetRowCount(), 0) << tab;
    EXPECT_EQ(GridPicture(sideBySide.grids[tab]), GridPicture(oneByOne.grids[tab])) << tab;
  }
}

// The tables built while the addresses are looked up, their places written
// afterwards, are the tables built one after the other once the addresses
// are in.
TEST_F(RunFixture, TablesBuiltBesideTheLookupsAreTheTablesBuiltAfterThem) {
  RunArguments args;
  args.lookupAddresses = false;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  CSortGpsArray looked = session.track;
  ReportInputs inputs = session.Inputs();
  inputs.track = &looked;
  ReportRegistry oneByOne, beside;
  std::thread building([&] { EXPECT_TRUE(beside.BuildAllReportsBeforePlaces(inputs, 0)); });
  RecordingObserver progress;
  RecordingNotifier silent;
  EXPECT_TRUE(ResolveAddressesFrom(QUORVAN_LIB_DIR "/libTessaly.so", looked,
                                   QUORVAN_SOURCE_DIR "/data/Jp_addr_2011.gis", progress, silent));
  building.join();
  beside.FillPlaces(inputs);
  for (int tab = 0; tab < kReportTabCount; ++tab) oneByOne.BuildReport(tab, inputs);
  EXPECT_EQ(oneByOne.grids[TAB_DRIVE].GetItemText(2, 2), looked[0].address);  // the places are in
  EXPECT_NE(looked[0].address.find("付近"), std::string::npos);
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    EXPECT_TRUE(beside.reportBuilt[tab]) << tab;
    EXPECT_EQ(GridPicture(beside.grids[tab]), GridPicture(oneByOne.grids[tab])) << tab;
  }
}

TEST_F(RunFixture, ARunWithoutReloadKeepsTheTrackAndItsDistances) {
  RunArguments args;
  args.lookupAddresses = false;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  session.track[5].distance = 1234;
  args.reload = false;
  args.clearMarks = true;
  observer.lines.clear();
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_TRUE(observer.Saw("step Loading(3/4)"));
  EXPECT_FALSE(observer.Saw("status Loading GPS Log(gog)..."));
  EXPECT_EQ(session.track.GetSize(), 120);
  EXPECT_EQ(session.track[5].distance, 1234.0f);
}

// The message also says which days the analysed logs do hold, so that the
// user sees at once which dates to pick.
TEST_F(RunFixture, AnEmptyRangeSaysSoAndARangeEndingBeforeItStartsDoesNothing) {
  RunArguments args;
  args.lookupAddresses = false;
  session.rangeStart = LocalTimeFromFieldsForTest(20, 0, 0);
  const std::string told = "No data in range\nThe analysed logs hold recordings from 26-12-14 to 26-12-14.";
  notifier.Expect(told);
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_EQ(session.range.hasRangeData, 0);
  const std::vector<std::string> texts = notifier.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), told), texts.end());
  // Logs that hold no recording at all say so.
  session.recordings = {};
  notifier.Expect("No data in range\nThe analysed logs hold no recording.");
  ASSERT_EQ(Run(args), RunOutcome::Done);
  session.rangeEnd = session.rangeStart - 1;
  EXPECT_EQ(Run(args), RunOutcome::NotStarted);
}

TEST_F(RunFixture, CancelDuringLoadingKeepsWhatWasParsedAndStillWritesTheLaterStages) {
  RunArguments args;
  args.lookupAddresses = false;
  observer.cancelInStep = "Loading(1/4)";
  observer.cancelAtPosition = 2;  // as the second log is read: the first stays
  EXPECT_EQ(Run(args), RunOutcome::Cancelled);
  ASSERT_EQ(session.track.GetSize(), 60);
  EXPECT_EQ(session.track[0].distance, 0.0f);  // the distance loop exits at its first test
  EXPECT_TRUE(observer.Saw("status Checking GPS Data..."));
  EXPECT_EQ(cancelRequested.load(), 0);
}

TEST_F(RunFixture, AMissingAddressDatabaseGivesNoDataAndBuildsEveryTable) {
  // The lookup is left at its default here, which brings in the fifth stage.
  RunArguments args;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_TRUE(observer.Saw("step Loading(5/5)"));
  // The total in the status line has to equal the last position reported, so it is taken from the
  // observer instead of being written out.
  EXPECT_TRUE(observer.Saw("status Get Address...(1/" + std::to_string(observer.lastPosition) + ")"));
  for (int tab = 0; tab < kReportTabCount; ++tab) EXPECT_EQ(session.reports.reportBuilt[tab], 1) << tab;
  for (int i = 0; i < session.track.GetSize(); ++i) {
    const CGps& s = session.track[i];
    // A sample without flags gets no lookup and stays unset; a flagged one counts as set even when
    // the answer is "No Data".
    EXPECT_EQ(s.addressSet, s.flags != 0 ? 1 : 0) << i;
    if (s.flags != 0) {
      EXPECT_EQ(s.address, "No Data") << i;
    }
  }
}

// What the start told is not told again by every run; a database that went
// wrong in another way since is told, once a run, naming the file.
TEST_F(RunFixture, ARunTellsOfTheAddressDatabaseOnlyWhatTheStartDidNot) {
  RunArguments args;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{NoGisMessage()});
  std::ofstream(dir.File("none.gis")) << "not an address database, though a file now" << std::string(40, '.');
  const std::string spoilt = "Cannot read the address database " + dir.File("none.gis") +
                             ": the file is not an address database (bad start code); the places read No Data.";
  notifier.Expect(spoilt);
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_EQ(notifier.Texts(), (std::vector<std::string>{NoGisMessage(), spoilt}));
  EXPECT_EQ(session.track[0].address, "No Data");
}

// A save that stores only part of the edits (another program removed a
// fill-up meanwhile) is told; saving again stores nothing a second time, and
// the save cancelled before it began stores nothing and runs nothing.
// After a run without addresses over the stored fill-ups, on the fuel tab,
// with a row added for a new one.
class FuelSaveRun : public RunFixture {
 protected:
  int AddedFuelRow() {
    RunArguments args;
    args.lookupAddresses = false;
    if (Run(args) != RunOutcome::Done) return -1;
    ShowReportTab(session, TAB_FUEL);
    ReportGrid& fuel = session.reports.grids[TAB_FUEL];
    return AddFuelRecord(fuel, fuel.GetRowCount() - 1, session.carInfo, session.oilInfos, session.style);
  }
};

TEST_F(FuelSaveRun, AFuelSavePartlyStoredOrCancelledIsNotStoredTwice) {
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "08:05:00", 30, 0), 1);
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "12:11:00", 10, 0), 1);
  const int added = AddedFuelRow();
  ASSERT_GE(added, 0);
  ReportGrid& fuel = session.reports.grids[TAB_FUEL];
  ASSERT_TRUE(SetFuelCellText(fuel, fuel.GetRowCount() - 2, FUEL_COL_QUANTITY, "5", session.style));
  ASSERT_TRUE(SetFuelCellValue(fuel, added, FUEL_COL_DATE, GridDateTime{2026, 12, 15, 0, 0, 0}, session.style));
  ASSERT_TRUE(SetFuelCellValue(fuel, added, FUEL_COL_TIME, GridDateTime{1970, 1, 1, 9, 30, 0}, session.style));
  ASSERT_TRUE(SetFuelCellText(fuel, 1, FUEL_COL_QUANTITY, "31", session.style));
  auto rowsOf = [&](const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(dir.File("fuel.db").c_str(), &db);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    const int rows = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
  };

  notifier.Clear();
  observer.cancelInStep = "Saving the fuel records...";
  notifier.Expect("The fuel records were not saved: the save was cancelled.\nYour changes are still in the table.");
  observer.lines.clear();
  EXPECT_FALSE(SaveOilCommand(session, parser, observer));
  EXPECT_EQ(rowsOf("select count(*) from oil where o_qty = 5"), 0);
  EXPECT_FALSE(observer.Saw("step Loading(3/4)"));
  EXPECT_EQ(fuel.GetItemText(fuel.GetRowCount() - 2, FUEL_COL_QUANTITY), "5");
  cancelRequested.store(0);
  observer.cancelInStep.clear();

  ASSERT_EQ(rowsOf("select count(*) from oil where o_time = '08:05:00'"), 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("fuel.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "delete from oil where o_time = '08:05:00'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  notifier.ExpectContaining("no longer in the database");
  EXPECT_FALSE(SaveOilCommand(session, parser, observer));
  EXPECT_EQ(rowsOf("select count(*) from oil where o_qty = 5"), 1);
  EXPECT_FALSE(SaveOilCommand(session, parser, observer));
  EXPECT_EQ(rowsOf("select count(*) from oil where o_qty = 5"), 1);
  EXPECT_EQ(notifier.messages.size(), 3u);
}

// A fill-up the table cannot store as it shows stops the save before
// anything is stored, and the message names it as the table shows it.
TEST_F(FuelSaveRun, AFuelSaveOfAFillUpWithoutItsDateOrTimeOrWithTooMuchFuelStoresNothing) {
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "08:05:00", 30, 0), 1);
  const int added = AddedFuelRow();
  ASSERT_GE(added, 0);
  ReportGrid& fuel = session.reports.grids[TAB_FUEL];
  ASSERT_TRUE(SetFuelCellText(fuel, added, FUEL_COL_QUANTITY, "12", session.style));
  ASSERT_TRUE(SetFuelCellValue(fuel, added, FUEL_COL_DATE, GridDateTime{2026, 12, 15, 0, 0, 0}, session.style));
  const std::string shownDate = fuel.GetItemText(added, FUEL_COL_DATE);
  notifier.Clear();
  const std::string noTime = session.skin.Message(MSG_FuelNeedsTime, {"12", shownDate});
  notifier.Expect(noTime);
  EXPECT_FALSE(SaveOilCommand(session, parser, observer));
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{noTime});
  EXPECT_NE(noTime.find("has no time"), std::string::npos) << noTime;

  ASSERT_TRUE(SetFuelCellValue(fuel, added, FUEL_COL_TIME, GridDateTime{1970, 1, 1, 9, 30, 0}, session.style));
  ASSERT_TRUE(SetFuelCellText(fuel, 1, FUEL_COL_QUANTITY, "100000", session.style));
  const std::string tooMuch = session.skin.Message(
      MSG_FuelQuantityRefused,
      {fuel.GetItemText(1, FUEL_COL_DATE), fuel.GetItemText(1, FUEL_COL_TIME), "100000", "0.01", "99999.99"});
  notifier.Expect(tooMuch);
  EXPECT_FALSE(SaveOilCommand(session, parser, observer));
  EXPECT_EQ(notifier.messages.back().text, tooMuch);
  // Nothing stored, and the table keeps what the user typed.
  std::vector<COilInfo> stored;
  ASSERT_EQ(session.store.LoadRecords("0000", "2026-01-01", "2027-12-31", stored), 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].quantity, 30.0f);
  EXPECT_EQ(fuel.GetItemText(1, FUEL_COL_QUANTITY), "100000");
  EXPECT_EQ(fuel.GetItemText(added, FUEL_COL_QUANTITY), "12");
}

// The save does not depend on the range: one that ends before it starts
// still saves, and then runs nothing, as a run of it does.
TEST_F(RunFixture, AFuelSaveOverARangeEndingBeforeItStartsSavesAndRunsNothing) {
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "08:05:00", 30, 0), 1);
  RunArguments args;
  args.lookupAddresses = false;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  ShowReportTab(session, TAB_FUEL);
  ASSERT_TRUE(SetFuelCellText(session.reports.grids[TAB_FUEL], 1, FUEL_COL_QUANTITY, "31", session.style));
  session.rangeEnd = session.rangeStart - 1;
  observer.lines.clear();
  EXPECT_TRUE(SaveOilCommand(session, parser, observer));
  EXPECT_FALSE(observer.Saw("step Loading(3/4)"));
  std::vector<COilInfo> stored;
  ASSERT_EQ(session.store.LoadRecords("0000", "2026-12-14", "2026-12-14", stored), 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].quantity, 31.0f);
  EXPECT_FALSE(session.runInProgress);
}

TEST_F(RunFixture, AFailedFuelSaveIsReportedAndKeepsTheEditsInTheTable) {
  ASSERT_TRUE(session.store.IsOpen());
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "08:05:00", 30, 0), 1);
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "12:11:00", 10, 0), 1);
  RunArguments args;
  args.lookupAddresses = false;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  ASSERT_EQ(session.oilInfos.size(), 2u);
  ShowReportTab(session, TAB_FUEL);
  ReportGrid& fuel = session.reports.grids[TAB_FUEL];
  ASSERT_TRUE(SetFuelCellText(fuel, 2, FUEL_COL_QUANTITY, "12.5", session.style));

  // Another program holds the database while the user saves.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("fuel.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  session.store.SetBusyTimeout(50);
  notifier.Clear();
  notifier.ExpectContaining("could not be saved");
  EXPECT_FALSE(SaveOilCommand(session, parser, observer));
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_NE(notifier.messages[0].text.find("could not be saved"), std::string::npos) << notifier.messages[0].text;
  EXPECT_EQ(session.reports.reportBuilt[TAB_FUEL], 1);
  EXPECT_EQ(fuel.GetItemText(2, FUEL_COL_QUANTITY), "12.5");  // as the user typed it

  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(SaveOilCommand(session, parser, observer));
  EXPECT_EQ(session.currentTab, TAB_FUEL);
  ASSERT_EQ(session.oilInfos.size(), 2u);
  EXPECT_EQ(session.oilInfos[1].quantity, 12.5f);
  EXPECT_EQ(session.reports.grids[TAB_FUEL].GetItemText(2, FUEL_COL_QUANTITY), "12.50");
  EXPECT_GT(session.oilInfos[1].rate, 0.0f);  // the drive before the second fill-up, per litre
}

TEST(LongTracks, ProgressRangesBeyondSixteenBitsAndDuplicateSecondsAcrossFiles) {
  TempDir dir;
  std::string a, b;
  // Two logs of the same 40,000 seconds (a camera that wrote its log twice):
  // 80,000 samples, every second twice.
  for (std::string* log : {&a, &b}) {
    *log = "Power On\r\n";
    // The last second, 39,999, is 11:06:39, so the log stays within one day and the times never
    // wrap.
    for (int s = 0; s < 40000; ++s) {
      char rmc[96];
      std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d%02d%02d,A,3541.0,N,13945.0,E,10.0,0.0,141226\r\n", s / 3600,
                    s / 60 % 60, s % 60);
      *log += rmc;
    }
  }
  WriteBytes(dir.File("a.gog"), MaskBytes(a, kDefaultLogMask));
  WriteBytes(dir.File("b.gog"), MaskBytes(b, kDefaultLogMask));
  RecordingObserver observer;
  CSortGpsArray track;
  LoadLogsIntoTrack(CMP4TextParser(), {dir.File("a.gog"), dir.File("b.gog")}, track, &observer);
  ASSERT_EQ(track.GetSize(), 80000);
  // Equal neighbours are allowed, since every second occurs twice; a step backwards would mean
  // that the two logs were not merged by time.
  for (int i = 1; i < track.GetSize(); ++i) ASSERT_LE(track[i - 1].time, track[i].time);
  observer.lines.clear();
  observer.SetRange(track.GetSize());
  ComputeDistances(track, 1.0f, &observer);
  EXPECT_TRUE(observer.Saw("range 80000"));
  // The last index of 80,000 samples. A 16-bit position could not hold it, as those end at 65,535.
  EXPECT_EQ(observer.lastPosition, 79999);
  EXPECT_EQ(track[0].distance, 0.0f);  // a second shared with the other log is no time driven
}

CSortGpsArray TrackAt(const std::vector<int64_t>& times, float distance) {
  CSortGpsArray track;
  for (int64_t t : times) {
    CGps s;
    s.time = t;
    s.distance = distance;
    track.Add(s);
  }
  return track;
}

COilInfo FillUp(const char* date, const char* time, float quantity, int state = OIL_STATE_LOADED) {
  COilInfo r;
  r.fillDate = date;
  r.fillTime = time;
  r.quantity = quantity;
  r.state = state;
  r.recordId = 1;
  return r;
}

TEST(FuelStage, LinksToTheSampleAtOrAfterEachFillUp) {
  const int64_t t0 = *FillUpTime("2026-12-14", "08:00:00");
  const CSortGpsArray track = TrackAt({t0, t0 + 60, t0 + 120}, 100);
  struct Case {
    const char* name;
    std::vector<COilInfo> records;
    std::vector<std::pair<int, int>> links;
  };
  const Case cases[] = {
      {"first record after the track is not linked", {FillUp("2026-12-14", "09:00:00", 10)}, {}},
      {"later record after the track goes to the last sample",
       {FillUp("2026-12-14", "08:00:30", 10), FillUp("2026-12-14", "09:00:00", 10)},
       {{0, 1}, {1, 2}}},
      {"exact second and before the track",
       {FillUp("2026-12-14", "07:00:00", 10), FillUp("2026-12-14", "08:02:00", 10)},
       {{0, 0}, {1, 2}}},
      {"unreadable dates are not placed",
       {FillUp("14/12/2026", "08:00", 10), FillUp("2026-02-30", "08:00:00", 10)},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<COilGps> links;
    LinkFuelRecords(track, c.records, links);
    ASSERT_EQ(links.size(), c.links.size()) << c.name;
    for (size_t i = 0; i < links.size(); ++i) {
      EXPECT_EQ(links[i].oilIndex, c.links[i].first) << c.name;
      EXPECT_EQ(links[i].sampleIndex, c.links[i].second) << c.name;
    }
  }
  // A second the track holds three times (logs that overlap) links to the
  // first of them, however many samples the track holds around it.
  for (int before = 0; before < 6; ++before) {
    std::vector<int64_t> times(static_cast<size_t>(before), t0 - 60);
    times.insert(times.end(), {t0, t0, t0, t0 + 60});
    std::vector<COilGps> links;
    LinkFuelRecords(TrackAt(times, 100), {FillUp("2026-12-14", "08:00:00", 10)}, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].sampleIndex, before) << before;
  }
}

TEST(FuelStage, EconomyIsTheDistanceBeforeEachFillUpPerUnitOfFuel) {
  CSortGpsArray track = TrackAt({0, 1, 2, 3, 4, 5}, 1500);
  std::vector<COilInfo> records = {FillUp("", "", 40), FillUp("", "", 3, OIL_STATE_NEW), FillUp("", "", 0)};
  const std::vector<COilGps> links = {{0, 0}, {1, 4}, {2, 5}};
  track[5].fuelEconomy = 9;  // from a run of another range: after the last link there is none
  ComputeFuelEconomy(track, records, links);
  EXPECT_EQ(records[0].rate, 0.0f);  // an empty stretch
  EXPECT_EQ(records[0].state, OIL_STATE_LOADED);
  EXPECT_EQ(records[1].rate, 6000.0f / 1000.0f / 3.0f);
  EXPECT_EQ(records[1].state, OIL_STATE_NEW);
  EXPECT_EQ(records[2].rate, 0.0f);  // no fuel, no economy (never infinity)
  for (int i = 0; i < 4; ++i) EXPECT_EQ(track[i].fuelEconomy, 2.0f);
  EXPECT_EQ(track[5].fuelEconomy, 0.0f);
}

}  // namespace
