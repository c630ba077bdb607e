/*
 * Makes the spreadsheet report in three steps: checks on the session, an analysis run whose worker
 * builds the tables and writes the workbook, and a finish that brings the outcome back to the
 * session. Start copies what the writer needs into a Workbook and gives the run a callback to its
 * Write. The report counter is raised only once the workbook is written, under a file lock.
 * Messages from the writing wait in a queue until Finish delivers them. MakeSpreadsheetReport
 * joins Start and Finish for callers that need no job of their own.
 */
#include "session/spreadsheet_command.h"

#include <ctime>

#include "analysis/date_time_text.h"
#include "base/file_lock.h"
#include "base/local_time.h"
#include "base/notifier.h"
#include "export/report_grid_table.h"

namespace quorvan {

namespace {
// std::tm counts years from 1900 and months from 0, so a tm_year of 124 and a tm_mon of 0 mean
// January 2024.
std::string DateText(const std::tm& d) { return ReportDateText(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday); }

// The report's run: the speed tab, the loaded track, marks set afresh for
// the report's window, with addresses.
RunArguments ReportRunArguments() {
  return {.tab = TAB_SPEED, .reload = false, .clearMarks = true, .lookupAddresses = true};
}
}  // namespace

ReportForm InitialReportForm(const AnalysisSession& session) {
  ReportForm form;
  form.companyName = session.config.GetValue(CFG_CompanyName);
  form.branchName = session.config.GetValue(CFG_BranchName);
  // A proposal, not a reservation: the number is settled in WriteNumbered, once the lock is held.
  form.reportNumber = NextReportNumber(session.reportCounter);
  form.startDateText = DateText(LocalCalendar(session.rangeStart));
  form.endDateText = DateText(LocalCalendar(session.rangeEnd));
  return form;
}

void ReportRange(int64_t rangeStart, int64_t rangeEnd, const ReportForm& form, int64_t& start, int64_t& end) {
  // The days come from the session's range, and only the hours and minutes from the form. The
  // closing 59 seconds take in the whole last minute: 08:00 to 17:30 runs from 08:00:00 to
  // 17:30:59.
  const std::tm startDay = LocalCalendar(rangeStart), endDay = LocalCalendar(rangeEnd);
  start =
      PickerTime(startDay.tm_year + 1900, startDay.tm_mon + 1, startDay.tm_mday, form.startHour, form.startMinute, 0);
  end = PickerTime(endDay.tm_year + 1900, endDay.tm_mon + 1, endDay.tm_mday, form.endHour, form.endMinute, 59);
}

RunSelection ReportSelection(const AnalysisSession& session, const ReportForm& form) {
  // Starts from the session's own selection and replaces just the time window.
  RunSelection selection = SelectionOf(session);
  ReportRange(session.rangeStart, session.rangeEnd, form, selection.rangeStart, selection.rangeEnd);
  return selection;
}

// A refusal has already been shown to the user when it is returned, so callers add no message of
// their own. An empty result means that the report may go ahead.
std::optional<SpreadsheetReportResult> CheckSpreadsheetReport(const AnalysisSession& session, const ReportForm& form) {
  if (const auto problem = FindFormProblem(form)) {
    session.notifier->ShowMessage(FormProblemMessage(*problem, session.skin), MessageIcon::Warning);
    return SpreadsheetReportResult::FormError;
  }
  // Needs a form that passed the check above, as its hours and minutes make the window.
  const RunSelection selection = ReportSelection(session, form);
  if (!IsReportSpanAccepted(selection.rangeStart, selection.rangeEnd)) {
    session.notifier->ShowMessage(session.skin.GetText(TXT_XlsTimeError), MessageIcon::None);
    return SpreadsheetReportResult::SpanError;
  }
  return std::nullopt;
}

// The form's start and end as the tables write dates and times, so that the
// printable sheet shows one form of them.
ReportShownTexts ShownTexts(const AnalysisSession& session, const ReportForm& form) {
  // Only the date is taken from day; its own time of day gives way to the form's.
  auto moment = [&](int64_t day, int hour, int minute) {
    const std::tm d = LocalCalendar(day);
    const GridDateTime fields{d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, hour, minute, 0};
    return DateTextOf(fields, session.style) + " " + MinuteTimeText(hour, minute, session.style);
  };
  ReportShownTexts shown;
  shown.startMoment = moment(session.rangeStart, form.startHour, form.startMinute);
  shown.endMoment = moment(session.rangeEnd, form.endHour, form.endMinute);
  shown.endTime = MinuteTimeText(form.endHour, form.endMinute, session.style);
  shown.speedUnit = session.settings.unitText;
  // The over-speed table's top speed.
  shown.headingUnits[TAB_OVERSPEED] = {"", "", "", "", "", session.settings.unitText};
  return shown;
}

// The keys a written report stores at once.
constexpr int kReportKeys[] = {CFG_LastRunDay, CFG_LastReportNum, CFG_CompanyName, CFG_BranchName};

// What the worker needs to write the workbook, and what it met doing so.
struct SpreadsheetReportJob::Workbook {
  // Copies, so that the writing does not have to read the session while the run goes on.
  std::string templatePath, target, configPath;
  ReportContent content;                         // everything but the tables, which the run builds
  bool numberProposed = false;                   // the form shows the number the session proposed
  std::string numberNotTaken, counterNotStored;  // the skin's words for what may go wrong
  MessageQueue messages;
  // Set while the run writes and read by Finish after it. stored can be true only if written is.
  bool written = false, stored = false;
  CIniConfigSetup config;  // Config.ini as it was stored with the report

