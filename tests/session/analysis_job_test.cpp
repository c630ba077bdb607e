// The run as a job: the session stays the caller's while the worker runs,
// a cancel in any stage commits what a cancel keeps, messages come once on
// the caller's thread, and no command waits for its run.
#include "session/analysis_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "session/fuel_commands.h"
#include "session/report_exports.h"
#include "session/spreadsheet_command.h"
#include "tests/session/run_fixture.h"

using namespace quorvan;

namespace {

using quorvan::AnalysisJob;

// What the tables and the map show of a track, sample by sample.
struct TrackPicture {
  std::vector<int64_t> times;
  std::vector<float> distances, economies;
  std::vector<uint32_t> flags;
  std::vector<std::string> addresses;

  explicit TrackPicture(const CSortGpsArray& track) {
    for (const CGps& s : track.Samples()) {
      times.push_back(s.time);
      distances.push_back(s.distance);
      economies.push_back(s.fuelEconomy);
      flags.push_back(s.flags);
      addresses.push_back(s.addressSet ? s.address : "(none)");
    }
  }
  bool operator==(const TrackPicture&) const = default;
};

void ExpectSameTrack(const TrackPicture& now, const TrackPicture& before) {
  EXPECT_EQ(now.times, before.times);
  EXPECT_EQ(now.distances, before.distances);
  EXPECT_EQ(now.economies, before.economies);
  EXPECT_EQ(now.flags, before.flags);
  EXPECT_EQ(now.addresses, before.addresses);
}

std::string GridText(const ReportGrid& grid) {
  std::string text;
  for (int r = 0; r < grid.GetRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      text += grid.GetItemText(r, c) + (c + 1 < grid.GetColumnCount() ? "\t" : "\n");
  return text;
}

int Count(const std::vector<float>& values) {
  return static_cast<int>(std::count_if(values.begin(), values.end(), [](float v) { return v != 0; }));
}

class JobTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "08:05:00", 30, 0), 1);
    ASSERT_EQ(session.store.InsertRecord("0000", "2026-12-14", "12:11:00", 10, 0), 1);
  }

  // A first run, so that the session holds a track, marks and tables that
  // a later run could spoil.
  void FirstRun() {
    ASSERT_EQ(Run(RunArguments{}), RunOutcome::Done);
    for (int tab = 0; tab < kReportTabCount; ++tab) ShowReportTab(session, tab);
    observer.Reset();
  }

  // Everything a window draws from the session, read whole.
  size_t ReadLikeAWindow() const {
    size_t seen = 0;
    for (const CGps& s : session.track.Samples()) seen += s.address.size() + (s.flags != 0) + (s.distance > 0);
    for (const ReportGrid& grid : session.reports.grids)
      for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c) seen += grid.GetItemText(r, c).size();
    for (const RuleCaption& caption : session.ruleCaptions) seen += caption.rule.size() + caption.dates.size();
    for (const COilInfo& record : session.oilInfos) seen += record.fillDate.size();
    return seen + static_cast<size_t>(session.range.firstInRange + session.range.lastInRange);
  }
};

TEST_F(JobTest, TheSessionStaysTheCallersWhileTheWorkerRuns) {
  FirstRun();
  const TrackPicture before(session.track);
  const size_t drawn = ReadLikeAWindow();
  const uint64_t driveRevision = session.reports.grids[TAB_DRIVE].Revision();

  session.recordings = {dir.File("a.gog")};
  observer.Hold();
  auto job = AnalysisJob::Start(session, RunArguments{}, parser, observer);
  ASSERT_TRUE(job);
  observer.WaitUntilHeldOrEnded();
  EXPECT_TRUE(observer.WasHeld()) << "Start waited for the worker";

  // Another thread reads the session as a view would, the whole time the
  // worker builds its own track and tables.
  std::atomic<bool> running{true};
  std::atomic<bool> sawTheOldData{true};
  std::thread reader([&] {
    do {
      if (ReadLikeAWindow() != drawn || TrackPicture(session.track) != before) sawTheOldData = false;
    } while (running.load());
  });
  observer.Release();
  observer.WaitForEnd();
  EXPECT_TRUE(job->HasEnded());
  running = false;
  reader.join();
  EXPECT_TRUE(sawTheOldData) << "the session changed before Finish";
  EXPECT_TRUE(session.runInProgress);

  EXPECT_EQ(job->Finish(), RunOutcome::Done);
  EXPECT_FALSE(session.runInProgress);
  EXPECT_EQ(session.track.GetSize(), 60);
  EXPECT_EQ(session.range.lastInRange, 59);
  for (int tab = 0; tab < kReportTabCount; ++tab) EXPECT_EQ(session.reports.reportBuilt[tab], 1) << tab;
  EXPECT_GT(session.reports.grids[TAB_DRIVE].Revision(), driveRevision) << "a view would not redraw";
  EXPECT_EQ(session.currentTab, TAB_DRIVE);
  EXPECT_EQ(job->Finish(), RunOutcome::Done);  // a second Finish does nothing
}

