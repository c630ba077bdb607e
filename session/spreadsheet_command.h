#pragma once
// The spreadsheet report command, without a window: the form's checks, the
// report's time window on the two dates of the selection, the analysis run
// again with addresses, the workbook written from the template, and the
// report counter advanced.
#include <string>

#include "session/load_pipeline.h"
#include "export/spreadsheet_report.h"

enum class SpreadsheetReportResult {
  Written,
  FormError,    // a form value is out of its range (told to the user)
  SpanError,    // the window is not 1 to 1439 minutes (the skin's XlsTimeError told)
  WriteFailed,  // the workbook could not be written (told); the counter stays
};

// The form as a new report starts it: company and branch from the
// configuration, the next report number, the selection's dates.
ReportForm InitialReportForm(const AnalysisSession& session);

// Makes the report into target. The selection's dates keep their days; their
// times become the form's start and end. On success the session's report
// counter has advanced (the caller stores it in the configuration).
SpreadsheetReportResult MakeSpreadsheetReport(AnalysisSession& session, ReportForm form, const std::string& target,
                                              CMP4TextParser& parser, RunObserver& observer,
                                              const WorkbookOpener& opener = {});
