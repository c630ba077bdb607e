#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include <sqlite3.h>

#include "session/fuel_commands.h"
#include "session/fuel_stage.h"
#include "acquisition/track_join.h"
#include "analysis/distance_pass.h"
#include "analysis/fuel_table.h"
#include "session/load_pipeline.h"
#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "tests/acquisition/log_fixture.h"

namespace {

class RecordingObserver : public RunObserver {
 public:
  void SetRange(int64_t upper) override { Log("range " + std::to_string(upper)); }
  void SetPosition(int64_t position) override {
    lastPosition = position;
    if (cancelAtPosition >= 0 && position == cancelAtPosition && step == cancelInStep) cancelRequested.store(1);
  }
  void SetStepLine(const std::string& text) override {
    step = text;
    Log("step " + text);
  }
  void SetStatusLine(const std::string& text) override { Log("status " + text); }
  void End() override { Log("end"); }

  void Log(const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
  bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  std::mutex mutex;
  std::vector<std::string> lines;
  std::string step, cancelInStep;
  int64_t lastPosition = 0, cancelAtPosition = -1;
};

class RecordingNotifier : public Notifier {
 public:
  void ShowMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

// A working directory as the programs expect it: Config.ini, a skin, logs.
class RunFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.File("Config.ini")) << "[Config]\nUnitOfSpeed=Km/h\nParkingSpeed=5\nParkingMinTime=3\n"
                                             "AccelSpeed=10\nBrakeSpeed=10\nEcoSpeed=80\nEcoTime=10\nSpeedInterval=60\n"
                                             "SkinPath=/skin.ini\nDatabase=/fuel.db\nGIS=/none.gis\nDefCfgPath=/device.cfg\n";
    WriteBytes(dir.File("device.cfg"), std::string(244, '\0'));
    std::ofstream(dir.File("skin.ini")) << "[UI_TEXT]\nWaitForLoading=0,0,0,0,Loading\n"
                                           "SelectionDateError=0,0,0,0,No data in range\nDriveColCount=0,0,0,0,4\n"
                                           "OilColCount=0,0,0,0,4\nOilCol1=0,0,80,0,Date\nOilCol2=0,0,80,0,Time\n"
                                           "OilCol3=0,0,80,0,Fuel\nOilCol4=0,0,80,0,Economy (%s/L)\n"
                                           "OilRow1=0,0,0,0,Mean\nSystemFormat=0,0,0,0,0\n";
    // Two drives on one day, 60 one-second fixes each at 36 km/h.
    WriteBytes(dir.File("a.gog"), MaskBytes(Drive("T261214 081000", 23, 10), kDefaultLogMask));
    WriteBytes(dir.File("b.gog"), MaskBytes(Drive("T261214 121000", 3, 10), kDefaultLogMask));
    OpenSession(session, dir.Path(), notifier);
    session.recordings = {dir.File("a.gog"), dir.File("b.gog")};
    session.rangeStart = LocalTimeFromFieldsForTest(0, 0, 0);
    session.rangeEnd = LocalTimeFromFieldsForTest(23, 59, 59);
  }
  void TearDown() override { cancelRequested.store(0); }

  static int64_t LocalTimeFromFieldsForTest(int h, int m, int s) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }

  // utcHour:minute is the fix time in UTC (the day before for hour 23).
  static std::string Drive(const char* clock, int utcHour, int minute) {
    std::vector<std::string> lines = {"Power On", clock};
    const char* date = utcHour == 23 ? "131226" : "141226";
    for (int s = 0; s < 60; ++s) {
      char rmc[128];
      std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d%02d%02d.00,A,3541.%04d,N,13945.0000,E,19.4384,0.0,%s,,,A*00",
                    utcHour, minute, s, s, date);
      lines.push_back(rmc);
      lines.push_back("P U3600");
    }
    return JoinLines(lines);
  }

  RunOutcome Run(RunArguments args) {
    CMP4TextParser* parser = CMP4TextParser::GetInstance();
    parser->SetMask(kDefaultLogMask);
    return RunAnalysis(session, args, *parser, observer);
  }

  TempDir dir;
  RecordingNotifier notifier;
  AnalysisSession session;
  RecordingObserver observer;
};

TEST_F(RunFixture, APlayRunWritesEveryStageAndBuildsTheTab) {
  RunArguments args;
  args.lookupAddresses = 0;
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
  EXPECT_EQ(notifier.messages, std::vector<std::string>{"Cannot find GIS database file.\nReinstall, please."});
}

