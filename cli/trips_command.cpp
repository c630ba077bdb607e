// quorvan trips: the trip details of an analysis run, one row per drive, as a
// terminal table or as CSV or JSON.
#include <cstdio>
#include <optional>

#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "cli/analysis_run.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "export/export_file.h"
#include "session/report_exports.h"

namespace cli {

namespace {

const char kHelpHead[] =
    "Runs one whole analysis of the GPS logs and shows, for every drive in the\n"
    "range, where and when it started and ended, its duration, distance, top and\n"
    "mean speed, its idle time (stops shorter than the parking time), how many\n"
    "stops, sudden accelerations and brakings, over-speed stretches and fill-ups\n"
    "it holds, and the fuel it used where the fuel economy is known.\n"
    "\n";

const char kHelpTail[] =
    "  --format csv|json  print the trips as UTF-8 CSV (RFC 4180) or JSON instead\n"
    "                   of a table, with dates and times in ISO 8601\n"
    "  --out FILE       write them into FILE instead of standard output\n"
    "\n"
    "Progress goes to standard error; Ctrl-C cancels the run.\n";

const std::string kHelp = std::string(kHelpHead) + kAnalysisOptionsHelp + kHelpTail;

int RunTrips(const Invocation& invocation) {
  AnalysisOptions options;
  if (const int bad = ReadAnalysisOptions(invocation, options)) return bad;
  std::optional<quorvan::TableFormat> format;
  if (const std::optional<std::string> text = invocation.Options().Value("format")) {
    if (*text != "csv" && *text != "json") return invocation.UsageError("--format takes csv or json");
    format = *text == "csv" ? quorvan::TableFormat::Csv : quorvan::TableFormat::Json;
  }
  const std::optional<std::string> out = invocation.Options().Value("out");
  if (out && !format) return invocation.UsageError("--out goes with --format");

  StderrNotifier notifier;
  AnalysisSession session;
  CliRunObserver observer;
  std::optional<CMP4TextParser> parser;
  if (const int failed = RunCommandAnalysis(invocation, options, session, notifier, observer, parser)) return failed;
  const quorvan::DataTable table = SessionTripTable(session);
  if (!format) {
    PrintAligned(DataTableRows(table));
    return kExitDone;
  }
  const quorvan::ExportContext context = SessionExportContext(session);
  const std::string text =
      *format == quorvan::TableFormat::Csv ? quorvan::TableCsv(table, context) : quorvan::TableJson(table, context);
  if (!out) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitDone;
  }
  std::string error;
  if (!quorvan::SaveExportFile(*out, text, &error)) return invocation.Failure(error);
  return kExitDone;
}

std::vector<OptionSpec> TripsOptionSpecs() {
  std::vector<OptionSpec> specs = AnalysisOptionSpecs();
  specs.insert(specs.end(), {{"format", OptionKind::Value, "csv or json"}, {"out", OptionKind::Value, "a file"}});
  return specs;
}

}  // namespace

const Subcommand& TripsSubcommand() {
  static const Subcommand command{
      .name = "trips",
      .summary = "run an analysis and show the details of every drive",
      .usage = "trips --from YYYY-MM-DD[THH:MM[:SS]] --to YYYY-MM-DD[THH:MM[:SS]] [--car TEXT] [--mask 0xNN]\n"
               "                     [--no-addresses] [--format csv|json [--out FILE]] LOG...",
      .help = kHelp,
      .options = TripsOptionSpecs(),
      .readsConfig = true,
      .run = RunTrips,
  };
  return command;
}

}  // namespace cli
