#pragma once
// What the commands that run an analysis share (report, trips, export): the
// range, vehicle, mask and address options, the logs (files and directories,
// any number of them), and the run itself, reading only the logs the range
// needs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/log_parser.h"
#include "cli/command_table.h"
#include "cli/run_progress.h"
#include "session/analysis_session.h"

class Notifier;

namespace cli {

struct AnalysisOptions {
  std::optional<int64_t> from, to;
  std::string car;
  bool addresses = true;
  std::vector<std::string> logs;  // files and directories as given
};

// The option specs every analysing command takes (--from, --to, --car,
// --mask, --no-addresses), and the lines of its help about them and the logs.
const std::vector<OptionSpec>& AnalysisOptionSpecs();
extern const char kAnalysisOptionsHelp[];

// YYYY-MM-DD[THH:MM[:SS]]. Without a time the range starts at 00:00:00 and
// ends at 23:59:59; an end given to the minute takes in that whole minute.
std::optional<int64_t> ParseRangeTime(const std::string& text, bool rangeEnd);

// Reads the shared options and the logs: at least one log, and the range when
// it is required (else both ends or neither). Returns 0 or the exit code
// after saying why.
int ReadAnalysisOptions(const Invocation& invocation, AnalysisOptions& options, bool rangeRequired = true);

// One whole analysis run as the Play command makes it (over all the logs'
// time when no range was given), over the logs the range needs: directories
// expanded, logs outside the range left after reading their two ends (a line
// on standard error says how many were read). The session opens its fuel
// store read-only. Progress on standard error, Ctrl-C cancels. parser is
// given back made with the command's mask, for the runs that follow (the
// spreadsheet report's). Returns 0 when the session holds the run's results,
// else the exit code.
int RunCommandAnalysis(const Invocation& invocation, const AnalysisOptions& options, AnalysisSession& session,
                       Notifier& notifier, CliRunObserver& observer, std::optional<CMP4TextParser>& parser);

}  // namespace cli