  void Write(RunResult& result, const ReportInputs& inputs) {
    // Owns the tables until the workbook is written, since content holds only plain pointers to
    // them.
    std::vector<std::unique_ptr<ReportGridTable>> tables;
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      result.reports.BuildReport(tab, inputs);
      tables.push_back(std::make_unique<ReportGridTable>(result.reports.grids[tab], tab, inputs));
      content.tables[static_cast<size_t>(tab)] = tables.back().get();
    }
    WriteNumbered();
    // The tables go away when this function returns, so the pointers to them are cleared first.
    content.tables = {};
  }

  // Reads the counter, writes the report with its number and stores the
  // raised counter, holding Config.ini's lock from the read to the store.
  void WriteNumbered() {
    const quorvan::ExclusiveFileLock lock(quorvan::LockFileFor(configPath));
    // Without the lock nothing is written and both flags stay false, which Finish reports as
    // WriteFailed.
    if (!lock.Held()) {
      messages.ShowMessage(quorvan::FillMessage(numberNotTaken, {target, lock.Error()}), MessageIcon::Error);
      return;
    }
    // Read again under the lock, because another report may have raised the stored counter since
    // the session read it.
    config.ReadAll();
    ReportCounter counter = StartOfDayBookkeeping(config, TodayText());
    // A proposed number moves on to the next free one, while a number the user typed is kept. The
    // counter goes up by one in either case.
    if (numberProposed) content.form.reportNumber = NextReportNumber(counter);
    written = WriteSpreadsheetReport(templatePath, target, content, messages);
    // Leaves the stored counter as it was, so a failed report uses up no number.
    if (!written) return;
    ++counter.reportCounter;
    config.SetValue(CFG_LastRunDay, counter.lastRunDay);
    config.SetValue(CFG_LastReportNum, std::to_string(counter.reportCounter));
    config.SetValue(CFG_CompanyName, content.form.companyName);
    config.SetValue(CFG_BranchName, content.form.branchName);
    // If this fails the workbook is already in place, so the user gets a warning and not an error.
    stored = config.WriteValues(kReportKeys);
    if (!stored)
      messages.ShowMessage(quorvan::FillMessage(counterNotStored, {target, content.form.reportNumber}),
                           MessageIcon::Warning);
  }
};