TEST_F(RunFixture, ARunWithoutReloadKeepsTheTrackAndItsDistances) {
  RunArguments args;
  args.lookupAddresses = 0;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  session.track[5].distance = 1234;
  args.reload = 0;
  args.clearMarks = 1;
  observer.lines.clear();
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_TRUE(observer.Saw("step Loading(3/4)"));
  EXPECT_FALSE(observer.Saw("status Loading GPS Log(gog)..."));
  EXPECT_EQ(session.track.GetSize(), 120);
  EXPECT_EQ(session.track[5].distance, 1234.0f);
}

TEST_F(RunFixture, AnEmptyRangeSaysSoAndARangeEndingBeforeItStartsDoesNothing) {
  RunArguments args;
  args.lookupAddresses = 0;
  session.rangeStart = LocalTimeFromFieldsForTest(20, 0, 0);
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_EQ(session.range.hasRangeData, 0);
  EXPECT_NE(std::find(notifier.messages.begin(), notifier.messages.end(), "No data in range"), notifier.messages.end());
  session.rangeEnd = session.rangeStart - 1;
  EXPECT_EQ(Run(args), RunOutcome::NotStarted);
}

TEST_F(RunFixture, CancelDuringLoadingKeepsWhatWasParsedAndStillWritesTheLaterStages) {
  RunArguments args;
  args.lookupAddresses = 0;
  observer.cancelInStep = "Loading(1/4)";
  observer.cancelAtPosition = 1;
  EXPECT_EQ(Run(args), RunOutcome::Cancelled);
  EXPECT_EQ(session.track.GetSize(), 60);
  EXPECT_EQ(session.track[0].distance, 0.0f);  // the distance loop exits at its first test
  EXPECT_TRUE(observer.Saw("status Checking GPS Data..."));
  EXPECT_EQ(cancelRequested.load(), 0);
}

TEST_F(RunFixture, AMissingAddressDatabaseGivesNoDataAndBuildsEveryTable) {
  RunArguments args;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  EXPECT_TRUE(observer.Saw("step Loading(5/5)"));
  EXPECT_TRUE(observer.Saw("status Get Address...(1/" + std::to_string(observer.lastPosition) + ")"));
  for (int tab = 0; tab < kReportTabCount; ++tab) EXPECT_EQ(session.reports.reportBuilt[tab], 1) << tab;
  for (int i = 0; i < session.track.GetSize(); ++i) {
    const CGps& s = session.track[i];
    EXPECT_EQ(s.addressSet, s.flags != 0 ? 1 : 0) << i;
    if (s.flags != 0) {
      EXPECT_EQ(s.address, "No Data") << i;
    }
  }
}

TEST_F(RunFixture, AFailedFuelSaveIsReportedAndKeepsTheEditsInTheTable) {
  ASSERT_TRUE(session.store.IsOpen());
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "08:05:00", 30, 0), 1);
  ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "12:11:00", 10, 0), 1);
  RunArguments args;
  args.lookupAddresses = 0;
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
  CMP4TextParser* parser = CMP4TextParser::GetInstance();
  notifier.messages.clear();
  EXPECT_FALSE(SaveOilCommand(session, *parser, observer));
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_NE(notifier.messages[0].find("could not be saved"), std::string::npos) << notifier.messages[0];
  EXPECT_EQ(session.reports.reportBuilt[TAB_FUEL], 1);
  EXPECT_EQ(fuel.GetItemText(2, FUEL_COL_QUANTITY), "12.5");  // as the user typed it

  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(SaveOilCommand(session, *parser, observer));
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
  CMP4TextParser* parser = CMP4TextParser::GetInstance();
  parser->SetMask(kDefaultLogMask);
  LoadLogsIntoTrack(*parser, {dir.File("a.gog"), dir.File("b.gog")}, track, &observer);
  ASSERT_EQ(track.GetSize(), 80000);
  for (int i = 1; i < track.GetSize(); ++i) ASSERT_LE(track[i - 1].time, track[i].time);
  observer.lines.clear();
  observer.SetRange(track.GetSize());
  ComputeDistances(track, 1.0f, &observer);
  EXPECT_TRUE(observer.Saw("range 80000"));
  EXPECT_EQ(observer.lastPosition, 79999);
  EXPECT_EQ(track[0].distance, 0.0f);  // a second shared with the other log is no time driven
}

CSortGpsArray TrackAt(std::initializer_list<int64_t> times, float distance) {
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
      {"unreadable dates are not placed", {FillUp("14/12/2026", "08:00", 10), FillUp("2026-02-30", "08:00:00", 10)}, {}},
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
}

TEST(FuelStage, EconomyIsTheDistanceBeforeEachFillUpPerUnitOfFuel) {
  CSortGpsArray track = TrackAt({0, 1, 2, 3, 4, 5}, 1500);
  std::vector<COilInfo> records = {FillUp("", "", 40), FillUp("", "", 3, OIL_STATE_NEW), FillUp("", "", 0)};
  const std::vector<COilGps> links = {{0, 0}, {1, 4}, {2, 5}};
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
