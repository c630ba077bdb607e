#pragma once
// Storing the edited fuel table, and the run that recomputes the economies.
#include <memory>

#include "session/analysis_job.h"

// Copies the fuel table's edits into the fill-ups and saves them through the
// store. A save that fails is reported and the edits stay in the table, so
// the user can try again. Returns the store's result.
int SaveFuelTable(AnalysisSession& session);

namespace quorvan {

// The run after a save: the fuel tab, without reloading the logs, keeping
// the marks, without address lookup.
RunArguments SaveOilRunArguments();

// The SaveOil command without waiting for the run: saves the table on this
// thread, then starts the run (finish it as any job). Null when the save
// failed (told; nothing is re-run, because that would reload the records
// and lose the edits) or the run did not start.
std::unique_ptr<AnalysisJob> StartSaveOil(AnalysisSession& session, const CMP4TextParser& parser,
                                          RunObserver& observer);

}  // namespace quorvan

// The SaveOil command, waiting for its run. Returns whether the save succeeded.
bool SaveOilCommand(AnalysisSession& session, const CMP4TextParser& parser, RunObserver& observer);
