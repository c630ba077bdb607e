#pragma once
// The Play command as a job, and the re-run that ends the Setup command.
#include <memory>

#include "session/analysis_job.h"
#include "session/card_step.h"

namespace quorvan {

// Play's run: the drive tab, the logs read again, marks as the pass sets
// them, with addresses.
RunArguments PlayRunArguments();

// The Play command: the selection's range becomes whole days (00:00:00 of its
// first day to 23:59:59 of its last, as Play sets the two pickers; the
// window shows them back), then the run starts. Null without a recording
// (then only the range changed) or when the run did not start.
std::unique_ptr<AnalysisJob> StartPlay(AnalysisSession& session, const CMP4TextParser& parser,
                                       RunObserver& observer);

// The Setup command after its dialog ended with SAVE: Config.ini and the
// card step on this thread (ApplyConfirmedSettings), then, when data was
// loaded, Play again so that the tables follow the new thresholds.
struct SetupOutcome {
  CardStepOutcome card = CardStepOutcome::NoCard;
  std::unique_ptr<AnalysisJob> rerun;  // null when nothing was loaded or the run did not start
};
SetupOutcome ApplySetup(AnalysisSession& session, DriveChooser& chooser, const CMP4TextParser& parser,
                        RunObserver& observer);

}  // namespace quorvan
