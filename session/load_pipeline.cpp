#include "session/load_pipeline.h"

#include <cstdio>
#include <ctime>
#include <thread>

#include "acquisition/address_step.h"
#include "session/fuel_stage.h"
#include "base/local_time.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "acquisition/track_join.h"
#include "analysis/distance_pass.h"

namespace {

// Every stage starts by naming itself: "title(step/steps)" and its status text.
void BeginStage(RunContext& c, const char* status) {
  char step[64];
  std::snprintf(step, sizeof step, "(%d/%d)", c.stepIndex, c.stepCount);
  c.observer->SetStepLine(c.title + step);
  ++c.stepIndex;
  if (status) c.observer->SetStatusLine(status);
}

void LoadLogsStage(RunContext& c) {
  BeginStage(c, "Loading GPS Log(gog)...");
  const LogLoadReport report = LoadLogsIntoTrack(*c.parser, c.session->recordings, c.session->track, c.observer);
  c.session->logsRead = report.filesRead;
  c.session->logsWithSamples = report.filesWithSamples;
  for (const std::string& error : report.errors) c.session->notifier->ShowMessage(error, MessageIcon::Warning);
  for (const std::string& warning : report.warnings) c.session->notifier->ShowMessage(warning, MessageIcon::Warning);
}

void DistanceStage(RunContext& c) {
  BeginStage(c, "Calculating Distance...");
  c.observer->SetRange(c.session->track.GetSize());
  ComputeDistances(c.session->track, c.session->settings.unitFactor, c.observer);
}

void MarkingStage(RunContext& c) {
  BeginStage(c, "Checking GPS Data...");
  AnalysisSession& s = *c.session;
  c.observer->SetRange(s.track.GetSize() > 0 ? s.track.GetSize() - 1 : 0);
  MarkEvents(s.track, s.settings, c.rangeStart, c.rangeEnd, c.args.clearMarks, s.range, c.observer);
}

void AddressStage(RunContext& c) {
  BeginStage(c, nullptr);
  AnalysisSession& s = *c.session;
  // Tables of the previous run must not outlive the track they were built
  // from, whether or not the lookup gets through.
  const int resolved = ResolveAddresses(s.track, s.gisName, *c.observer, *s.notifier);
  s.reports.ClearReports();
  if (resolved == 1) {
    const ReportInputs inputs = s.Inputs();
    for (int tab = 0; tab < kReportTabCount; ++tab) s.reports.BuildReport(tab, inputs);
  }
}

}  // namespace

bool PrepareRun(AnalysisSession& session, const RunArguments& args, CMP4TextParser& parser, RunObserver& observer,
                RunContext& context) {
  if (session.carInfo.empty()) session.carInfo = "0000";
  session.dataLoaded = 1;
  RebuildRuleCaptions(session);
  if (session.rangeEnd < session.rangeStart) return false;
  if (args.reload) {
    session.currentTab = -1;
    session.track.RemoveAll();
    session.range.firstInRange = -1;
    session.range.lastInRange = -1;
  }
  session.ecoStart = 0;
  session.oilInfos.clear();
  session.oilGps.clear();
  context.session = &session;
  context.parser = &parser;
  context.observer = &observer;
  context.args = args;
  context.rangeStart = session.rangeStart;
  context.rangeEnd = session.rangeEnd;
  context.stepCount = args.lookupAddresses ? 5 : 4;
  context.stepIndex = args.reload ? 1 : 3;
  context.title = session.skin.GetText(TXT_WaitForLoading);
  return true;
}

void LoadWorker(RunContext& c) {
  if (c.args.reload) {
    LoadLogsStage(c);
    DistanceStage(c);
  }
  BeginStage(c, "Loading database...");
  RunFuelStage(*c.session, c.rangeStart, c.rangeEnd, *c.observer);
  MarkingStage(c);
  if (c.args.lookupAddresses) AddressStage(c);
  c.observer->End();
}

RunOutcome FinishRun(AnalysisSession& session, const RunArguments& args, bool cancelled) {
  cancelRequested.store(0);
  if (cancelled) return RunOutcome::Cancelled;
  if (session.range.hasRangeData == 0)
    session.notifier->ShowMessage(session.skin.GetText(TXT_SelectionDateError), MessageIcon::None);
  if (!args.lookupAddresses) session.reports.ClearReports();
  ShowReportTab(session, args.tab);
  return RunOutcome::Done;
}

RunOutcome RunAnalysis(AnalysisSession& session, const RunArguments& args, CMP4TextParser& parser,
                       RunObserver& observer) {
  RunContext context;
  if (!PrepareRun(session, args, parser, observer, context)) return RunOutcome::NotStarted;
  std::thread worker([&context] { LoadWorker(context); });
  worker.join();
  return FinishRun(session, args, cancelRequested.load() != 0);
}

void ShowReportTab(AnalysisSession& session, int tab) {
  if (!session.dataLoaded || tab < 0 || tab >= kReportTabCount) return;
  session.reports.BuildReport(tab, session.Inputs());
  session.currentTab = tab;
}