std::unique_ptr<SpreadsheetReportJob> SpreadsheetReportJob::Start(AnalysisSession& session, ReportForm form,
                                                                  std::string target, const CMP4TextParser& parser,
                                                                  RunObserver& observer,
                                                                  SpreadsheetReportResult* refusal) {
  // Callers may pass no refusal pointer. The nullptr returned here becomes the empty job that
  // Start gives back.
  auto refuse = [refusal](SpreadsheetReportResult why) {
    if (refusal) *refusal = why;
    return nullptr;
  };
  if (session.runInProgress) return refuse(SpreadsheetReportResult::NotStarted);
  if (const auto problem = CheckSpreadsheetReport(session, form)) return refuse(*problem);
  // Caught before the run starts, as writing the report there would replace a file the session
  // reads.
  if (const auto input = SessionInputAt(session, target)) {
    session.notifier->ShowMessage(session.skin.Message(MSG_ReportTargetIsInput, {target, *input}), MessageIcon::Error);
    return refuse(SpreadsheetReportResult::TargetIsAnInput);
  }

  auto workbook = std::make_unique<Workbook>();
  workbook->templatePath = session.templatePath;
  workbook->target = std::move(target);
  workbook->configPath = session.config.FilePath();
  workbook->config = session.config;  // its files: Config.ini and, for the user's own, the last-run file
  // Compared before form is moved away below. Typing the very number that was proposed counts as
  // leaving the proposal.
  workbook->numberProposed = form.reportNumber == NextReportNumber(session.reportCounter);
  workbook->numberNotTaken = session.skin.GetMessage(MSG_ReportNumberNotTaken);
  workbook->counterNotStored = session.skin.GetMessage(MSG_ReportCounterNotStored);
  ReportContent& content = workbook->content;
  // Set afresh from the session's range, whatever the caller's form held, so the printed dates
  // agree with the days that ReportSelection analyses.
  form.startDateText = DateText(LocalCalendar(session.rangeStart));
  form.endDateText = DateText(LocalCalendar(session.rangeEnd));
  content.form = std::move(form);
  for (int tab = 0; tab < kReportTabCount; ++tab) content.titles[static_cast<size_t>(tab)] = ReportTitle(session, tab);
  content.ecoSpeed = session.settings.ecoSpeed;
  content.speedInterval = session.settings.speedInterval;
  content.shown = ShownTexts(session, content.form);

  // Taken before the Workbook's ownership moves into the job. The move does not change its
  // address, so the callback's pointer stays good for as long as the job keeps the Workbook.
  Workbook* writer = workbook.get();
  std::unique_ptr<SpreadsheetReportJob> job(new SpreadsheetReportJob(session, std::move(workbook)));
  job->run_ =
      AnalysisJob::Start(session, ReportRunArguments(), ReportSelection(session, content.form), parser, observer,
                         [writer](RunResult& result, const ReportInputs& inputs) { writer->Write(result, inputs); });
  // The job and its Workbook are dropped here, and nothing has been written.
  if (!job->run_) return refuse(SpreadsheetReportResult::NotStarted);
  return job;
}

SpreadsheetReportJob::SpreadsheetReportJob(AnalysisSession& session, std::unique_ptr<Workbook> workbook)
    : session_(session), workbook_(std::move(workbook)) {}

// Defined here because Workbook is only complete in this source, and deleting it needs the full
// type.
SpreadsheetReportJob::~SpreadsheetReportJob() = default;

SpreadsheetReportResult SpreadsheetReportJob::Finish(const WorkbookOpener& opener) {
  // A repeated call gives the first result again, without delivering the messages or opening the
  // workbook twice.
  if (result_) return *result_;
  // Has to come first: the flags, the messages and the number belong to the worker until the run
  // has ended.
  analysisOutcome_ = run_->Finish();
  workbook_->messages.DeliverTo(*session_.notifier);
  if (!workbook_->written) return *(result_ = SpreadsheetReportResult::WriteFailed);
  // The workbook is opened even if the counter could not be stored, because the report itself is
  // there.
  if (opener) opener(workbook_->target);
  // The session keeps its old counter and names in this case, as the new ones were not stored.
  if (!workbook_->stored) return *(result_ = SpreadsheetReportResult::CounterNotStored);
  // The session goes on from what the report stored: the next number it
  // proposes is the one after this report's (the stored day is taken as it
  // is, whatever the day is now).
  const CIniConfigSetup& stored = workbook_->config;
  // Brings the session's configuration level with the four values just stored, without touching
  // its other settings.
  for (int key : kReportKeys) session_.config.SetValue(key, stored.GetValue(key));
  session_.reportCounter = StartOfDayBookkeeping(stored, stored.GetValue(CFG_LastRunDay));
  return *(result_ = SpreadsheetReportResult::Written);
}

// To be read after Finish, since the worker may still replace a proposed number before that.
const std::string& SpreadsheetReportJob::ReportNumber() const { return workbook_->content.form.reportNumber; }

SpreadsheetReportResult MakeSpreadsheetReport(AnalysisSession& session, ReportForm form, const std::string& target,
                                              const CMP4TextParser& parser, RunObserver& observer,
                                              const WorkbookOpener& opener, std::string* reportNumber) {
  SpreadsheetReportResult refusal = SpreadsheetReportResult::NotStarted;
  const auto job = quorvan::SpreadsheetReportJob::Start(session, std::move(form), target, parser, observer, &refusal);
  if (!job) return refusal;
  const SpreadsheetReportResult result = job->Finish(opener);
  // Filled in whenever a job ran, even if its writing failed; after a refusal the caller's string
  // is left as it was.
  if (reportNumber) *reportNumber = job->ReportNumber();
  return result;
}

}  // namespace quorvan
