/*
 * Wraps an analysis job in one blocking call, and switches the report tab shown.
 */
#include "session/load_pipeline.h"

#include "session/analysis_job.h"

namespace quorvan {

RunOutcome RunAnalysis(AnalysisSession& session, const RunArguments& args, const CMP4TextParser& parser,
                       RunObserver& observer, quorvan::JobThread thread) {
  const auto job = quorvan::AnalysisJob::Start(session, args, parser, observer, thread);
  return job ? job->Finish() : RunOutcome::NotStarted;
}

void ShowReportTab(AnalysisSession& session, int tab) {
  // Without loaded data, or with a tab outside 0 to kReportTabCount - 1, the current tab stays as
  // it was.
  if (!session.dataLoaded || tab < 0 || tab >= kReportTabCount) return;
  session.reports.BuildReport(tab, session.Inputs());
  session.currentTab = tab;
}

}  // namespace quorvan