// A cancel in each stage of a reloading run: what the stages finished before
// it is committed, the stage it cut short and those after it are taken back
// (the logs read so far and the addresses looked up so far stay).
TEST_F(JobTest, ACancelInEachStageCommitsWhatTheFinishedStagesMade) {
  struct Case {
    const char* stage;
    const char* step;
    int64_t position;  // -1: as the stage begins
    int samples;
    bool distances, economies, marks;
    size_t fuelRecords;
    int addresses;
  };
  const Case cases[] = {
      // Position k + 1 is shown as log k is read: a cancel then stops that
      // log's reading, and it is left out.
      {"loading, while the first log is read", "Loading(1/5)", 1, 0, false, false, false, 0, 0},
      {"loading, after the first log", "Loading(1/5)", 2, 60, false, false, false, 0, 0},
      {"distances", "Loading(2/5)", 30, 120, false, false, false, 0, 0},
      {"fuel", "Loading(3/5)", 1, 120, true, false, false, 0, 0},
      {"marking", "Loading(4/5)", 50, 120, true, true, false, 2, 0},
      {"addresses, after the first", "Loading(5/5)", 1, 120, true, true, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    FirstRun();
    const RangeIndices rangeBefore = session.range;
    observer.cancelInStep = c.step;
    observer.cancelAtPosition = c.position;
    EXPECT_EQ(Run(RunArguments{}), RunOutcome::Cancelled);
    observer.cancelInStep.clear();
    EXPECT_EQ(cancelRequested.load(), 0);
    EXPECT_TRUE(observer.Saw("end"));

    const TrackPicture now(session.track);
    ASSERT_EQ(session.track.GetSize(), c.samples);
    EXPECT_EQ(Count(now.distances) > 0, c.distances);
    EXPECT_EQ(Count(now.economies) > 0, c.economies);
    EXPECT_EQ(std::count(now.flags.begin(), now.flags.end(), 0u) < c.samples, c.marks);
    EXPECT_EQ(session.oilInfos.size(), c.fuelRecords);
    EXPECT_EQ(session.oilGps.size(), c.fuelRecords);
    EXPECT_EQ(c.samples - std::count(now.addresses.begin(), now.addresses.end(), "(none)"), c.addresses);
    if (c.marks) {
      EXPECT_EQ(session.range.firstInRange, 0);
      EXPECT_EQ(session.range.lastInRange, 119);
    } else {  // a reloading run starts with no range found; whether any data was found stays
      EXPECT_EQ(session.range.firstInRange, -1);
      EXPECT_EQ(session.range.lastInRange, -1);
      EXPECT_EQ(session.range.hasRangeData, rangeBefore.hasRangeData);
    }
    // Tables of the old track are gone; no tab is shown after a cancel.
    for (int tab = 0; tab < kReportTabCount; ++tab) EXPECT_EQ(session.reports.reportBuilt[tab], 0) << tab;
    EXPECT_EQ(session.reports.grids[TAB_DRIVE].GetRowCount(), 0);
    EXPECT_EQ(session.currentTab, -1);
    EXPECT_FALSE(session.runInProgress);
  }
}

// A run that does not reload, cancelled in any of its stages, leaves the
// track and its range exactly as they were.
TEST_F(JobTest, ACancelledRerunLeavesTheTrackAsItWas) {
  RunArguments rerun;
  rerun.reload = false;
  rerun.clearMarks = true;
  const std::pair<const char*, size_t> stages[] = {{"Loading(3/5)", 0}, {"Loading(4/5)", 2}, {"Loading(5/5)", 2}};
  for (const auto& [step, fuelRecords] : stages) {
    SCOPED_TRACE(step);
    FirstRun();
    const TrackPicture before(session.track);
    const RangeIndices range = session.range;
    observer.cancelInStep = step;
    EXPECT_EQ(Run(rerun), RunOutcome::Cancelled);
    observer.cancelInStep.clear();
    ExpectSameTrack(TrackPicture(session.track), before);
    EXPECT_EQ(session.range.firstInRange, range.firstInRange);
    EXPECT_EQ(session.range.lastInRange, range.lastInRange);
    EXPECT_EQ(session.range.hasRangeData, range.hasRangeData);
    EXPECT_EQ(session.oilInfos.size(), fuelRecords);
  }
}

TEST_F(JobTest, MessagesOfARunComeOnceOnTheCallersThreadWhenItIsFinished) {
  notifier.Clear();
  notifier.ExpectContaining("missing.gog");
  notifier.ExpectContaining("No data in range");
  session.recordings = {dir.File("a.gog"), dir.File("missing.gog")};
  session.rangeStart = LocalTimeFromFieldsForTest(20, 0, 0);
  RunArguments args;
  args.lookupAddresses = false;
  auto job = AnalysisJob::Start(session, args, parser, observer);
  ASSERT_TRUE(job);
  observer.WaitForEnd();
  EXPECT_TRUE(notifier.messages.empty()) << "a message came before Finish";
  EXPECT_EQ(job->Finish(), RunOutcome::Done);
  ASSERT_EQ(notifier.messages.size(), 2u) << testing::PrintToString(notifier.messages);
  EXPECT_NE(notifier.messages[0].text.find("missing.gog"), std::string::npos);
  EXPECT_EQ(notifier.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(notifier.messages[1].text.rfind("No data in range\n", 0), 0u);
  EXPECT_EQ(notifier.messages[1].icon, MessageIcon::None);
  job->Finish();
  EXPECT_EQ(notifier.messages.size(), 2u);
}

TEST_F(JobTest, AJobDroppedBeforeFinishCancelsAndCommitsNothing) {
  FirstRun();
  const TrackPicture before(session.track);
  session.recordings = {dir.File("b.gog")};
  observer.Hold();
  auto job = AnalysisJob::Start(session, RunArguments{}, parser, observer);
  ASSERT_TRUE(job);
  observer.WaitUntilHeldOrEnded();
  // While it runs, the session takes no second run.
  EXPECT_FALSE(AnalysisJob::Start(session, RunArguments{}, parser, observer));
  observer.Release();
  job.reset();
  EXPECT_TRUE(observer.Saw("end"));
  ExpectSameTrack(TrackPicture(session.track), before);
  EXPECT_EQ(cancelRequested.load(), 0);
  EXPECT_FALSE(session.runInProgress);
  EXPECT_EQ(Run(RunArguments{}), RunOutcome::Done);
  EXPECT_EQ(session.track.GetSize(), 60);
}

// A run on the caller's own thread has ended when Start returns, with every
// observer call made on that thread, and commits what a worker's run commits.
TEST_F(JobTest, ARunOnTheCallersThreadEndsInStartAndCommitsTheSame) {
  FirstRun();
  const TrackPicture byWorker(session.track);
  std::vector<std::string> workerTables;
  for (const ReportGrid& grid : session.reports.grids) workerTables.push_back(GridText(grid));

  class ThreadObserver : public RunObserver {
   public:
    void SetRange(int64_t) override { Note(); }
    void SetPosition(int64_t) override { Note(); }
    void SetStepLine(const std::string&) override { Note(); }
    void SetStatusLine(const std::string&) override { Note(); }
    void End() override {
      Note();
      ended = true;
    }
    void Note() { elsewhere = elsewhere || std::this_thread::get_id() != caller; }
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false, ended = false;
  } here;
  auto job = AnalysisJob::Start(session, RunArguments{}, parser, here, quorvan::JobThread::Caller);
  ASSERT_TRUE(job);
  EXPECT_TRUE(here.ended && job->HasEnded()) << "Start returned before the run ended";
  EXPECT_FALSE(here.elsewhere) << "an observer call came from another thread";
  EXPECT_TRUE(session.runInProgress) << "the result went in before Finish";
  EXPECT_EQ(job->Finish(), RunOutcome::Done);
  ExpectSameTrack(TrackPicture(session.track), byWorker);
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    ShowReportTab(session, tab);
    EXPECT_EQ(GridText(session.reports.grids[tab]), workerTables[static_cast<size_t>(tab)]) << tab;
  }
}

// A session that shows its runs takes every table and the run's view from
// the run's worker, whichever command ran it: showing a tab or the map then
// builds nothing. A cancelled run commits no view, and the tables it cleared
// stay unbuilt; a run that did not start leaves the view there was.
TEST_F(JobTest, ASessionThatShowsItsRunsTakesEveryTableAndTheViewFromTheRun) {
  session.showsRuns = true;
  RunArguments rerun;
  rerun.reload = false;
  rerun.lookupAddresses = false;  // as after saving fill-ups
  struct Case {
    const char* name;
    RunArguments args;
    const char* cancelInStep;
    bool view;
  };
  const Case cases[] = {{"a whole run", RunArguments{}, "", true},
                        {"a run without address lookup", rerun, "", true},
                        {"a cancelled run", RunArguments{}, "Loading(5/5)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer.cancelInStep = c.cancelInStep;
    observer.cancelAtPosition = 1;
    EXPECT_EQ(Run(c.args), c.view ? RunOutcome::Done : RunOutcome::Cancelled);
    observer.cancelInStep.clear();
    for (int tab = 0; tab < kReportTabCount; ++tab) EXPECT_EQ(session.reports.reportBuilt[tab], c.view) << tab;
    ASSERT_EQ(session.view != nullptr, c.view);
    if (!c.view) continue;
    const quorvan::RunView& view = *session.view;
    EXPECT_EQ(view.trackSize, session.track.GetSize());
    const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(SessionEventInputs(session));
    EXPECT_EQ(view.events.size(), events.size());
    EXPECT_EQ(view.drives.size(), quorvan::DriveSpans(events).size());
    ASSERT_FALSE(view.drives.empty());
    EXPECT_GT(view.routePieces, 0);
    EXPECT_GT(view.routeMarkers, 0);
    EXPECT_EQ(view.allDrives.firstSample, 0);
    EXPECT_EQ(view.allDrives.lastSample, session.track.GetSize() - 1);
    // The markers carry the addresses of the committed track.
    const CGps& start = session.track[view.drives.front().first];
    ASSERT_TRUE(start.addressSet);
    EXPECT_NE(view.routeJson.find("\"address\":\"" + start.address + "\""), std::string::npos);
  }
  const std::shared_ptr<const quorvan::RunView> before = (Run(RunArguments{}), session.view);
  session.rangeEnd = session.rangeStart - 1;
  EXPECT_EQ(Run(RunArguments{}), RunOutcome::NotStarted);
  EXPECT_EQ(session.view, before);
}

// A run asked for one table builds that table alone, the same as a run that
// builds them all; the others are built when shown.
TEST_F(JobTest, ARunForOneTableBuildsItAloneAndTheSame) {
  FirstRun();
  const std::string allBuilt = GridText(session.reports.grids[TAB_SUMMARY]);
  RunArguments args;
  args.tab = args.onlyTab = TAB_SUMMARY;
  ASSERT_EQ(Run(args), RunOutcome::Done);
  for (int tab = 0; tab < kReportTabCount; ++tab)
    EXPECT_EQ(session.reports.reportBuilt[tab], tab == TAB_SUMMARY) << tab;
  EXPECT_EQ(GridText(session.reports.grids[TAB_SUMMARY]), allBuilt);
}

// A session that opened its store for reading only (as the command line
// does) has its run read the store the same way: a store that went away
// meanwhile is reported, not made anew.
TEST_F(JobTest, ARunOfASessionThatOnlyReadsMakesNoStore) {
  const std::string path = session.store.Path();
  session.store.OpenStore(path, CDBManager::Access::ReadOnly);
  ASSERT_TRUE(session.store.IsOpen()) << session.store.LastError();
  std::filesystem::remove(path);
  notifier.ExpectContaining("it does not exist");
  EXPECT_EQ(Run(RunArguments{}), RunOutcome::Done);
  EXPECT_FALSE(std::filesystem::exists(path)) << "a run of a session that only reads made a fuel database";
  EXPECT_FALSE(session.track.IsEmpty());
}

// Every command that runs the analysis returns while its worker is held;
// the caller finishes it after End, as a window does.
TEST_F(JobTest, NoCommandWaitsForItsRun) {
  FirstRun();
  std::filesystem::copy_file(std::string(QUORVAN_SOURCE_DIR) + "/data/template/report_template.xlsm",
                             dir.File("template.xlsm"));
  session.templatePath = dir.File("template.xlsm");
  struct Command {
    const char* name;
    std::function<std::function<void()>()> start;  // returns the finishing step, or nothing
  };
  const Command commands[] = {
      {"play",
       [&]() -> std::function<void()> {
         std::shared_ptr<AnalysisJob> job = AnalysisJob::Start(session, RunArguments{}, parser, observer);
         if (!job) return {};
         return [job] { EXPECT_EQ(job->Finish(), RunOutcome::Done); };
       }},
      {"save oil",
       [&]() -> std::function<void()> {
         std::shared_ptr<quorvan::SaveOilJob> job = quorvan::SaveOilJob::Start(session, parser, observer);
         if (!job) return {};
         return [job, this] {
           EXPECT_EQ(job->Finish(), RunOutcome::Done);
           EXPECT_EQ(session.currentTab, TAB_FUEL);
         };
       }},
      {"spreadsheet report",
       [&]() -> std::function<void()> {
         ReportForm form = InitialReportForm(session);
         form.startHour = 8;
         form.endHour = 9;
         form.endMinute = 0;
         std::shared_ptr<quorvan::SpreadsheetReportJob> job =
             quorvan::SpreadsheetReportJob::Start(session, form, dir.File("report.xlsm"), parser, observer);
         if (!job) return {};
         return [job, this] {
           const int counter = session.reportCounter.reportCounter;
           std::string opened;
           const std::thread::id caller = std::this_thread::get_id();
           EXPECT_EQ(job->Finish([&](const std::string& path) {
             EXPECT_EQ(std::this_thread::get_id(), caller);
             opened = path;
           }),
                     SpreadsheetReportResult::Written);
           EXPECT_EQ(opened, dir.File("report.xlsm"));
           EXPECT_TRUE(std::filesystem::exists(opened));
           EXPECT_EQ(session.reportCounter.reportCounter, counter + 1);
           // The report ran on its own copy of the selection: 08:00-09:00.
           EXPECT_EQ(session.rangeStart, LocalTimeFromFieldsForTest(0, 0, 0));
           EXPECT_EQ(session.rangeEnd, LocalTimeFromFieldsForTest(23, 59, 59));
           EXPECT_EQ(session.range.lastInRange, 59);  // the drive at 08:10 only
           for (int tab = 0; tab < kReportTabCount; ++tab) EXPECT_EQ(session.reports.reportBuilt[tab], 1) << tab;
           EXPECT_EQ(session.currentTab, TAB_SPEED);
         };
       }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    observer.Hold();
    const std::function<void()> finish = command.start();
    ASSERT_TRUE(finish);
    observer.WaitUntilHeldOrEnded();
    EXPECT_TRUE(observer.WasHeld()) << "the command waited for its run";
    EXPECT_TRUE(session.runInProgress);
    observer.Release();
    observer.WaitForEnd();
    finish();
    EXPECT_FALSE(session.runInProgress);
    observer.Reset();
  }
}

}  // namespace
