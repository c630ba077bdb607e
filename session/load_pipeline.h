#pragma once
// An analysis run: the selected logs become one track with distances, fuel
// links and economy, event marks and addresses, on a worker thread, with
// progress and cancel. The run itself is an AnalysisJob (session/analysis_job.h);
// this is its blocking form, for the command line and tests.
#include "session/analysis_session.h"

namespace quorvan {

class CMP4TextParser;
class RunObserver;

struct RunArguments {
  int tab = 0;                  // report tab shown when the run ends
  bool reload = true;           // empty the track and read the logs again
  bool clearMarks = false;      // clear every sample's marks before marking
  bool lookupAddresses = true;  // run the address step at the end
  // The one report tab whose table the run builds, for a caller that shows
  // no other (-1: every table). The others are built when shown.
  int onlyTab = -1;
};

// Where a job's stages run. A window needs its own thread free, so the run
// goes to a worker; a caller that would only wait (the command line) runs the
// stages itself, and Start returns when they have ended: for a run of a few
// milliseconds, starting and joining a thread costs a good part of the run.
enum class JobThread { Worker, Caller };

enum class RunOutcome {
  NotStarted,  // the range ends before it starts, or another run of the session is going: nothing ran
  Cancelled,   // the user cancelled; what a cancel keeps is in the session
  Done
};

// The whole run of the session's selection: starts the job and finishes it
// at once, so the calling thread waits. The observer is called from the
// thread the stages run on (a worker, or with JobThread::Caller the calling
// thread itself); the messages come on the calling thread.
RunOutcome RunAnalysis(AnalysisSession& session, const RunArguments& args, const CMP4TextParser& parser,
                       RunObserver& observer, quorvan::JobThread thread = quorvan::JobThread::Worker);

// The tab switch's model part: builds the tab's table when it is not built.
void ShowReportTab(AnalysisSession& session, int tab);

}  // namespace quorvan
