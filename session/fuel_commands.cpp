#include "session/fuel_commands.h"

#include "analysis/fuel_table.h"
#include "base/notifier.h"

int SaveFuelTable(AnalysisSession& session) {
  ApplyFuelTableEdits(session.reports.grids[TAB_FUEL], session.oilInfos);
  const int saved = session.store.SaveRecords(session.oilInfos);
  if (!saved)
    session.notifier->ShowMessage("The fuel records could not be saved: " + session.store.LastError() +
                                      "\nYour changes are still in the table.",
                                  MessageIcon::Error);
  return saved;
}

namespace quorvan {

RunArguments SaveOilRunArguments() {
  return {.tab = TAB_FUEL, .reload = false, .clearMarks = false, .lookupAddresses = false};
}

std::unique_ptr<AnalysisJob> StartSaveOil(AnalysisSession& session, const CMP4TextParser& parser,
                                          RunObserver& observer) {
  if (!SaveFuelTable(session)) return nullptr;
  return AnalysisJob::Start(session, SaveOilRunArguments(), parser, observer);
}

}  // namespace quorvan

bool SaveOilCommand(AnalysisSession& session, const CMP4TextParser& parser, RunObserver& observer) {
  if (!SaveFuelTable(session)) return false;
  RunAnalysis(session, quorvan::SaveOilRunArguments(), parser, observer);
  return true;
}
