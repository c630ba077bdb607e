// quorvan fleet: every vehicle's own run over a range side by side, with the
// safety score and rank, as a table, as data files or as a page to share.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>

#include "acquisition/log_selection.h"
#include "archive/log_archive.h"
#include "base/file_read.h"
#include "cli/analysis_run.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "export/export_file.h"
#include "export/table_workbook.h"
#include "fleet/fleet_job.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_table.h"

namespace quorvan {

namespace cli {

namespace {

// Analyses several vehicles over one range and writes the comparison as text, CSV, JSON, a
// workbook or a page. RunFleet first reads the options, collects the vehicles into a FleetRequest
// and checks the output names; then a FleetJob does the analysis and its report feeds every
// format. The request is moved into the job, so whatever needs it must come before Start. The int
// helpers return 0 to go on, or the exit code with which RunFleet ends.
const char kHelp[] =
    "Runs each vehicle's own analysis over the range, as 'quorvan report\n"
    "--vehicle' would (without addresses), several vehicles at once on the\n"
    "machine's cores, and shows one row per vehicle, best to worst: days driven,\n"
    "drives, distance, driving and idle time with the idle share, top speed,\n"
    "over-speed stretches with their distance and share of the distance, sudden\n"
    "accelerations and brakings (each also per 100 km), the fuel used and the\n"
    "economy where fill-ups give it, the safety score and the rank; and the\n"
    "fleet's totals.\n"
    "\n"
    "The safety score is 100 - ScoreEventWeight x (sudden accelerations and\n"
    "brakings per 100 km) - ScoreOverSpeedWeight x (percent of the distance over\n"
    "speed), kept within 0-100 (weights 2 and 1 unless Config.ini sets them). A\n"
    "vehicle that drove less than ScoreLeastDistance km (20) has no score. Equal\n"
    "scores share a rank; vehicles without a score come last.\n"
    "\n"
    "  --from, --to     the range; without a time the range starts at 00:00:00 of\n"
    "                   --from and ends at 23:59:59 of --to\n"
    "  --vehicle TEXT   only this vehicle (again for more); default: every vehicle\n"
    "                   of the archive, or of --logs\n"
    "  --logs VEHICLE=DIR\n"
    "                   the logs of a vehicle in DIR (a folder or a log; again for\n"
    "                   more), instead of the archive; the text up to the first\n"
    "                   '=' names the vehicle\n"
    "  --archive DIR    the archive (default: ArchiveFolder of Config.ini, else\n"
    "                   archive in the user's data folder)\n"
    "  --format FORMAT  text (a table, the default), csv (the vehicles' rows;\n"
    "                   with --out, beside FILE the totals, NAME.totals.csv, and\n"
    "                   what each column is, NAME.columns.csv), json (the\n"
    "                   columns, the rows and the totals apart), xlsx (a\n"
    "                   workbook of typed cells: the rows, the totals, the\n"
    "                   columns and the score's weights; needs --out) or\n"
    "                   html (one page that needs nothing else: the table sorted\n"
    "                   by any column, a chart per measure, every vehicle's weekly\n"
    "                   trend; it prints as an A4 landscape document)\n"
    "  --out FILE       write it into FILE instead of standard output\n"
    "  --threads N      vehicles analysed at once (default: one per core)\n"
    "  --mask 0xNN      the byte the logs are masked with (default 0x5A, or the\n"
    "                   value of QUORVAN_LOG_MASK)\n"
    "\n"
    "A vehicle whose logs cannot be read is told on standard error and keeps\n"
    "its row, with the reason as its note; the command fails when no vehicle\n"
    "could be analysed. Progress goes to standard error; Ctrl-C cancels.\n";

enum class FleetFormat { Text, Csv, Json, Xlsx, Html };

// The command line after ReadOptions has checked it. An unset out means standard output, an empty
// only means no filter, and threads stays 0 when --threads is not given, a value the option itself
// refuses. A vehicle may stand in logs several times; FleetVehicles joins its entries.
struct FleetOptions {
  int64_t from = 0, to = 0;
  FleetFormat format = FleetFormat::Text;
  std::optional<std::string> out;
  std::vector<std::string> only;                          // --vehicle
  std::vector<std::pair<std::string, std::string>> logs;  // --logs, in order
  std::string archive;
  unsigned threads = 0;
};

// Without --format the caller's value stays, which is Text from FleetOptions. Names must match
// exactly, so "CSV" is refused.
int ReadFormat(const Invocation& invocation, FleetFormat& format) {
  const std::optional<std::string> text = invocation.Options().Value("format");
  if (!text) return kExitDone;
  const std::pair<const char*, FleetFormat> names[] = {{"text", FleetFormat::Text},
                                                       {"csv", FleetFormat::Csv},
                                                       {"json", FleetFormat::Json},
                                                       {"xlsx", FleetFormat::Xlsx},
                                                       {"html", FleetFormat::Html}};
  for (const auto& [name, value] : names)
    if (*text == name) {
      format = value;
      return kExitDone;
    }
  return invocation.UsageError("--format takes text, csv, json, xlsx or html");
}

// Checks the arguments alone, before the run opens its session or looks at the archive. The first
// problem found ends it with a usage error, so o may be partly filled when the result is not 0.
int ReadOptions(const Invocation& invocation, FleetOptions& o) {
  const ParsedOptions& options = invocation.Options();
  if (!invocation.Operands().empty())
    return invocation.UsageError("unexpected argument '" + invocation.Operands()[0] + "'");
  for (const char* bound : {"from", "to"}) {
    if (!options.Has(bound)) return invocation.UsageError("--from and --to are required");
    // The Has check above makes sure that there is a text to read, so t is taken as set once
    // ReadRangeBound returns 0. The std::string in the choice below makes it compare the text and
    // not two pointers.
    std::optional<int64_t> t;
    if (const int bad = ReadRangeBound(invocation, bound, t)) return bad;
    (bound == std::string("from") ? o.from : o.to) = *t;
  }
  if (const int bad = ReadFormat(invocation, o.format)) return bad;
  o.out = options.Value("out");
  if (o.out && o.out->empty()) return invocation.UsageError("--out needs a file");
  if (o.format == FleetFormat::Xlsx && !o.out) return invocation.UsageError("--format xlsx needs --out FILE");
  o.only = options.Values("vehicle");
  for (const std::string& name : o.only)
    if (name.empty()) return invocation.UsageError("--vehicle needs a name");
  for (const std::string& pair : options.Values("logs")) {
    // The split is at the first '=', so "Van 3=/logs/a=b" gives the vehicle "Van 3" and the folder
    // "/logs/a=b". A folder may therefore hold '=' but a vehicle name may not; "=dir" and "Van="
    // are refused.
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size())
      return invocation.UsageError("--logs takes VEHICLE=DIR, not '" + pair + "'");
    o.logs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  o.archive = options.Value("archive").value_or("");
  // FleetVehicles takes the vehicles from one source or the other, so giving both is refused here
  // and neither is silently ignored.
  if (!o.archive.empty() && !o.logs.empty()) return invocation.UsageError("--archive and --logs do not go together");
  if (const std::optional<std::string> threads = options.Value("threads")) {
    unsigned n = 0;
    const char* end = threads->data() + threads->size();
    // from_chars takes no leading space or sign and reports overflow as an error. "8x" parses as 8
    // but stops before the end, which the comparison with end catches; "0" parses and fails the
    // range check.
    const auto [stop, error] = std::from_chars(threads->data(), end, n);
    if (error != std::errc() || stop != end || n < 1 || n > 1024)
      return invocation.UsageError("--threads takes a number from 1 to 1024");
    o.threads = n;
  }
  return kExitDone;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The vehicles of the run, from --logs or the archive, with --vehicle
// picking among them. Returns 0 or the exit code after saying why.
int FleetVehicles(const Invocation& invocation, const FleetOptions& o, quorvan::FleetRequest& request) {
  // Holds the names before --vehicle filters them, so that a name nobody knows can be told from
  // one that was merely not picked.
  std::vector<std::string> known;
  if (!o.logs.empty()) {
    // Maps a name to its place in request.vehicles, so repeated names add logs to one vehicle.
    // A=x, B=y, A=z gives A with x and z, then B with y. The size passed to emplace is the place
    // the push_back below fills, so the two must stay together.
    std::map<std::string, size_t> index;
    for (const auto& [name, dir] : o.logs) {
      const auto [at, added] = index.emplace(name, request.vehicles.size());
      if (added) request.vehicles.push_back({name, {}});
      request.vehicles[at->second].logs.push_back(dir);
    }
    for (const quorvan::FleetVehicle& v : request.vehicles) known.push_back(v.name);
  } else {
    request.archiveFolder = quorvan::ArchiveFolderFor(invocation.ConfigPath(), o.archive);
    std::string error;
    if (!quorvan::ArchiveVehicles(request.archiveFolder, known, error)) return invocation.Failure(error);
    // Archive vehicles get an empty log list; request.archiveFolder tells the job where their logs
    // are.
    for (const std::string& name : known) request.vehicles.push_back({name, {}});
  }
  // Names must match exactly. A name missing from the archive is a failure (1), since it depends
  // on what is stored; one missing from --logs is a usage error (2), since both sides stand on the
  // command line.
  for (const std::string& name : o.only)
    if (!Contains(known, name))
      return o.logs.empty() ? invocation.Failure("the archive " + request.archiveFolder +
                                                 " holds no log of the vehicle '" + name + "'")
                            : invocation.UsageError("--vehicle '" + name + "' is none of the vehicles of --logs");
  // Filtering keeps the order of the vehicles, and a name given twice to --vehicle has no further
  // effect.
  if (!o.only.empty())
    std::erase_if(request.vehicles, [&](const quorvan::FleetVehicle& v) { return !Contains(o.only, v.name); });
  // Reached only with the archive: each --logs entry adds a vehicle, and every --vehicle name was
  // found above, so at least one of them is left. That is why the message can name the archive.
  if (request.vehicles.empty()) return invocation.Failure("the archive " + request.archiveFolder + " holds no vehicle");
  return kExitDone;
}

// An output over a log of --logs, a file Config.ini names or into the
// archive would destroy what the next run reads. Returns 0 or the exit code.
int RefuseOutput(const Invocation& invocation, const AnalysisSession& model, const FleetOptions& o,
                 const std::string& archiveFolder, const std::vector<std::string>& outputs,
                 const CMP4TextParser& parser) {
  // Collects the outputs that would land on a log; the shared check below gets them along with the
  // archive folder.
  std::vector<std::string> logs;
  for (const std::string& output : outputs)
    for (const auto& [name, dir] : o.logs) {
      // With an error_code, is_directory returns false for a path that does not exist instead of
      // throwing.
      std::error_code error;
      const bool inDir = std::filesystem::is_directory(dir, error) &&
                         quorvan::IsSameFile(std::filesystem::path(output).parent_path().string(), dir);
      // DIR may be a log itself, which the first test covers. When it is a folder, an output
      // directly in it counts only if IsGpsLog takes it for a log, so a report may be written
      // beside the logs.
      if (quorvan::IsSameFile(output, dir) || (inDir && quorvan::IsGpsLog(output, parser))) logs.push_back(output);
    }
  return RefuseOutputsOverInputs(invocation, model, logs, outputs, archiveFolder);
}

// Without a file the bytes go to standard output by length, so a zero byte would not cut them
// short, and nothing is said. With a file, success is told on standard error and a failed save
// returns 1.
int Write(const Invocation& invocation, const std::optional<std::string>& out, const std::string& bytes) {
  if (!out) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return kExitDone;
  }
  std::string error;
  if (!quorvan::SaveExportFile(*out, bytes, &error)) return invocation.Failure(error);
  invocation.Say("wrote " + *out);
  return kExitDone;
}

int RunFleet(const Invocation& invocation) {
  FleetOptions o;
  if (const int bad = ReadOptions(invocation, o)) return bad;
  const auto mask = ResolveLogMask(invocation);
  if (!mask) return kExitBadArguments;
  // Equal bounds pass. The same day for both without times is a whole day, 00:00:00 to 23:59:59.
  if (o.to < o.from) return invocation.Failure("the range ends before it starts");
  if (const int missing = CheckFilesOfTheRun(invocation, false)) return missing;

  quorvan::FleetRequest request;
  request.logIndexFile = UserLogIndexFile();
  request.from = o.from;
  request.to = o.to;
  request.threads = o.threads;
  // Fills request.vehicles and, without --logs, request.archiveFolder, which RefuseOutput needs
  // further down.
  if (const int failed = FleetVehicles(invocation, o, request)) return failed;
  std::vector<std::string> warnings;
  request.weights = quorvan::ReadScoreWeights(invocation.ConfigPath(), warnings);
  for (const std::string& w : warnings) invocation.Warning(w);

  CommandRun& run = NewCommandRun();
  OpenSession(run.session, invocation.ConfigDirectory(), run.notifier, {}, CDBManager::Access::ReadOnly);
  // The parser is kept in run, so the reference the job gets stays valid as long as run does.
  const CMP4TextParser& parser = run.parser.emplace(*mask);
  std::vector<std::string> outputs;
  // CSV with --out writes several files, so all their names are checked, not just the one given.
  // Without --out the list is empty and there is nothing to compare with the logs.
  if (o.out) outputs = o.format == FleetFormat::Csv ? quorvan::FleetCsvFileNames(*o.out) : std::vector{*o.out};
  if (const int refused = RefuseOutput(invocation, run.session, o, request.archiveFolder, outputs, parser))
    return refused;

  CancelRunOnInterrupt();
  // The request is moved from here on and must not be read again; later steps use o and the
  // report.
  const std::unique_ptr<quorvan::FleetJob> job =
      quorvan::FleetJob::Start(run.session, std::move(request), parser, run.observer);
  const quorvan::FleetResult result = job->Finish();
  // Messages come before the test for cancelling, so a cancelled run still shows them.
  for (const std::string& m : result.messages) invocation.Warning(m);
  if (result.cancelled) return invocation.Failure("cancelled");
  const quorvan::FleetReport& report = result.report;
  // Counts the vehicles without a problem. With three vehicles and one unreadable the command
  // warns, writes all three rows and can still return 0; with none analysed it fails before any
  // output is written.
  size_t analysed = 0;
  for (const quorvan::VehicleFigures& v : report.vehicles) {
    if (v.problem.empty())
      ++analysed;
    else
      invocation.Warning(v.vehicle + ": " + v.problem);
  }
  if (analysed == 0) return invocation.Failure("no vehicle could be analysed");

  const quorvan::DataTable table = quorvan::MakeFleetTable(report);
  const quorvan::ExportContext context = quorvan::FleetExportContext(report);
  // Every case returns except Csv, which goes on below the switch. A new FleetFormat without a
  // case here would also end up in the CSV code.
  switch (o.format) {
    case FleetFormat::Text:
      return Write(invocation, o.out, AlignedText(quorvan::FleetTextRows(report)));
    case FleetFormat::Html:
      return Write(invocation, o.out, quorvan::FleetPage(report));
    case FleetFormat::Json:
      return Write(invocation, o.out, quorvan::TableJson(table, context));
    case FleetFormat::Xlsx: {
      std::string bytes, error;
      // The workbook is complete in memory before Write opens the file, so a failure here leaves
      // an existing file untouched. ReadOptions has made sure that o.out is set.
      if (!quorvan::TableWorkbook({table}, context, bytes, &error)) return invocation.Failure(error);
      return Write(invocation, o.out, bytes);
    }
    case FleetFormat::Csv:
      break;
  }
  // Standard output gets the vehicles' rows alone; the totals and the column descriptions need
  // files of their own.
  if (!o.out) return Write(invocation, o.out, quorvan::TableCsv(table, context));
  const std::vector<std::string> files = quorvan::FleetCsvFileNames(*o.out);
  // The texts must stand in the order of FleetCsvFileNames: rows, totals, columns. For fleet.csv
  // the last two go to fleet.totals.csv and fleet.columns.csv. The loop runs over the names, so a
  // fourth name would read past this array.
  const std::string texts[] = {quorvan::TableCsv(table, context), quorvan::TotalsCsv({table}, context),
                               quorvan::ColumnsCsv({table})};
  // Stops at the first file that cannot be saved; those written before it stay.
  for (size_t i = 0; i < files.size(); ++i)
    if (const int failed = Write(invocation, files[i], texts[i])) return failed;
  return kExitDone;
}

}  // namespace

// Built once at the first call and valid until the program ends. The options here must match what
// ReadOptions asks for: vehicle and logs are Repeated because it reads them with Values, the
// others give one value. readsConfig makes a missing Config.ini fail before RunFleet, which takes
// the score weights from it.
const Subcommand& FleetSubcommand() {
  static const Subcommand command{
      .name = "fleet",
      .summary = "compare the vehicles: each one's run over a range, scored and ranked",
      .usage =
          "fleet --from YYYY-MM-DD[THH:MM[:SS]] --to YYYY-MM-DD[THH:MM[:SS]] [--vehicle TEXT]...\n"
          "                     [--logs VEHICLE=DIR]... [--archive DIR] [--format text|csv|json|xlsx|html]\n"
          "                     [--out FILE] [--threads N] [--mask 0xNN]",
      .help = kHelp,
      .options = {{"from", OptionKind::Value, "a date"},
                  {"to", OptionKind::Value, "a date"},
                  {"vehicle", OptionKind::Repeated, "a text"},
                  {"logs", OptionKind::Repeated, "VEHICLE=DIR"},
                  kArchiveOption,
                  {"format", OptionKind::Value, "text, csv, json, xlsx or html"},
                  {"out", OptionKind::Value, "a file"},
                  {"threads", OptionKind::Value, "a number"},
                  kMaskOption},
      .readsConfig = true,
      .run = RunFleet,
  };
  return command;
}

}  // namespace cli

}  // namespace quorvan
