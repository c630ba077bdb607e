#pragma once
// The logs a command's run reads, of the files and directories it names:
// each log left unread only where it cannot change what the run shows
// (acquisition/log_selection.h), as the log index knows the logs; and, after
// the run, what it found of the logs it read, kept in the index for the next
// run.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/log_index.h"
#include "acquisition/log_selection.h"
#include "acquisition/track_join.h"
#include "session/analysis_session.h"

namespace quorvan {

// What the index knows of each log, by path: how the log looks now (nothing
// when it cannot be looked at) and what it was found to hold.
struct LookedUpLogs {
  std::vector<std::optional<LogStamp>> stamps;
  std::vector<KnownLog> known;
};
LookedUpLogs LookUpLogs(const LogArguments& logs, const LogIndex& index, uint8_t mask);

// Reads every log the index does not know yet, keeping what each holds in
// the index and in looked: a run without a range needs every log's times
// before it starts.
void ReadUnknownLogs(const LogArguments& logs, LookedUpLogs& looked, LogIndex& index, const CMP4TextParser& parser);

// From the first record of all logs to the last, when any log gives one.
std::optional<LogSpan> SpanOfAllLogs(const LookedUpLogs& looked);

struct LogChoice {
  std::vector<std::string> paths;               // to read, in the order given
  LogLoadHints hints;                           // by path
  std::vector<std::optional<LogStamp>> stamps;  // by path: how each looked before the run
  // "N of M logs read for the range: ..." with why the others are not, or
  // empty when every log is read (files of a directory that are no logs
  // are not counted as logs).
  std::string summary;
  // For each log named (not found in a directory) that the index knows to
  // give no sample, what reading it would have said.
  std::vector<std::string> warnings;
};

// The logs the runs over the ranges need (every log that may give a sample
// when no range is given).
LogChoice ChooseLogs(const LogArguments& logs, const LookedUpLogs& looked, const std::vector<RangeToShow>& ranges,
                     uint8_t mask);

// What a command's run shows: its range (nothing: from the logs' first
// record to their last), the ranges of runs after it over the same track
// (the spreadsheet report's), and whether its outputs walk the whole track
// when no sample lies in the range (the map exports).
struct RunRanges {
  std::optional<std::pair<int64_t, int64_t>> range;
  std::vector<std::pair<int64_t, int64_t>> later;
  bool wholeTrackWhenEmpty = false;
};

// The logs a command's run over the session needs, of the logs named, with
// the fill-ups of the session's store for the car: sets the session's range
// (reading every log the index does not know when no range is given; with a
// range it only looks logs up, so that runs side by side may share one
// index).
LogChoice ChooseRunLogs(AnalysisSession& session, const std::string& carInfo, const LogArguments& logs,
                        const RunRanges& ranges, LogIndex& index, const CMP4TextParser& parser);

// Keeps in the index what a finished run found of each log it read whole
// and that has not changed since it was looked up.
void RememberLogs(LogIndex& index, uint8_t mask, const LogChoice& choice, const std::vector<LogOutcome>& outcomes);

}  // namespace quorvan
