#pragma once
// A working directory as the programs expect it (Config.ini, a skin, two
// logs of one day, a fuel database), a session opened in it, and an
// observer that records a run's calls and can press Cancel in any stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/log_parser.h"
#include "base/run_control.h"
#include "session/load_pipeline.h"
#include "tests/acquisition/log_fixture.h"
#include "tests/support/recording_notifier.h"

using namespace quorvan;

// Every call of the worker, as text. Cancels when the position reaches
// cancelAtPosition in the stage whose step line is cancelInStep.
class RecordingObserver : public RunObserver {
 public:
  void SetRange(int64_t upper) override { Log("range " + std::to_string(upper)); }
  void SetPosition(int64_t position) override {
    lastPosition = position;
    if (cancelAtPosition >= 0 && position == cancelAtPosition && step == cancelInStep) cancelRequested.store(1);
  }
  void SetStepLine(const std::string& text) override {
    WaitWhileHeld();
    step = text;
    Log("step " + text);
    if (cancelAtPosition < 0 && text == cancelInStep) cancelRequested.store(1);
  }
  void SetStatusLine(const std::string& text) override { Log("status " + text); }
  void End() override {
    Log("end");
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
  }

  // Forgets the calls of earlier runs.
  void Reset() {
    std::lock_guard lock(mutex);
    lines.clear();
    ended = false;
  }

  // Holds the worker at its next step line until Release, so that a test
  // can look at the session while a run is surely going. A worker held for
  // half a minute goes on and says so (the caller never let it go).
  void Hold() {
    std::lock_guard lock(mutex);
    held = true;
  }
  void Release() {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }
  bool WasHeld() {
    std::lock_guard lock(mutex);
    return holding;
  }
  // Waits for the worker to be held, or for End; as a window waits for the
  // queued signal of End before it calls Finish.
  void WaitUntilHeldOrEnded() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(30), [this] { return holding || ended; });
  }
  void WaitForEnd() {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [this] { return ended; })) << "the run never ended";
  }

  void Log(const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
  bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  void WaitWhileHeld() {
    std::unique_lock lock(mutex);
    if (!held) return;
    holding = true;
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(30), [this] { return !held; })) {
      ADD_FAILURE() << "the worker was held and never released";
      held = false;
    }
    holding = false;
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool held = false, holding = false, ended = false;
  std::vector<std::string> lines;
  std::string step, cancelInStep;  // a cancelInStep without cancelAtPosition cancels as the stage begins
  int64_t lastPosition = 0, cancelAtPosition = -1;
};

class RunFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.File("Config.ini"))
        << "[Config]\nUnitOfSpeed=Km/h\nParkingSpeed=5\nParkingMinTime=3\n"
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
    notifier.Expect(NoGisMessage());
    OpenSession(session, dir.Path(), notifier);
    session.recordings = {dir.File("a.gog"), dir.File("b.gog")};
    session.rangeStart = LocalTimeFromFieldsForTest(0, 0, 0);
    session.rangeEnd = LocalTimeFromFieldsForTest(23, 59, 59);
  }
  void TearDown() override { cancelRequested.store(0); }

  std::string NoGisMessage() {
    return "Cannot find GIS database file " + dir.File("none.gis") + ".\nReinstall, please.";
  }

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
      std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d%02d%02d.00,A,3541.%04d,N,13945.0000,E,19.4384,0.0,%s,,,A*00", utcHour,
                    minute, s, s, date);
      lines.push_back(rmc);
      lines.push_back("P U3600");
    }
    return JoinLines(lines);
  }

  RunOutcome Run(RunArguments args) { return RunAnalysis(session, args, parser, observer); }

  TempDir dir;
  RecordingNotifier notifier;
  AnalysisSession session;
  RecordingObserver observer;
  const CMP4TextParser parser;
};
