#pragma once
// What the commands that run an analysis share (report, trips, export): the
// range, vehicle, mask and address options, the logs (files and directories,
// any number of them), and the run itself, reading only the logs the range
// needs.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "cli/command_table.h"
#include "cli/run_progress.h"
#include "export/table_files.h"
#include "session/analysis_session.h"

namespace quorvan {

namespace cli {

struct AnalysisOptions {
  std::optional<int64_t> from, to;
  std::string car;
  bool addresses = true;
  std::vector<std::string> logs;  // files and directories as given
  std::string vehicle;            // --vehicle: the archive's logs of this vehicle instead of logs
  std::string archive;            // --archive: the archive's folder (default: archive/log_archive.h)
  int onlyTab = -1;               // the one report table the command uses (-1: it may use every one)
  // Ranges a later run over the same track shows (the spreadsheet report's):
  // the logs they need are read too.
  std::vector<std::pair<int64_t, int64_t>> laterRanges;
  // The command's outputs walk the whole track when no sample lies in the
  // range (the map exports).
  bool wholeTrackWhenRangeEmpty = false;
};

// The option specs every analysing command takes (--from, --to, --car,
// --mask, --no-addresses, --vehicle, --archive) followed by the command's
// own, and the lines of its help about the shared ones and the logs.
std::vector<OptionSpec> AnalysisOptionSpecs(std::initializer_list<OptionSpec> own);
extern const char kAnalysisOptionsHelp[];
// The help's line about outputs that would overwrite an input.
extern const char kOutputOverInputHelp[];

// --from or --to (bound names which) into at, when given: YYYY-MM-DD[THH:MM[:SS]].
// Without a time the range starts at 00:00:00 and ends at 23:59:59; an end
// given to the minute takes in that whole minute. Returns 0 or the exit code
// after saying why the text is no such date.
int ReadRangeBound(const Invocation& invocation, const std::string& bound, std::optional<int64_t>& at);

// Reads the shared options and the logs: at least one log or --vehicle (not
// both), and the range when it is required (else both ends or neither). A
// vehicle's run uses that vehicle's fill-ups unless --car names another.
// Returns 0 or the exit code after saying why.
int ReadAnalysisOptions(const Invocation& invocation, AnalysisOptions& options, bool rangeRequired = true);

// --format csv|json, when given. Returns 0 or the exit code after saying why.
int ReadTableFormat(const Invocation& invocation, std::optional<quorvan::TableFormat>& format);

// The log index in the user's cache folder, or "" (an index never kept) when
// there is no such folder.
std::string UserLogIndexFile();

// Returns 0, or the exit code after naming the first output that would
// overwrite one of the run's inputs: a file the session reads
// (SessionInputAt), one of the logs, or anything inside the archive folder
// (when one is given).
int RefuseOutputsOverInputs(const Invocation& invocation, const AnalysisSession& session,
                            const std::vector<std::string>& logs, const std::vector<std::string>& outputs,
                            const std::string& archiveFolder);

// The files without which a run's tables would be wrong rather than empty:
// the skin gives every table its columns and headers, and the address
// database its places (when addresses are looked up). Returns 0, or the exit
// code after saying which.
int CheckFilesOfTheRun(const Invocation& invocation, bool addresses);

// One analysing command's run, and what the writing after it needs.
struct CommandRun {
  StderrNotifier notifier;
  AnalysisSession session;
  CliRunObserver observer;
  std::optional<CMP4TextParser> parser;  // made with the command's mask, for the runs that follow
};

// A fresh run for the command. It is never taken apart: it lives until the
// process exits, which hands its memory back at once, where freeing the
// track and the tables piece by piece would take a part of a short command's
// time. A later call replaces the earlier run.
CommandRun& NewCommandRun();

// One whole analysis run as the Play command makes it (over all the logs'
// time when no range was given), over the logs the range needs (with
// --vehicle, the archive's logs of the vehicle, any number of them, handed on
// as if named): directories expanded, each file read as a log, and logs that
// cannot change what the run shows left unread, as the log index in the
// user's cache folder knows them (a line on standard error says how many
// were read, and why the others were not); what the run read is kept in the
// index. The session opens its fuel store read-only. Before anything is
// read, every path of outputs that leads
// to a file the analysis reads (Config.ini and the files it names, or any log
// the arguments name, whether the range needs it or not, and anything inside
// the archive a vehicle's run reads) is refused: writing it would destroy
// what the next run needs. Progress on standard error,
// Ctrl-C cancels. Returns 0 when the session holds the run's results, else
// the exit code.
int RunCommandAnalysis(const Invocation& invocation, const AnalysisOptions& options,
                       const std::vector<std::string>& outputs, CommandRun& run);

}  // namespace cli

}  // namespace quorvan
