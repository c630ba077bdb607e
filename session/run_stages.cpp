#include "session/run_stages.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "acquisition/address_step.h"
#include "acquisition/track_join.h"
#include "analysis/distance_pass.h"
#include "analysis/mark_events.h"
#include "base/helper_threads.h"
#include "base/run_control.h"

namespace quorvan {
namespace {

// Every stage starts by naming itself: "title(step/steps)" and its status
// text. A run that does not reload starts at step 3; one without address
// lookup has 4 steps.
class StageLines {
 public:
  StageLines(RunObserver& observer, const std::string& title, const RunArguments& args)
      : observer_(observer), title_(title), next_(args.reload ? 1 : 3), count_(args.lookupAddresses ? 5 : 4) {}

  void Begin(const char* status) {
    char step[64];
    std::snprintf(step, sizeof step, "(%d/%d)", next_++, count_);
    observer_.SetStepLine(title_ + step);
    if (status) observer_.SetStatusLine(status);
  }

 private:
  RunObserver& observer_;
  const std::string& title_;
  int next_, count_;
};

// A stage is cut short when the run's cancel was seen by its end. The flag
// only rises during a run, so every stage after it is cut short too.
bool CutShort() { return CancelRequested(); }

// What a pass writes into every sample, kept so that a pass the cancel cut
// short can be taken back. In a track just loaded every field a stage
// writes is still zero, as the logs' records are made: taking back is
// clearing then, and nothing is copied for it.
template <typename Field>
class SampleFieldBackup {
 public:
  SampleFieldBackup(const CSortGpsArray& track, Field CGps::*field, bool justLoaded)
      : field_(field), justLoaded_(justLoaded) {
    if (justLoaded_) return;
    values_.reserve(track.Samples().size());
    for (const CGps& sample : track.Samples()) values_.push_back(sample.*field_);
  }
  void Restore(CSortGpsArray& track) const {
    std::vector<CGps>& samples = track.Samples();
    if (justLoaded_) {
      for (CGps& sample : samples) sample.*field_ = Field{};
      return;
    }
    for (size_t i = 0; i < values_.size() && i < samples.size(); ++i) samples[i].*field_ = values_[i];
  }

