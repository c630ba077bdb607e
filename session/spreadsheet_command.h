#pragma once
// The spreadsheet report command, without a window: the form's checks, the
// report's time window on the two dates of the selection, the analysis run
// again with addresses, the workbook written from the template, and the
// report counter advanced.
#include <memory>
#include <optional>
#include <string>

#include "export/spreadsheet_report.h"
#include "session/analysis_job.h"

namespace quorvan {

enum class SpreadsheetReportResult {
  Written,
  FormError,         // a form value is out of its range (told to the user)
  SpanError,         // the window is not 1 to 1439 minutes (the skin's XlsTimeError told)
  TargetIsAnInput,   // the target is a file the analysis reads (told): nothing happened
  WriteFailed,       // the workbook could not be written (told); the counter stays
  CounterNotStored,  // the workbook was written, but Config.ini could not be updated (told)
  NotStarted,        // another run of the session is going: nothing happened
};

// The form as a new report starts it: company and branch from the
// configuration, the next report number, the selection's dates.
ReportForm InitialReportForm(const AnalysisSession& session);

// The report's range: the dates of a selection's two ends with the form's
// start and end times (the end taking in its whole minute).
void ReportRange(int64_t rangeStart, int64_t rangeEnd, const ReportForm& form, int64_t& start, int64_t& end);

// The report's own selection: the session's logs and car, and its range.
// The session's selection stays as the user set it.
RunSelection ReportSelection(const AnalysisSession& session, const ReportForm& form);

// The checks made before the user is asked for a file: the form's values,
// then the window of 1 to 1439 minutes. Tells the user about the first
// problem and returns it; nothing when the report can go ahead.
std::optional<SpreadsheetReportResult> CheckSpreadsheetReport(const AnalysisSession& session, const ReportForm& form);

// The report as a job. The run re-analyses the report's selection without
// reloading, with the marks cleared and with address lookup; then, still on
// the worker because a long table takes a while to write, all eight tables
// are built and the workbook is written into target (which keeps its old
// contents when that fails). The report goes on whatever the run's outcome.
//
// The report number and the counter are taken from Config.ini as it is
// then, and the raised counter (with the form's company and branch) is
// stored at once, all under Config.ini's lock: reports made at the same time
// by other programs get numbers of their own. A form still showing the
// number the session proposed gets the next free one; a number the user
// typed is kept.
class SpreadsheetReportJob {
 public:
  // Null when a check failed or the run did not start; refusal then says
  // which (a check's failure was told to the user).
  static std::unique_ptr<SpreadsheetReportJob> Start(AnalysisSession& session, ReportForm form, std::string target,
                                                     const CMP4TextParser& parser, RunObserver& observer,
                                                     SpreadsheetReportResult* refusal = nullptr);
  ~SpreadsheetReportJob();

  void Cancel() { run_->Cancel(); }
  bool HasEnded() const { return run_->HasEnded(); }

  // On the starting thread, after the observer's End: finishes the run (its
  // commit, its messages, the speed tab), then tells what writing the
  // workbook met. A written workbook goes to opener, and the session takes
  // the counter and the four keys as they were stored.
  SpreadsheetReportResult Finish(const WorkbookOpener& opener = {});
  // The number the written report carries.
  const std::string& ReportNumber() const;
  // How the report's analysis run ended, once Finish has run; what it
  // committed is in the session as after any run.
  RunOutcome AnalysisOutcome() const { return analysisOutcome_; }

 private:
  struct Workbook;
  SpreadsheetReportJob(AnalysisSession& session, std::unique_ptr<Workbook> workbook);

  AnalysisSession& session_;
  std::unique_ptr<Workbook> workbook_;
  std::optional<SpreadsheetReportResult> result_;
  RunOutcome analysisOutcome_ = RunOutcome::NotStarted;
  // Last, so that it goes first: the worker is done before the workbook's
  // state it writes into goes away.
  std::unique_ptr<AnalysisJob> run_;
};

// The whole report, waiting for its run: Start and Finish at once. On
// success the session's report counter has advanced, and reportNumber (when
// given) receives the report's number.
SpreadsheetReportResult MakeSpreadsheetReport(AnalysisSession& session, ReportForm form, const std::string& target,
                                              const CMP4TextParser& parser, RunObserver& observer,
                                              const WorkbookOpener& opener = {}, std::string* reportNumber = nullptr);

}  // namespace quorvan
