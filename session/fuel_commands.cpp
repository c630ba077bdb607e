#include "session/fuel_commands.h"

#include "base/notifier.h"
#include "analysis/fuel_table.h"

int SaveFuelTable(AnalysisSession& session) {
  ApplyFuelTableEdits(session.reports.grids[TAB_FUEL], session.oilInfos);
  const int saved = session.store.SaveRecords(session.oilInfos);
  if (!saved)
    session.notifier->ShowMessage("The fuel records could not be saved: " + session.store.LastError() +
                                      "\nYour changes are still in the table.",
                                  MessageIcon::Error);
  return saved;
}

bool SaveOilCommand(AnalysisSession& session, CMP4TextParser& parser, RunObserver& observer) {
  if (!SaveFuelTable(session)) return false;
  RunArguments args;
  args.tab = TAB_FUEL;
  args.reload = 0;
  args.clearMarks = 0;
  args.lookupAddresses = 0;
  RunAnalysis(session, args, parser, observer);
  return true;
}
