#include "session/spreadsheet_command.h"

#include <ctime>
#include <memory>

#include "base/local_time.h"
#include "base/notifier.h"
#include "export/report_grid_table.h"

namespace {
std::string DateText(const std::tm& d) { return ReportDateText(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday); }
}  // namespace

ReportForm InitialReportForm(const AnalysisSession& session) {
  ReportForm form;
  form.companyName = session.config.GetValue(CFG_CompanyName);
  form.branchName = session.config.GetValue(CFG_BranchName);
  form.reportNumber = NextReportNumber(session.reportCounter);
  form.startDateText = DateText(LocalCalendar(session.rangeStart));
  form.endDateText = DateText(LocalCalendar(session.rangeEnd));
  return form;
}

SpreadsheetReportResult MakeSpreadsheetReport(AnalysisSession& session, ReportForm form, const std::string& target,
                                              CMP4TextParser& parser, RunObserver& observer,
                                              const WorkbookOpener& opener) {
  Notifier& notifier = *session.notifier;
  if (const auto error = FindFormError(form)) {
    notifier.ShowMessage(*error, MessageIcon::Warning);
    return SpreadsheetReportResult::FormError;
  }
  const std::tm startDay = LocalCalendar(session.rangeStart), endDay = LocalCalendar(session.rangeEnd);
  session.rangeStart = PickerTime(startDay.tm_year + 1900, startDay.tm_mon + 1, startDay.tm_mday, form.startHour,
                                  form.startMinute, 0);
  session.rangeEnd =
      PickerTime(endDay.tm_year + 1900, endDay.tm_mon + 1, endDay.tm_mday, form.endHour, form.endMinute, 59);
  if (!IsReportSpanAccepted(session.rangeStart, session.rangeEnd)) {
    notifier.ShowMessage(session.skin.GetText(TXT_XlsTimeError), MessageIcon::None);
    return SpreadsheetReportResult::SpanError;
  }
  form.startDateText = DateText(startDay);
  form.endDateText = DateText(endDay);

  RunArguments args;
  args.tab = TAB_SPEED;
  args.reload = 0;
  args.clearMarks = 1;
  args.lookupAddresses = 1;
  RunAnalysis(session, args, parser, observer);  // the report goes on whatever the run's outcome
  for (int tab = 0; tab < kReportTabCount; ++tab) session.reports.BuildReport(tab, session.Inputs());

  ReportContent content;
  content.form = form;
  std::vector<std::unique_ptr<ReportGridTable>> tables;
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    content.titles[static_cast<size_t>(tab)] = ReportTitle(session, tab);
    tables.push_back(std::make_unique<ReportGridTable>(session.reports.grids[tab]));
    content.tables[static_cast<size_t>(tab)] = tables.back().get();
  }
  content.ecoSpeed = session.settings.ecoSpeed;
  content.speedInterval = session.settings.speedInterval;
  if (!WriteSpreadsheetReport(session.templatePath, target, content, notifier, opener))
    return SpreadsheetReportResult::WriteFailed;
  ++session.reportCounter.reportCounter;
  return SpreadsheetReportResult::Written;
}
