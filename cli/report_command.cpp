// quorvan report: one whole analysis run of GPS logs, as the desktop program's
// Play command makes it, with the report tables as text export files or the
// summary on standard output.
#include <cstdio>
#include <ctime>
#include <optional>

#include "acquisition/log_parser.h"
#include "analysis/report_grid.h"
#include "base/calendar_text.h"
#include "base/local_time.h"
#include "base/notifier.h"
#include "cli/analysis_run.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/run_progress.h"
#include "export/report_data_tables.h"
#include "export/table_set.h"
#include "export/text_export.h"
#include "session/load_pipeline.h"
#include "session/report_exports.h"
#include "session/spreadsheet_command.h"

namespace quorvan {

namespace cli {

namespace {

const char kHelpHead[] =
    "Runs one whole analysis of the GPS logs, as the desktop program's Play\n"
    "command does, with Config.ini and every file it names read from the current\n"
    "directory (or from --config DIR). Log paths, --csv, --out and --xlsm are\n"
    "taken from where the command runs.\n"
    "\n";

const char kHelpTail[] =
    "  --csv DIR        write the eight tables into DIR as drive.csv, parking.csv,\n"
    "                   acceleration.csv, braking.csv, overspeed.csv, fuel.csv,\n"
    "                   speed.csv and summary.csv (UTF-16 tab-separated text);\n"
    "                   without it (or --format) the summary table is printed\n"
    "  --format csv|json|xlsx --out DIR\n"
    "                   write the eight tables into DIR as data for scripts and\n"
    "                   spreadsheets: one row per drive, stop or event, columns\n"
    "                   named the same under every skin and unit, local ISO 8601\n"
    "                   date-times, durations in seconds, unknown values empty;\n"
    "                   csv: drive.csv ... summary.csv (UTF-8, RFC 4180) with\n"
    "                   totals.csv and columns.csv (each column's kind, unit and\n"
    "                   heading); json: drive.json ... summary.json, each with\n"
    "                   its columns and totals; xlsx: tables.xlsx, a sheet per\n"
    "                   table of typed cells, with the totals, the columns and\n"
    "                   the run's settings. A set replaces the one before in one\n"
    "                   step.\n"
    "  --xlsm FILE      also write the spreadsheet report of one day into FILE, made\n"
    "                   from the template named by Config.ini (ReportSrc); the\n"
    "                   analysis runs again for the form's start and end times on\n"
    "                   the dates of --from and --to\n"
    "  --form KEY=VALUE a value of the report's form; keys: company, branch (default\n"
    "                   and stored back: CompanyName, BranchName of Config.ini),\n"
    "                   start, end (HH:MM; default 00:00 and 23:59), meter, model,\n"
    "                   number (three parts joined by \"-\"), report (default: the\n"
    "                   next report number), driver-last, driver-first,\n"
    "                   passenger-last, passenger-first. A written report advances\n"
    "                   the report counter in Config.ini at once.\n"
    "\n"
    "Progress goes to standard error; Ctrl-C cancels the run. A cancelled run,\n"
    "and a run in which no log yielded a sample, fail.\n";

// The shared option lines stand between the two parts, so kHelpHead ends with a blank line and
// kHelpTail begins directly with an option.
const std::string kHelp = std::string(kHelpHead) + kAnalysisOptionsHelp + kHelpTail + kOutputOverInputHelp;

// The extension of the UTF-16 text export's files.
constexpr char kCsvExtension[] = "csv";

// What ReadOptions gathers for the rest of the command; an empty optional means that the option
// was not given.
struct ReportOptions {
  AnalysisOptions analysis;
  std::optional<std::string> csvDir;
  std::optional<quorvan::TableFormat> format;
  std::optional<std::string> outDir;
  std::optional<std::string> xlsm;
  // Key and value pairs in the order given. A repeated key is not refused: the pairs are applied
  // in turn, so the last one wins.
  std::vector<std::pair<std::string, std::string>> form;
};

// HH:MM with an hour of 0-23 and a minute of 0-59.
bool ParseClock(const std::string& text, int& hour, int& minute) {
  // hour and minute are written only when the text was read, so a refused time leaves the form's
  // own values standing.
  const auto clock = quorvan::ReadTimeText(text, {":", quorvan::Digits::OneOrTwo, quorvan::Seconds::None});
  if (!clock) return false;
  hour = clock->hour;
  minute = clock->minute;
  return true;
}

// Returns an error text, or empty when every --form value was taken.
std::string ApplyFormValues(const std::vector<std::pair<std::string, std::string>>& values, ReportForm& form) {
  // Keys whose value goes into the form as it is, without a check. Another plain text field needs
  // only a row here; a value that must be checked or split needs a branch below.
  const std::pair<const char*, std::string ReportForm::*> texts[] = {
      {"company", &ReportForm::companyName},
      {"branch", &ReportForm::branchName},
      {"model", &ReportForm::carModel},
      {"report", &ReportForm::reportNumber},
      {"driver-last", &ReportForm::driverLastName},
      {"driver-first", &ReportForm::driverFirstName},
      {"passenger-last", &ReportForm::passengerLastName},
      {"passenger-first", &ReportForm::passengerFirstName}};
  // Pairs are applied one by one, so on an error the form already holds those before it. Callers
  // must drop the form when a text comes back.
  for (const auto& [key, value] : values) {
    bool taken = false;
    for (const auto& [name, member] : texts)
      if (key == name) {
        form.*member = value;
        taken = true;
      }
    if (taken) continue;
    if (key == "start" || key == "end") {
      // The references pick the start or the end fields, and ParseClock then writes straight into
      // the form.
      int& hour = key == "start" ? form.startHour : form.endHour;
      int& minute = key == "start" ? form.startMinute : form.endMinute;
      if (!ParseClock(value, hour, minute)) return "--form " + key + "=" + value + ": give the time as HH:MM";
    } else if (key == "meter") {
      // This test must stay ahead of std::stoul, which throws on text without a number. Nine
      // digits reach at most 999999999, which fits a 32-bit unsigned; signs, spaces and points are
      // refused because they are not digits.
      if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
        return "--form meter=" + value + ": give the meter reading as a whole number";
      form.startMeter = static_cast<unsigned>(std::stoul(value));
    } else if (key == "number") {
      // "12-ab-3456" has its dashes at 2 and 5: the parts are "12", two characters from 3, "ab",
      // and "3456". With one dash, as in "12-34", second is npos, the middle part runs to the end
      // and the third is empty. Without a dash the whole text is the first part. Further dashes
      // stay in the third: "1-2-3-4" ends with "3-4".
      const size_t first = value.find('-');
      const size_t second = first == std::string::npos ? std::string::npos : value.find('-', first + 1);
      form.carNumber1 = value.substr(0, first);
      form.carNumber2 = first == std::string::npos ? "" : value.substr(first + 1, second - first - 1);
      form.carNumber3 = second == std::string::npos ? "" : value.substr(second + 1);
    } else {
      return "unknown --form key '" + key + "'";
    }
  }
  return {};
}

// Returns 0 to go on, or the exit code to stop with.
int ReadOptions(const Invocation& invocation, ReportOptions& o) {
  const ParsedOptions& options = invocation.Options();
  // Comes first because the --xlsm branch below dereferences analysis.from and analysis.to without
  // testing them.
  if (const int bad = ReadAnalysisOptions(invocation, o.analysis)) return bad;
  o.csvDir = options.Value("csv");
  o.outDir = options.Value("out");
  o.xlsm = options.Value("xlsm");
  if (const int bad = ReadTableFormat(invocation, o.format)) return bad;
  for (const std::string& v : options.Values("form")) {
    // Tested before the split, which relies on finding a "=". The first one divides the text, so
    // "model=A=B" gives the value "A=B", and "company=" gives an empty value that still replaces
    // the form's own.
    if (v.find('=') == std::string::npos) return invocation.UsageError("--form needs KEY=VALUE");
    o.form.emplace_back(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
  }
  if (!o.form.empty() && !o.xlsm) return invocation.UsageError("--form goes with --xlsm");
  if (o.xlsm) {
    // The report's run shows the form's hours on the range's dates: the
    // logs that range needs are read too.
    ReportForm form;
    // This form is used only to check the values and to work out the range, then dropped. A
    // mistyped --form is thereby refused before the analysis starts, not after a long run;
    // WriteWorkbook applies the same pairs again to the session's form.
    if (const std::string error = ApplyFormValues(o.form, form); !error.empty()) return invocation.UsageError(error);
    int64_t start = 0, end = 0;
    quorvan::ReportRange(*o.analysis.from, *o.analysis.to, form, start, end);
    // Has to be added before RunCommandAnalysis is called, since that call is given these analysis
    // options.
    o.analysis.laterRanges.emplace_back(start, end);
  }
  // Standard output takes one file: the tables are a set of files, the
  // workbook a package written in place.
  for (const auto& [option, value] : {std::pair{"csv", o.csvDir}, {"out", o.outDir}, {"xlsm", o.xlsm}})
    if (value == kStandardOutput)
      return invocation.UsageError(std::string("--") + option + " cannot be standard output (-); give " +
                                   (option == std::string("xlsm") ? "a file" : "a directory"));
  // Either both are set or neither is. RunReport and ReportOutputs count on this: they test format
  // alone and then dereference outDir.
  if (o.format.has_value() != o.outDir.has_value()) return invocation.UsageError("--format and --out go together");
  // Without files to write, the summary is all the command shows.
  if (!o.csvDir && !o.format && !o.xlsm) o.analysis.onlyTab = TAB_SUMMARY;
  return 0;
}

int WriteCsvFiles(const Invocation& invocation, AnalysisSession& session, const std::string& dir) {
  // The whole set is built in memory and handed over in one call, so nothing is written until each
  // table has been turned into text.
  std::vector<quorvan::NamedFile> files;
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    const RuleCaption& captions = session.ruleCaptions[static_cast<size_t>(tab)];
    // ReportOutputs lists these files through ReportTableFile with the same extension. A change to
    // the naming here must be made there too, or the run is told of other files than the ones
    // written.
    files.push_back({quorvan::ReportTableName(tab) + "." + kCsvExtension,
                     TextExportBytes(session.reports.grids[tab], ReportTitle(session, tab), captions.PrintedRule(),
                                     captions.dates)});
  }
  std::string error;
  if (!quorvan::WriteTableSet(dir, files, &error)) return invocation.Failure(error);
  invocation.Say("wrote " + std::to_string(kReportTabCount) + " tables into " + dir);
  return kExitDone;
}

// The spreadsheet report after the Play run; returns the exit code.
int WriteWorkbook(const Invocation& invocation, AnalysisSession& session, const ReportOptions& options,
                  const CMP4TextParser& parser, RunObserver& observer) {
  // Starts from the session's own values, and only the keys given on the command line replace
  // them. ReadOptions has already accepted the same pairs, and their check depends on nothing
  // else, so an error is not expected here.
  ReportForm form = InitialReportForm(session);
  if (const std::string error = ApplyFormValues(options.form, form); !error.empty())
    return invocation.UsageError(error);
  std::string number;
  invocation.Doing("write the report " + *options.xlsm);
  const SpreadsheetReportResult result =
      MakeSpreadsheetReport(session, form, *options.xlsm, parser, observer, {}, &number);
  // Stands before the switch so that Ctrl-C ends the command as cancelled whatever result came
  // back, even Written. The flag behind Interrupted stays set once raised, so a Ctrl-C during the
  // writing of the tables counts here as well.
  if (Interrupted()) return invocation.Cancelled();  // the report's run was cut short
  // There is no default: a result added to the enum without a case would drop out of the switch
  // and be announced as written. The first group ends with the exit code for bad arguments, the
  // second with the one for a failure.
  switch (result) {
    case SpreadsheetReportResult::FormError:
    case SpreadsheetReportResult::SpanError:
    case SpreadsheetReportResult::TargetIsAnInput:
      return kExitBadArguments;
    case SpreadsheetReportResult::WriteFailed:
    case SpreadsheetReportResult::CounterNotStored:
    case SpreadsheetReportResult::NotStarted:
      return kExitFailure;
    case SpreadsheetReportResult::Written:
      break;
  }
  // The report stored the counter and the form's company and branch in
  // Config.ini at once.
  invocation.Say("wrote " + *options.xlsm + " (" + number + ")");
  return kExitDone;
}

// Every file the report writes: the tables and the workbook.
std::vector<std::string> ReportOutputs(const ReportOptions& o) {
  std::vector<std::string> outputs;
  // Bare table names, without directory or extension, from which TableSetFileNames makes the file
  // names of the chosen format.
  std::vector<std::string> names;
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    if (o.csvDir) outputs.push_back(quorvan::ReportTableFile(*o.csvDir, tab, kCsvExtension));
    names.push_back(quorvan::ReportTableName(tab));
  }
  // A format's set is not simply one file per table: as the help says, csv adds totals.csv and
  // columns.csv, and xlsx is a single tables.xlsx. The names therefore come from TableSetFileNames
  // and not from the loop above.
  if (o.format)
    for (const std::string& name : quorvan::TableSetFileNames(names, *o.format))
      outputs.push_back(*o.outDir + "/" + name);
  if (o.xlsm) outputs.push_back(*o.xlsm);
  return outputs;
}

int RunReport(const Invocation& invocation) {
  ReportOptions options;
  if (const int stop = ReadOptions(invocation, options)) return stop;
  CommandRun& run = NewCommandRun();
  // The list of outputs goes in before anything is written, so it must be complete at this point.
  if (const int failed = RunCommandAnalysis(invocation, options.analysis, ReportOutputs(options), run)) return failed;
  AnalysisSession& session = run.session;
  if (options.csvDir) {
    invocation.Doing("write the tables into " + *options.csvDir);
    // A failed step ends the command and leaves the earlier ones in place: when --format fails
    // after --csv, the csv files stay and no workbook is made.
    if (const int failed = WriteCsvFiles(invocation, session, *options.csvDir)) return failed;
  }
  if (options.format) {
    invocation.Doing("write the tables into " + *options.outDir);
    std::string error;
    if (!WriteReportTables(session, *options.outDir, *options.format, &error)) return invocation.Failure(error);
    invocation.Say("wrote " + std::to_string(kReportTabCount) + " tables into " + *options.outDir);
  }
  // With --xlsm alone the summary is still printed; only table files take its place.
  if (!options.csvDir && !options.format) PrintAligned(GridRows(session.reports.grids[TAB_SUMMARY]));
  // The workbook comes last because it runs the analysis again, for the form's times, on this same
  // session. The tables above have to show the first run, so they are written before it.
  return options.xlsm ? WriteWorkbook(invocation, session, options, *run.parser, run.observer) : kExitDone;
}

}  // namespace

const Subcommand& ReportSubcommand() {
  // Built at the first call and kept for the life of the program, so the returned reference stays
  // valid. OptionSpec holds string views, not copies: names and hints must be literals or text
  // that lives as long.
  static const Subcommand command{
      .name = "report",
      .summary = "run an analysis and write its report tables",
      .usage =
          "report --from YYYY-MM-DD[THH:MM[:SS]] --to YYYY-MM-DD[THH:MM[:SS]] [--car TEXT] [--mask 0xNN]\n"
          "                      [--no-addresses] [--csv DIR] [--format csv|json|xlsx --out DIR]\n"
          "                      [--xlsm FILE [--form KEY=VALUE]...]\n"
          "                      (LOG... | --vehicle TEXT [--archive DIR])",
      .help = kHelp,
      .options = AnalysisOptionSpecs({{"csv", OptionKind::Value, "a directory"},
                                      {"format", OptionKind::Value, "csv, json or xlsx"},
                                      {"out", OptionKind::Value, "a directory"},
                                      {"xlsm", OptionKind::Value, "a file"},
                                      {"form", OptionKind::Repeated, "KEY=VALUE"}}),
      .readsConfig = true,
      .run = RunReport,
  };
  return command;
}

}  // namespace cli

}  // namespace quorvan
