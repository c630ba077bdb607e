#pragma once
// Storing the edited fuel table, and the run that recomputes the economies.
#include <memory>

#include "session/analysis_job.h"

namespace quorvan {

// The run after a save: the fuel tab, without reloading the logs, keeping
// the marks, without address lookup.
RunArguments SaveOilRunArguments();

// The SaveOil command as a job a window hosts as it hosts a run (see
// AnalysisJob). Start copies the fuel table's edits into the session's
// fill-ups and returns at once; the worker saves a copy of them through a
// connection of its own to the session's fuel database and, once they are
// saved, runs the analysis again (SaveOilRunArguments). While another
// program holds the database the save waits up to the store's busy timeout;
// Cancel ends that wait (or a save not yet begun), and later cuts the run
// short as it cuts any run.
class SaveOilJob {
 public:
  // Null when nothing started: another run of the session is going, a
  // fill-up of the table cannot be stored as it shows (a new one without its
  // date or time, a quantity out of range: told at once, naming it; the edits
  // stay), or the session has no fuel database open (told at once; the edits
  // stay).
  static std::unique_ptr<SaveOilJob> Start(AnalysisSession& session, const CMP4TextParser& parser,
                                           RunObserver& observer);
  ~SaveOilJob();
  SaveOilJob(const SaveOilJob&) = delete;
  SaveOilJob& operator=(const SaveOilJob&) = delete;

  void Cancel() { run_->Cancel(); }
  bool HasEnded() const { return run_->HasEnded(); }

  // On the starting thread, after the observer's End. A save that failed or
  // was cancelled is told, and nothing is re-run (that would reload the
  // records and lose the edits): the table keeps the edits, the fill-ups
  // keep what the attempt stored so that saving again stores nothing twice,
  // and the outcome is RunOutcome::NotStarted. After a good save: the run's
  // outcome, finished as AnalysisJob::Finish does (the fuel tab shown). A
  // second call returns the same outcome and does nothing.
  RunOutcome Finish();
  // Whether the fill-ups were saved; known once the worker has ended.
  bool Saved() const;

 private:
  struct Save;
  SaveOilJob(AnalysisSession& session, std::unique_ptr<Save> save);

  AnalysisSession& session_;
  std::unique_ptr<Save> save_;
  bool finished_ = false;
  RunOutcome outcome_ = RunOutcome::NotStarted;
  // Last, so that it goes first: the worker is done before the save's state
  // it writes into goes away.
  std::unique_ptr<AnalysisJob> run_;
};

// The SaveOil command, waiting for the save and its run. Returns whether the
// save succeeded.
bool SaveOilCommand(AnalysisSession& session, const CMP4TextParser& parser, RunObserver& observer);

}  // namespace quorvan
