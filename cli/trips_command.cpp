// quorvan trips: the trip details of an analysis run, one row per drive, as a
// terminal table or as CSV or JSON.
#include <cstdio>
#include <optional>

#include "cli/analysis_run.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "session/report_exports.h"

namespace quorvan {

namespace cli {

namespace {

const char kHelpHead[] =
    "Runs one whole analysis of the GPS logs and shows, for every drive in the\n"
    "range, where and when it started and ended, its duration, distance, top and\n"
    "mean speed, its idle time (stops shorter than the parking time), how many\n"
    "stops, sudden accelerations and brakings, over-speed stretches and fill-ups\n"
    "it holds, and the fuel it used where the fuel economy is known. Log paths\n"
    "and --out are taken from where the command runs.\n"
    "\n";

const char kHelpTail[] =
    "  --format csv|json|xlsx\n"
    "                   the trips as data instead of a table: UTF-8 CSV (RFC\n"
    "                   4180) or JSON, or a workbook (with --out only), columns\n"
    "                   named the same under every skin and unit, local ISO 8601\n"
    "                   date-times, durations in seconds, unknown values empty\n"
    "  --out FILE       write them into FILE instead of standard output (- is\n"
    "                   standard output, for CSV and JSON)\n"
    "\n"
    "Progress goes to standard error; Ctrl-C cancels the run.\n";

const std::string kHelp = std::string(kHelpHead) + kAnalysisOptionsHelp + kHelpTail + kOutputOverInputHelp;

// Option mistakes are settled before the analysis starts, so a wrong combination costs no run. The
// helpers return 0 when all is well, and any other value is passed on as the exit code.
int RunTrips(const Invocation& invocation) {
  AnalysisOptions options;
  if (const int bad = ReadAnalysisOptions(invocation, options)) return bad;
  std::optional<quorvan::TableFormat> format;
  if (const int bad = ReadTableFormat(invocation, format)) return bad;
  std::optional<std::string> out = invocation.Options().Value("out");
  if (out && !format) return invocation.UsageError("--out goes with --format");
  // Dropping "-" here, between the two checks, matters: "--out -" without --format has already
  // been refused above, and "--format xlsx --out -" now counts as having no file and is refused
  // below.
  if (out == kStandardOutput) out.reset();  // where the trips go without --out
  if (format == quorvan::TableFormat::Xlsx && !out) return invocation.UsageError("--format xlsx needs --out FILE");

  // A reference, not a copy: the analysis fills this run, and the table and the export context
  // below are both read from its session.
  CommandRun& run = NewCommandRun();
  // The run is told which file will be written afterwards; the list is empty when the trips go to
  // standard output.
  if (const int failed =
          RunCommandAnalysis(invocation, options, out ? std::vector{*out} : std::vector<std::string>{}, run))
    return failed;
  invocation.Doing("make the trip table");
  const quorvan::DataTable table = SessionTripTable(run.session);
  if (!format) {
    PrintAligned(DataTableRows(table, true));
    return kExitDone;
  }
  const quorvan::ExportContext context = SessionExportContext(run.session);
  if (out) {
    std::string error;
    // The success message comes only after the write has succeeded; otherwise the text left in
    // error becomes the command's failure.
    if (!quorvan::WriteTableFile(*out, table, context, *format, &error)) return invocation.Failure(error);
    invocation.Say("wrote " + *out);
    return kExitDone;
  }
  // Only CSV and JSON get this far, since a workbook without a file was refused above. The text is
  // built whole and written by its size, not up to a terminating zero.
  const std::string text = quorvan::TableText(table, context, *format);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitDone;
}

}  // namespace

const Subcommand& TripsSubcommand() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. That first call must not come from another file's static initializer, which could run
  // before kHelp is constructed.
  static const Subcommand command{
      .name = "trips",
      .summary = "run an analysis and show the details of every drive",
      .usage =
          "trips --from YYYY-MM-DD[THH:MM[:SS]] --to YYYY-MM-DD[THH:MM[:SS]] [--car TEXT] [--mask 0xNN]\n"
          "                     [--no-addresses] [--format csv|json|xlsx [--out FILE]]\n"
          "                     (LOG... | --vehicle TEXT [--archive DIR])",
      .help = kHelp,
      .options = AnalysisOptionSpecs(
          {{"format", OptionKind::Value, "csv, json or xlsx"}, {"out", OptionKind::Value, "a file"}}),
      .readsConfig = true,
      .run = RunTrips,
  };
  return command;
}

}  // namespace cli

}  // namespace quorvan
