#pragma once
// Storing the edited fuel table.
#include "session/load_pipeline.h"

// Copies the fuel table's edits into the fill-ups and saves them through the
// store. A save that fails is reported and the edits stay in the table, so
// the user can try again. Returns the store's result.
int SaveFuelTable(AnalysisSession& session);

// The SaveOil command: saves the table, then runs the analysis again without
// reloading the logs so that the economies are recomputed. After a failed
// save nothing is re-run, because that would reload the records and lose the
// edits. Returns whether the save succeeded.
bool SaveOilCommand(AnalysisSession& session, CMP4TextParser& parser, RunObserver& observer);
