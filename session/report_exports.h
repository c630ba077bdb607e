#pragma once
// The exports of a finished run: the eight tables as CSV or JSON files, the
// trip details, and the track with its events for map tools. All of them read
// the session's track, marks and fuel links through one event list.
#include <string>
#include <vector>

#include "analysis/data_table.h"
#include "analysis/track_events.h"
#include "export/map_export.h"
#include "export/table_files.h"
#include "session/analysis_session.h"

namespace quorvan {

class RunObserver;

// What the event list of the session's last run is read from.
quorvan::EventInputs SessionEventInputs(const AnalysisSession& session);

// The vehicle and the selected range (as local ISO 8601 times), and the
// thresholds the run used.
quorvan::ExportContext SessionExportContext(const AnalysisSession& session);

// Looks up the address of every event sample that has none yet (fill-ups lie
// on samples the marking pass does not mark). Returns what the address step
// returns: 1 when every lookup was made.
int ResolveEventAddresses(AnalysisSession& session, const std::vector<quorvan::TrackEvent>& events,
                          RunObserver& observer);

// Writes the eight report tables of the session's last run into dir
// (created when missing) as data files in the format (see table_files.h),
// the whole set in one step (see table_set.h). The session's own tables are
// left as they are. False, with the reason in error, when the set cannot be
// written; dir then holds what it held.
bool WriteReportTables(AnalysisSession& session, const std::string& dir, quorvan::TableFormat format,
                       std::string* error);

// The trip details of the session's last run as an export table.
quorvan::DataTable SessionTripTable(const AnalysisSession& session);

}  // namespace quorvan
