// quorvan track: the merged track of GPS logs as tab-separated text.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "acquisition/log_parser.h"
#include "acquisition/log_selection.h"
#include "acquisition/track_join.h"
#include "analysis/distance_pass.h"
#include "analysis/speed_unit.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/track_text.h"

namespace quorvan {

namespace cli {

namespace {

const char kHelp[] =
    "Reads the camera GPS logs, merges each log's speed pulses into its fixes,\n"
    "orders the logs by their first fix, joins and sorts them, computes the\n"
    "distance to the next sample, and prints the track as tab-separated text:\n"
    "a header line, then one line per sample.\n"
    "\n"
    "  --mask 0xNN  the byte the logs are masked with (default 0x5A, or the\n"
    "               value of QUORVAN_LOG_MASK); decimal 0-255 works too\n"
    "  LOG...       any number of logs; a directory stands for the logs in it\n"
    "               (known by their content)\n"
    "\n"
    "Distances use the speed unit (UnitOfSpeed) of Config.ini. A run in which\n"
    "no log could be read fails.\n";

int RunTrack(const Invocation& invocation) {
  const std::vector<std::string>& logs = invocation.Operands();
  if (logs.empty()) return invocation.UsageError("no log given");
  const auto mask = ResolveLogMask(invocation);
  if (!mask) return kExitBadArguments;

  const CIniConfigSetup config = ReadConfig(invocation);
  const CMP4TextParser parser(*mask);
  const quorvan::LogArguments expanded = quorvan::ExpandLogArguments(logs);
  // An argument that cannot be used is reported and passed over; the command fails here only when
  // no path is left.
  for (const std::string& error : expanded.errors) invocation.Say(error);
  if (expanded.paths.empty()) return invocation.Failure("no log could be read");
  invocation.Doing("read the logs");
  CSortGpsArray track;
  LogLoadHints hints;
  hints.fromDirectory = expanded.fromDirectory;  // a file there that gives no sample is no log
  const LogLoadReport report = LoadLogsIntoTrack(parser, expanded.paths, track, nullptr, hints);
  // Errors of single logs do not fail the command: one log read is enough to go on and end with
  // kExitDone.
  for (const std::string& error : report.errors) invocation.Say(error);
  for (const std::string& warning : report.warnings) invocation.Warning(warning);
  if (report.filesRead == 0) {
    // Goes through the arguments as typed, because the expanded paths no longer show which
    // directory was named.
    for (const std::string& argument : logs)
      if (std::filesystem::is_directory(argument)) invocation.Say("the directory '" + argument + "' holds no log");
    return invocation.Failure("no log could be read");
  }
  const std::string unit = config.GetValue(CFG_UnitOfSpeed);
  // Only a warning: the run goes on with the factor UnitFactorFor gives for the same text.
  if (const std::string warning = UnitOfSpeedWarning(unit); !warning.empty()) invocation.Warning(warning);
  // Each distance reaches to the next sample, so this has to wait until all logs are joined and
  // sorted, and must precede the writing, which prints the distance as the last column.
  ComputeDistances(track, UnitFactorFor(unit));
  invocation.Doing("write the track");
  // WriteTrackText writes to the descriptor itself, past the buffer of stdout. Text still held
  // there would otherwise come out after the track, or in the middle of it.
  std::fflush(stdout);
  if (!WriteTrackText(track, fileno(stdout))) {
    // errno is passed on at once, before another library call can change it. Lines written before
    // the failure remain in the output.
    SayOutputNotWritten(errno);
    return kExitFailure;
  }
  return kExitDone;
}

}  // namespace

const Subcommand& TrackSubcommand() {
  // One object for the whole program, built at the first call; later calls return the same
  // reference.
  static const Subcommand command{
      .name = "track",
      .summary = "print the merged track of GPS logs",
      .usage = "track [--mask 0xNN] LOG...",
      .help = kHelp,
      .options = {kMaskOption},
      .readsConfig = true,
      .run = RunTrack,
  };
  return command;
}

}  // namespace cli

}  // namespace quorvan
