#pragma once
// An analysis run: the selected logs become one track with distances, fuel
// links and economy, event marks and addresses, on a worker thread, with
// progress and cancel.
#include <cstdint>

#include "session/analysis_session.h"

class CMP4TextParser;
class RunObserver;

struct RunArguments {
  int tab = 0;              // report tab shown when the run ends
  int reload = 1;           // empty the track and read the logs again
  int clearMarks = 0;       // clear every sample's marks before marking
  int lookupAddresses = 1;  // run the address step at the end
};

enum class RunOutcome {
  NotStarted,  // the range ends before it starts: nothing happened
  Cancelled,   // the user cancelled; what finished stays in the session
  Done
};

// What the worker of one run works with.
struct RunContext {
  AnalysisSession* session = nullptr;
  CMP4TextParser* parser = nullptr;
  RunObserver* observer = nullptr;
  RunArguments args;
  int64_t rangeStart = 0, rangeEnd = 0;
  int stepIndex = 1, stepCount = 5;
  std::string title;  // prefix of the step line
};

// The launcher's part before the progress dialog: takes the selection,
// rebuilds the captions, empties what a run replaces. Returns false when the
// range ends before it starts.
bool PrepareRun(AnalysisSession& session, const RunArguments& args, CMP4TextParser& parser, RunObserver& observer,
                RunContext& context);

// The worker: the five stages, then observer.End().
void LoadWorker(RunContext& context);

// The launcher's part after the dialog closed: the message for an empty range,
// clearing the tables of runs without address lookup, showing the tab.
RunOutcome FinishRun(AnalysisSession& session, const RunArguments& args, bool cancelled);

// The whole run: PrepareRun, LoadWorker on its own thread, FinishRun. The
// calling thread waits; the observer is called from the worker thread.
RunOutcome RunAnalysis(AnalysisSession& session, const RunArguments& args, CMP4TextParser& parser,
                       RunObserver& observer);

// The tab switch's model part: builds the tab's table when it is not built.
void ShowReportTab(AnalysisSession& session, int tab);
