/*
 * Starts the Play run over whole local days, and applies confirmed settings before running again
 * on them.
 */
#include "session/play_command.h"

#include <ctime>

#include "base/local_time.h"

namespace quorvan {
namespace {
int64_t AtTimeOfDay(int64_t time, int hour, int minute, int second) {
  // Goes through calendar fields rather than subtracting seconds, as a local day can last 23 or 25
  // hours. std::tm counts years from 1900 and months from 0.
  const std::tm day = LocalCalendar(time);
  return LocalTimeFromFields(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, hour, minute, second);
}
}  // namespace

RunArguments PlayRunArguments() {
  return {.tab = TAB_DRIVE, .reload = true, .clearMarks = false, .lookupAddresses = true};
}

std::unique_ptr<AnalysisJob> StartPlay(AnalysisSession& session, const CMP4TextParser& parser,
                                       RunObserver& observer) {
  // Tested before the range is touched, so a run in progress keeps the selection it started with.
  if (session.runInProgress) return nullptr;
  session.rangeStart = AtTimeOfDay(session.rangeStart, 0, 0, 0);
  session.rangeEnd = AtTimeOfDay(session.rangeEnd, 23, 59, 59);
  if (session.recordings.empty()) return nullptr;
  return AnalysisJob::Start(session, PlayRunArguments(), parser, observer);
}

SetupOutcome ApplySetup(AnalysisSession& session, DriveChooser& chooser, const CMP4TextParser& parser,
                        RunObserver& observer) {
  SetupOutcome outcome;
  outcome.card = ApplyConfirmedSettings(session, chooser);
  if (session.dataLoaded) outcome.rerun = StartPlay(session, parser, observer);
  return outcome;
}

}  // namespace quorvan
