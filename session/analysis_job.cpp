#include "session/analysis_job.h"

#include <atomic>
#include <exception>
#include <thread>

#include "base/run_control.h"
#include "session/run_stages.h"

namespace quorvan {

struct AnalysisJob::Work {
  RunInputs inputs;
  RunResult result;
  BeforeRun beforeRun;
  AfterRun afterRun;
  bool emptyRange = false;      // the selection's range ends before it starts: no stages
  bool beforeSucceeded = true;  // what the work before the run said
  RunObserver* observer = nullptr;
  std::atomic<bool> ended{false};
  std::thread worker;
  std::exception_ptr failure;  // what ended the worker's run (memory that ran out), for Finish

  void Run() {
    if (beforeRun) beforeSucceeded = beforeRun(result.messages, *observer);
    if (beforeSucceeded && !emptyRange) {
      RunStages(inputs, result, *observer);
      if (afterRun) afterRun(result, ResultReportInputs(inputs, result));
    } else {
      result.outcome = RunOutcome::NotStarted;
    }
    ended.store(true);
    observer->End();
  }
};

namespace {
// What a run's start does to the session whether or not the run goes on.
void MarkLoaded(AnalysisSession& session) {
  session.carInfo = RunCarInfo(session.carInfo);
  session.dataLoaded = true;
}

// What a run of a range that ends before it starts does instead of running.
void MarkEmptyRange(AnalysisSession& session, const RunSelection& selection) {
  MarkLoaded(session);
  session.ruleCaptions = BuildRuleCaptions(session.settings, session.skin, selection.rangeStart, selection.rangeEnd);
}
}  // namespace

std::string RunCarInfo(const std::string& carInfo) { return carInfo.empty() ? "0000" : carInfo; }

RunSelection SelectionOf(const AnalysisSession& session) {
  return {session.recordings, session.recordingHints, session.carInfo, session.rangeStart, session.rangeEnd};
}

std::unique_ptr<AnalysisJob> AnalysisJob::Start(AnalysisSession& session, const RunArguments& args,
                                                const CMP4TextParser& parser, RunObserver& observer, JobThread thread) {
  return Start(session, args, SelectionOf(session), parser, observer, {}, {}, thread);
}

std::unique_ptr<AnalysisJob> AnalysisJob::Start(AnalysisSession& session, const RunArguments& args,
                                                RunSelection selection, const CMP4TextParser& parser,
                                                RunObserver& observer, AfterRun afterRun, BeforeRun beforeRun,
                                                JobThread thread) {
  if (session.runInProgress) return nullptr;
  const bool emptyRange = selection.rangeEnd < selection.rangeStart;
  if (emptyRange && !beforeRun) {
    MarkEmptyRange(session, selection);
    return nullptr;
  }
  selection.carInfo = RunCarInfo(selection.carInfo);

  auto work = std::make_unique<Work>();
  RunInputs& in = work->inputs;
  in.args = args;
  in.selection = std::move(selection);
  in.parser = parser;
  in.settings = session.settings;
  in.skin = session.skin;
  in.style = session.style;
  for (int tab = 0; tab < kReportTabCount; ++tab) in.gridWidths[tab] = session.gridWidths[tab];
  in.addressesToCome = session.addressesToCome;
  in.buildView = session.showsRuns;
  in.gisPath = session.gisPath;
  in.gisProblemTold = session.gisProblemTold;
  in.fuel = {session.store.IsOpen() ? session.store.Path() : std::string(), session.store.BusyTimeout(),
             in.selection.carInfo, session.store.OpenedAccess()};
  in.stepTitle = session.skin.GetText(TXT_WaitForLoading);

  // A reloading run starts from an empty track with no range found yet; the
  // others go on from the session's track and marks.
  RunResult& result = work->result;
  result.range = session.range;
  if (args.reload) {
    result.range.firstInRange = -1;
    result.range.lastInRange = -1;
  } else {
    result.track = session.track;
  }
  work->afterRun = std::move(afterRun);
  work->beforeRun = std::move(beforeRun);
  work->emptyRange = emptyRange;
  work->observer = &observer;

  session.runInProgress = true;
  Work* running = work.get();
  if (thread == JobThread::Caller)
    running->Run();
  else
    running->worker = std::thread([running] {
      try {
        running->Run();
      } catch (...) {
        running->failure = std::current_exception();
        running->ended.store(true);
        running->observer->End();
      }
    });
  return std::unique_ptr<AnalysisJob>(new AnalysisJob(session, std::move(work)));
}

AnalysisJob::AnalysisJob(AnalysisSession& session, std::unique_ptr<Work> work)
    : session_(session), work_(std::move(work)) {}

AnalysisJob::~AnalysisJob() {
  if (finished_) return;
  Cancel();
  if (work_->worker.joinable()) work_->worker.join();
  cancelRequested.store(0);
  session_.runInProgress = false;
}

void AnalysisJob::Cancel() { cancelRequested.store(1); }

bool AnalysisJob::HasEnded() const { return work_->ended.load(); }

RunOutcome AnalysisJob::Finish() {
  RunResult& result = work_->result;
  if (finished_) return result.outcome;
  if (work_->worker.joinable()) work_->worker.join();
  finished_ = true;
  if (work_->failure) {
    // Nothing of a run that failed reaches the session; the caller hears why.
    session_.runInProgress = false;
    cancelRequested.store(0);
    std::rethrow_exception(work_->failure);
  }

  AnalysisSession& session = session_;
  if (result.outcome == RunOutcome::NotStarted) {
    // The work before the run failed, or there was no range to run: nothing
    // of the run reaches the session.
    session.runInProgress = false;
    cancelRequested.store(0);
    if (work_->beforeSucceeded) MarkEmptyRange(session, work_->inputs.selection);
    result.messages.DeliverTo(*session.notifier);
    return result.outcome;
  }

  // The whole result goes in before anyone is told anything, so a message
  // box that lets the window repaint shows the new data only.
  const RunArguments& args = work_->inputs.args;
  MarkLoaded(session);
  session.ruleCaptions = result.ruleCaptions;
  if (args.reload) {
    session.currentTab = -1;
    session.logsRead = result.logsRead;
    session.logsWithSamples = result.logsWithSamples;
    session.logOutcomes = std::move(result.logOutcomes);
  }
  session.track = std::move(result.track);
  session.range = result.range;
  session.oilInfos = std::move(result.oilInfos);
  session.oilGps = std::move(result.oilGps);
  session.ecoStart = result.ecoStart;
  session.reports.ReplaceWith(std::move(result.reports));
  if (work_->inputs.buildView) session.view = result.outcome == RunOutcome::Done ? std::move(result.view) : nullptr;
  session.runInProgress = false;
  cancelRequested.store(0);

  result.messages.DeliverTo(*session.notifier);
  if (result.outcome == RunOutcome::Cancelled) return result.outcome;
  if (!session.range.hasRangeData) session.notifier->ShowMessage(NoRecordingInRangeText(session), MessageIcon::None);
  ShowReportTab(session, args.tab);
  return result.outcome;
}

}  // namespace quorvan