 private:
  Field CGps::*field_;
  bool justLoaded_;
  std::vector<Field> values_;
};

// The logs read before a cancel stay, joined and sorted, as loading has
// always kept them.
void LoadStage(const RunInputs& in, RunResult& result, StageLines& lines, RunObserver& observer) {
  lines.Begin("Loading GPS Log(gog)...");
  LogLoadReport report =
      LoadLogsIntoTrack(in.parser, in.selection.recordings, result.track, &observer, in.selection.hints);
  result.logsRead = report.filesRead;
  result.logsWithSamples = report.filesWithSamples;
  result.logOutcomes = std::move(report.logs);
  for (const std::string& error : report.errors) result.messages.ShowMessage(error, MessageIcon::Warning);
  for (const std::string& warning : report.warnings) result.messages.ShowMessage(warning, MessageIcon::Warning);
}

void DistanceStage(const RunInputs& in, RunResult& result, StageLines& lines, RunObserver& observer) {
  lines.Begin("Calculating Distance...");
  observer.SetRange(result.track.GetSize());
  const SampleFieldBackup<float> before(result.track, &CGps::distance, in.args.reload);
  ComputeDistances(result.track, in.settings.unitFactor, &observer);
  if (CutShort()) before.Restore(result.track);
}

void FuelStage(const RunInputs& in, TimeRange range, RunResult& result, StageLines& lines, RunObserver& observer) {
  lines.Begin("Loading database...");
  const SampleFieldBackup<float> before(result.track, &CGps::fuelEconomy, in.args.reload);
  RunFuelStage(in.fuel, range, result.track, result.oilInfos, result.oilGps, result.messages, in.skin, observer);
  if (CutShort()) {
    before.Restore(result.track);
    result.oilInfos.clear();
    result.oilGps.clear();
  }
}

void MarkingStage(const RunInputs& in, TimeRange range, RunResult& result, StageLines& lines, RunObserver& observer) {
  lines.Begin("Checking GPS Data...");
  CSortGpsArray& track = result.track;
  observer.SetRange(track.GetSize() > 0 ? track.GetSize() - 1 : 0);
  const SampleFieldBackup<uint32_t> before(track, &CGps::flags, in.args.reload);
  const RangeIndices rangeBefore = result.range;
  MarkEvents(track, in.settings, range.start, range.end, in.args.clearMarks, result.range, &observer);
  if (CutShort()) {
    before.Restore(track);
    result.range = rangeBefore;
  }
}

// Addresses looked up before a cancel stay: each is whole for its sample.
// The tables are kept only after a lookup that got through, and show the
// addresses; on a long track they are built beside the lookups and their
// places written when the lookups are done.
void AddressStage(const RunInputs& in, RunResult& result, StageLines& lines, RunObserver& observer) {
  lines.Begin(nullptr);
  const ReportInputs inputs = ResultReportInputs(in, result);
  bool builtBeside = false;
  HelperThreads beside;  // waited for before what it writes into ends
  const int onlyTab = in.args.onlyTab;
  if (onlyTab < 0 && result.track.GetSize() >= ReportRegistry::kSamplesWorthHelpers)
    beside.Start([&] { builtBeside = result.reports.BuildAllReportsBeforePlaces(inputs); });
  const bool lookedUp = ResolveAddresses(result.track, in.gisPath, observer, result.messages, in.gisProblemTold);
  beside.Join();
  // A lookup with nothing to look up gets through at once, cancel or not.
  if (!lookedUp || CutShort()) {
    result.reports = ReportRegistry{};
    return;
  }
  if (builtBeside) {
    result.reports.FillPlaces(inputs);
    return;
  }
  if (onlyTab >= 0) {
    result.reports.BuildReport(onlyTab, inputs);
    return;
  }
  // Tables a cancel cut short are not committed, half a set as little as one.
  if (!result.reports.BuildAllReports(inputs)) result.reports.ClearReports();
}

}  // namespace

RunViewInputs ViewInputs(const RunInputs& in, const RunResult& result) {
  RunViewInputs view;
  view.events = {&result.track, &in.settings, result.range, &result.oilInfos, &result.oilGps};
  view.skin = &in.skin;
  view.style = in.style;
  return view;
}

ReportInputs ResultReportInputs(const RunInputs& in, RunResult& result) {
  return MakeReportInputs(result.track, in.settings, in.skin, in.style, result.range, result.oilInfos, &result.ecoStart,
                          in.gridWidths, in.addressesToCome);
}

void RunStages(const RunInputs& in, RunResult& result, RunObserver& observer) {
  const RunSelection& selection = in.selection;
  result.ruleCaptions = BuildRuleCaptions(in.settings, in.skin, selection.rangeStart, selection.rangeEnd);
  StageLines lines(observer, in.stepTitle, in.args);
  if (in.args.reload) {
    LoadStage(in, result, lines, observer);
    DistanceStage(in, result, lines, observer);
  }
  // The fill-ups and the marks both cover the part of the range the track spans.
  const TimeRange range = NarrowRangeToTrack(result.track, {selection.rangeStart, selection.rangeEnd});
  FuelStage(in, range, result, lines, observer);
  MarkingStage(in, range, result, lines, observer);
  // The view's line and chart read no address: they are built while the
  // addresses are looked up.
  std::optional<RunViewBuilder> view;
  HelperThreads viewBeside;  // waited for before the view it builds ends
  if (in.buildView && !CutShort()) {
    view.emplace(ViewInputs(in, result));
    // Without a helper the view is built whole at the end.
    if (in.args.lookupAddresses) viewBeside.Start([&view] { view->BuildWithoutAddresses(); });
  }
  if (in.args.lookupAddresses) AddressStage(in, result, lines, observer);
  viewBeside.Join();
  result.outcome = CancelRequested() ? RunOutcome::Cancelled : RunOutcome::Done;
  if (!view || result.outcome != RunOutcome::Done) return;
  // A window takes every table from the run, so that showing a tab never
  // builds one on its thread.
  if (in.args.onlyTab < 0 && !result.reports.BuildAllReports(ResultReportInputs(in, result))) {
    result.reports.ClearReports();
    result.outcome = RunOutcome::Cancelled;
    return;
  }
  result.view = view->Finish();
}

}  // namespace quorvan
