#pragma once
// An analysis run as a job that a window can host without freezing or racing.
//
// How a window uses it (the command line does the same and simply waits):
//
//   On the UI thread:
//     job = quorvan::AnalysisJob::Start(session, args, parser, observer);
//     if (!job) ...;  // the run did not start (see Start)
//   Start copies everything the run needs and returns at once. From then on
//   the session is the window's alone: the worker never touches it, so views
//   may read the track, the tables and the fuel records as before. Nothing in
//   the session changes until Finish.
//
//   On the worker thread: the observer's calls (RunObserver). Turn each into
//   a queued signal; never touch a widget or the session from them. The last
//   call is observer.End().
//
//   On the UI thread again, once End has been seen (through its queued
//   signal):
//     RunOutcome outcome = job->Finish();
//     job.reset();
//   Finish commits the run's result into the session in one step, shows the
//   run's messages through the session's notifier (once each, on this
//   thread), then, for a run that was not cancelled, says when no sample lay
//   in the range and builds and shows the requested tab (ShowReportTab).
//
//   Cancel: job->Cancel() (or cancelRequested = 1, from any thread). The run
//   still ends with End(); Finish then commits what a cancel keeps and resets
//   the flag.
//
// The observer and the session must outlive the job. One job per session at
// a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/log_parser.h"
#include "acquisition/track_join.h"
#include "analysis/rule_captions.h"
#include "base/notifier.h"
#include "session/load_pipeline.h"
#include "session/run_view.h"

namespace quorvan {

class RunObserver;

// What a run analyses: the logs, the car whose fill-ups count, the range.
struct RunSelection {
  std::vector<std::string> recordings;
  LogLoadHints hints;      // what is known of the recordings before they are read (may be empty)
  std::string carInfo;     // empty: "0000"
  int64_t rangeStart = 0;  // inclusive at both ends
  int64_t rangeEnd = 0;
};

// The selection the session's controls hold.
RunSelection SelectionOf(const AnalysisSession& session);

// The car whose fill-ups a run uses: the one given, "0000" when none is.
std::string RunCarInfo(const std::string& carInfo);

// What a run builds apart from the session, and Finish commits into it.
//
// What a cancel keeps: the stages run in order, and a stage counts as
// finished when no cancel was seen by its end. What the finished stages
// produced is committed; what the stage that saw the cancel and every later
// stage wrote is taken back, so nothing half built reaches the session. Two
// stages keep part of their work, as they always have: the loading keeps the
// logs it read before the cancel (joined and sorted, with distances 0 when
// the distance stage did not finish), and the address stage keeps the
// addresses it looked up before the cancel. The report tables are committed
// only when they were built from the committed track (the address stage
// succeeded); otherwise the session's tables are cleared, to be rebuilt from
// the new track when a tab is shown. The captions, the fuel arrays (empty
// unless the fuel stage finished), the range indices (reset by a reloading
// run) and, for a reloading run, the counts of logs read are committed
// either way.
struct RunResult {
  RunOutcome outcome = RunOutcome::Done;
  CSortGpsArray track;
  RangeIndices range;
  std::vector<COilInfo> oilInfos;
  std::vector<COilGps> oilGps;
  bool ecoStart = false;
  ReportRegistry reports;
  RuleCaptions ruleCaptions;
  int logsRead = 0;                     // reloading runs only
  int logsWithSamples = 0;              // reloading runs only
  std::vector<LogOutcome> logOutcomes;  // reloading runs only: what loading found of each recording
  // A log could not be read for want of memory: an empty range may then
  // hold recordings, and the run says only what it could not read.
  bool logsNotReadForMemory = false;
  MessageQueue messages;  // for the user, in the order the run met them
  // For a session that shows its runs (AnalysisSession::showsRuns), a run
  // that got through builds every table and the view of the run too; a
  // cancelled one has none and commits none.
  std::shared_ptr<const RunView> view;
};

// Work a caller adds to the end of a run, on the worker thread, after the
// result is settled and before End(): it may build tables (through inputs,
// which point into the result) and must keep its messages in its own queue.
using AfterRun = std::function<void(RunResult& result, const ReportInputs& inputs)>;

// Work a caller puts before a run, on the worker thread, that decides
// whether the run goes on: the stages run only when it returns true. It
// tells the user through messages (delivered by Finish) and may report
// its progress to the observer. When it returns false the run ends with
// RunOutcome::NotStarted and Finish changes nothing in the session.
using BeforeRun = std::function<bool(MessageQueue& messages, RunObserver& observer)>;

class AnalysisJob {
 public:
  // Starts a run of the session's selection on a worker thread and returns
  // at once. Returns null when the run does not start: when the range ends
  // before it starts (then, as a run's start does, the car text defaults to
  // "0000", the session counts as loaded and the captions are rebuilt; no
  // message), or when another job of this session has not finished (then
  // nothing happens).
  static std::unique_ptr<AnalysisJob> Start(AnalysisSession& session, const RunArguments& args,
                                            const CMP4TextParser& parser, RunObserver& observer,
                                            JobThread thread = JobThread::Worker);
  // The same for a selection of the caller's own (the session's selection
  // stays as it is), with work added at the end of the run, or before it.
  // Work before a run always starts, even for a range that ends before it
  // starts: once it has succeeded, Finish does what Start does for such a
  // range and returns RunOutcome::NotStarted.
  static std::unique_ptr<AnalysisJob> Start(AnalysisSession& session, const RunArguments& args, RunSelection selection,
                                            const CMP4TextParser& parser, RunObserver& observer, AfterRun afterRun = {},
                                            BeforeRun beforeRun = {}, JobThread thread = JobThread::Worker);

  // A job dropped before Finish cancels its run, waits for the worker and
  // commits nothing.
  ~AnalysisJob();
  AnalysisJob(const AnalysisJob&) = delete;
  AnalysisJob& operator=(const AnalysisJob&) = delete;

  // Asks the run to stop at its next test; any thread.
  void Cancel();
  // Whether the worker has reached its end (End() is being or was called).
  bool HasEnded() const;

  // On the thread that started the job: waits for the worker if it is still
  // going (only the blocking forms rely on that), commits the result and
  // delivers the messages as described above. A second call returns the
  // same outcome and does nothing.
  RunOutcome Finish();

 private:
  struct Work;
  explicit AnalysisJob(AnalysisSession& session, std::unique_ptr<Work> work);

  AnalysisSession& session_;
  std::unique_ptr<Work> work_;
  bool finished_ = false;
};

}  // namespace quorvan
