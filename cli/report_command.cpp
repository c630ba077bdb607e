// quorvan report: one whole analysis run of GPS logs, as the desktop program's
// Play command makes it, with the report tables as text export files or the
// summary on standard output.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "session/load_pipeline.h"
#include "session/spreadsheet_command.h"
#include "base/calendar_text.h"
#include "base/local_time.h"
#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "analysis/report_grid.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/run_progress.h"
#include "export/text_export.h"

namespace cli {

namespace {

const char kHelp[] =
    "Runs one whole analysis of the GPS logs (at most 20), as the desktop program's\n"
    "Play command does, with Config.ini and every file it names read from the\n"
    "current directory (or from --config DIR). Log paths, --csv and --xlsm are\n"
    "taken from where the command runs.\n"
    "\n"
    "  --from, --to     the range; without a time the range starts at 00:00:00 of\n"
    "                   --from and ends at 23:59:59 of --to (an end given as\n"
    "                   HH:MM ends at the last second of that minute)\n"
    "  --car TEXT       the vehicle whose fuel fill-ups are used (default 0000)\n"
    "  --mask 0xNN      the byte the logs are masked with (default 0x5A, or the\n"
    "                   value of QUORVAN_LOG_MASK)\n"
    "  --no-addresses   skip the address lookup\n"
    "  --csv DIR        write the eight tables into DIR as drive.csv, parking.csv,\n"
    "                   acceleration.csv, braking.csv, overspeed.csv, fuel.csv,\n"
    "                   speed.csv and summary.csv (UTF-16 tab-separated text);\n"
    "                   without it the summary table is printed\n"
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

const char* const kCsvNames[kReportTabCount] = {"drive.csv",     "parking.csv", "acceleration.csv", "braking.csv",
                                                "overspeed.csv", "fuel.csv",    "speed.csv",        "summary.csv"};

// YYYY-MM-DD[THH:MM[:SS]]. Without a time the range starts at 00:00:00 and
// ends at 23:59:59; an end given to the minute takes in that whole minute, as
// the end picker of the window does.
std::optional<int64_t> ParseRangeTime(const std::string& text, bool rangeEnd) {
  const size_t t = text.find('T');
  const auto date = quorvan::ReadDateText(std::string_view(text).substr(0, t));
  if (!date) return std::nullopt;
  quorvan::TimeFields clock{rangeEnd ? 23 : 0, rangeEnd ? 59 : 0, rangeEnd ? 59 : 0};
  if (t != std::string::npos) {
    const std::string_view given = std::string_view(text).substr(t + 1);
    const auto read = quorvan::ReadTimeText(given);
    if (!read) return std::nullopt;
    clock = *read;
    if (rangeEnd && given.size() == 5) clock.second = 59;  // HH:MM
  }
  return LocalTimeFromFields(date->year, date->month, date->day, clock.hour, clock.minute, clock.second);
}

size_t DisplayWidth(const std::string& text) {
  size_t width = 0;
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  return width;
}

void PrintAligned(const ReportGrid& grid) {
  std::vector<size_t> widths(static_cast<size_t>(grid.GetColumnCount()), 0);
  for (int r = 0; r < grid.GetRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], DisplayWidth(grid.GetItemText(r, c)));
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    std::string line;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      const std::string text = grid.GetItemText(r, c);
      line += text;
      if (c + 1 < grid.GetColumnCount()) line += std::string(widths[static_cast<size_t>(c)] - DisplayWidth(text) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  }
}

struct ReportOptions {
  std::optional<int64_t> from, to;
  std::string car;
  bool addresses = true;
  std::optional<std::string> csvDir;
  std::optional<std::string> xlsm;
  std::vector<std::pair<std::string, std::string>> form;
  std::vector<std::string> logs;
};

// Returns 0 to go on, or the exit code to stop with.
int ReadOptions(const Invocation& invocation, ReportOptions& o) {
  const ParsedOptions& options = invocation.Options();
  for (const char* bound : {"from", "to"}) {
    const std::optional<std::string> text = options.Value(bound);
    if (!text) continue;
    const auto t = ParseRangeTime(*text, bound == std::string("to"));
    if (!t) return invocation.UsageError("'" + *text + "' is not a date of the form YYYY-MM-DD[THH:MM[:SS]]");
    (bound == std::string("from") ? o.from : o.to) = t;
  }
  o.car = options.Value("car").value_or("");
  o.addresses = !options.Has("no-addresses");
  o.csvDir = options.Value("csv");
  o.xlsm = options.Value("xlsm");
  for (const std::string& v : options.Values("form")) {
    if (v.find('=') == std::string::npos) return invocation.UsageError("--form needs KEY=VALUE");
    o.form.emplace_back(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
  }
  o.logs = invocation.Operands();
  if (!o.from || !o.to) return invocation.UsageError("--from and --to are required");
  if (o.logs.empty()) return invocation.UsageError("no log given");
  if (!o.form.empty() && !o.xlsm) return invocation.UsageError("--form goes with --xlsm");
  if (o.logs.size() > static_cast<size_t>(kMaxRecordings))
    return invocation.UsageError("at most " + std::to_string(kMaxRecordings) + " logs can be analysed at once");
  return 0;
}

int WriteCsvFiles(const Invocation& invocation, AnalysisSession& session, const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return invocation.Failure("cannot make the directory " + dir + ": " + ec.message());
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    const std::string path = dir + "/" + kCsvNames[tab];
    std::string error;
    const RuleCaption& captions = session.ruleCaptions[static_cast<size_t>(tab)];
    if (!WriteTextExport(path, session.reports.grids[tab], ReportTitle(session, tab), captions.rule, captions.dates,
                         &error))
      return invocation.Failure(error);
  }
  invocation.Say("wrote " + std::to_string(kReportTabCount) + " tables into " + dir);
  return kExitDone;
}

// HH:MM with an hour of 0-23 and a minute of 0-59.
bool ParseClock(const std::string& text, int& hour, int& minute) {
  const auto clock = quorvan::ReadTimeText(text, {":", quorvan::Digits::OneOrTwo, quorvan::Seconds::None});
  if (!clock) return false;
  hour = clock->hour;
  minute = clock->minute;
  return true;
}

// Returns an error text, or empty when every --form value was taken.
std::string ApplyFormValues(const std::vector<std::pair<std::string, std::string>>& values, ReportForm& form) {
  const std::pair<const char*, std::string ReportForm::*> texts[] = {
      {"company", &ReportForm::companyName},         {"branch", &ReportForm::branchName},
      {"model", &ReportForm::carModel},              {"report", &ReportForm::reportNumber},
      {"driver-last", &ReportForm::driverLastName},  {"driver-first", &ReportForm::driverFirstName},
      {"passenger-last", &ReportForm::passengerLastName}, {"passenger-first", &ReportForm::passengerFirstName}};
  for (const auto& [key, value] : values) {
    bool taken = false;
    for (const auto& [name, member] : texts)
      if (key == name) {
        form.*member = value;
        taken = true;
      }
    if (taken) continue;
    if (key == "start" || key == "end") {
      int& hour = key == "start" ? form.startHour : form.endHour;
      int& minute = key == "start" ? form.startMinute : form.endMinute;
      if (!ParseClock(value, hour, minute)) return "--form " + key + "=" + value + ": give the time as HH:MM";
    } else if (key == "meter") {
      if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
        return "--form meter=" + value + ": give the meter reading as a whole number";
      form.startMeter = static_cast<unsigned>(std::stoul(value));
    } else if (key == "number") {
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

// The spreadsheet report after the Play run; returns the exit code.
int WriteWorkbook(const Invocation& invocation, AnalysisSession& session, const ReportOptions& options,
                  const CMP4TextParser& parser, RunObserver& observer) {
  ReportForm form = InitialReportForm(session);
  if (const std::string error = ApplyFormValues(options.form, form); !error.empty())
    return invocation.UsageError(error);
  std::string number;
  switch (MakeSpreadsheetReport(session, form, *options.xlsm, parser, observer, {}, &number)) {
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

// The files without which a run's tables would be wrong rather than empty:
// the skin gives every table its columns and headers, and the address
// database its places. Returns 0, or the exit code after saying which.
int CheckFilesOfTheRun(const Invocation& invocation, bool addresses) {
  const CIniConfigSetup config = ReadConfig(invocation);
  struct Needed {
    int key;
    const char* what;
    const char* without;
  };
  const Needed needed[] = {{CFG_SkinPath, "skin", ""},
                           {CFG_GIS, "address database", "; give --no-addresses to run without addresses"}};
  for (const Needed& n : needed) {
    if (n.key == CFG_GIS && !addresses) continue;
    const std::string value = config.GetValue(n.key);
    const std::string key = std::string(" (key ") + ConfigKeyName(n.key) + ")";
    // A missing key reads as "0", which names no file anyone meant.
    if (value.empty() || value == "0")
      return invocation.Failure(invocation.ConfigPath() + " names no " + n.what + key + n.without);
    const std::string path = invocation.ConfigDirectory() + value;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
      return invocation.Failure(std::string("no ") + n.what + " at " + path + key + n.without);
  }
  return kExitDone;
}

int RunReport(const Invocation& invocation) {
  ReportOptions options;
  if (const int stop = ReadOptions(invocation, options)) return stop;
  const auto mask = ResolveLogMask(invocation);
  if (!mask) return kExitBadArguments;
  if (*options.to < *options.from) return invocation.Failure("the range ends before it starts");
  if (const int missing = CheckFilesOfTheRun(invocation, options.addresses)) return missing;

  StderrNotifier notifier;
  AnalysisSession session;
  OpenSession(session, invocation.ConfigDirectory(), notifier, {}, CDBManager::Access::ReadOnly);
  session.recordings = options.logs;
  session.carInfo = options.car;
  session.rangeStart = *options.from;
  session.rangeEnd = *options.to;
  session.addressesToCome = options.addresses;

  const CMP4TextParser parser(*mask);
  CliRunObserver observer;
  CancelRunOnInterrupt();
  RunArguments run;
  run.lookupAddresses = options.addresses;
  const RunOutcome outcome = RunAnalysis(session, run, parser, observer);
  if (outcome == RunOutcome::Cancelled) return invocation.Failure("cancelled");
  if (session.logsRead == 0) return invocation.Failure("no log could be read");
  if (session.logsWithSamples == 0) return invocation.Failure("no log gave a GPS sample");
  for (int tab = 0; tab < kReportTabCount; ++tab) ShowReportTab(session, tab);
  if (options.csvDir) {
    if (const int failed = WriteCsvFiles(invocation, session, *options.csvDir)) return failed;
  } else {
    PrintAligned(session.reports.grids[TAB_SUMMARY]);
  }
  return options.xlsm ? WriteWorkbook(invocation, session, options, parser, observer) : kExitDone;
}

}  // namespace

const Subcommand& ReportSubcommand() {
  static const Subcommand command{
      .name = "report",
      .summary = "run an analysis and write its report tables",
      .usage = "report --from YYYY-MM-DD[THH:MM[:SS]] --to YYYY-MM-DD[THH:MM[:SS]] [--car TEXT] [--mask 0xNN]\n"
               "                      [--no-addresses] [--csv DIR] [--xlsm FILE [--form KEY=VALUE]...] LOG...",
      .help = kHelp,
      .options = {{"from", OptionKind::Value, "a date"},
                  {"to", OptionKind::Value, "a date"},
                  {"car", OptionKind::Value, "a text"},
                  kMaskOption,
                  {"no-addresses", OptionKind::Flag},
                  {"csv", OptionKind::Value, "a directory"},
                  {"xlsm", OptionKind::Value, "a file"},
                  {"form", OptionKind::Repeated, "KEY=VALUE"}},
      .readsConfig = true,
      .run = RunReport,
  };
  return command;
}

}  // namespace cli
