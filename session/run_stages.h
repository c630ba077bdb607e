#pragma once
// The worker's part of a run: the stages, on the run's own copies of what
// they read and write, never on the session.
#include <string>

#include "acquisition/log_parser.h"
#include "analysis/analysis_settings.h"
#include "analysis/date_time_text.h"
#include "config/skin_manager.h"
#include "session/analysis_job.h"
#include "session/fuel_stage.h"

namespace quorvan {

class RunObserver;

// Everything the stages read, copied from the session when the run starts.
struct RunInputs {
  RunArguments args;
  RunSelection selection;
  CMP4TextParser parser;
  AnalysisSettings settings;
  CSkinManager skin;
  DateTimeStyle style;
  int gridWidths[kReportTabCount] = {};
  bool addressesToCome = true;
  bool buildView = false;  // the session shows its runs: every table and the view are built
  std::string gisPath;     // the address database
  int32_t gisProblemTold = 0;
  FuelSource fuel;
  std::string stepTitle;  // prefix of the step lines
};

// The captions, then the stages in order, each naming itself to the
// observer: loading and distances (reloading runs), fuel, marking, addresses
// (when asked). result holds the track and range indices to start from; on
// return it holds what a cancel keeps (see RunResult) and the outcome.
void RunStages(const RunInputs& in, RunResult& result, RunObserver& observer);

// The tables' inputs for the run's result.
ReportInputs ResultReportInputs(const RunInputs& in, RunResult& result);
// The view's inputs for the run's result.
RunViewInputs ViewInputs(const RunInputs& in, const RunResult& result);

}  // namespace quorvan
