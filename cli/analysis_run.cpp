/*
 * Turns the shared options of an analysing command into one finished analysis. ReadAnalysisOptions
 * fills an AnalysisOptions and refuses combinations that do not fit together; RunCommandAnalysis
 * then checks the outputs, the mask, the skin and the address database, opens the session held in
 * a CommandRun, chooses the logs and runs the analysis on the calling thread. The checks return 0
 * or an exit code whose message is already on standard error, so a caller only passes a non-zero
 * code on. RunCommandAnalysis relies on a range that is complete or absent, which
 * ReadAnalysisOptions enforces. Session and parser stay in the CommandRun for the writing that
 * follows.
 */
#include "cli/analysis_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "acquisition/log_index.h"
#include "acquisition/log_parser.h"
#include "acquisition/log_selection.h"
#include "archive/log_archive.h"
#include "base/calendar_text.h"
#include "base/file_read.h"
#include "base/local_time.h"
#include "base/run_control.h"
#include "cli/cli_support.h"
#include "config/config_location.h"
#include "config/skin_manager.h"
#include "config/user_dirs.h"
#include "geocode/database_file.h"
#include "session/address_database.h"
#include "session/load_pipeline.h"
#include "session/log_choice.h"

namespace quorvan {

namespace cli {

// The shared options are later looked up by these names, in ReadAnalysisOptions and
// ResolveLogMask, so a name changed here has to change there too.
std::vector<OptionSpec> AnalysisOptionSpecs(std::initializer_list<OptionSpec> own) {
  std::vector<OptionSpec> specs = {{"from", OptionKind::Value, "a date"},
                                   {"to", OptionKind::Value, "a date"},
                                   {"car", OptionKind::Value, "a text"},
                                   kMaskOption,
                                   {"no-addresses", OptionKind::Flag},
                                   {"vehicle", OptionKind::Value, "a text"},
                                   kArchiveOption};
  specs.insert(specs.end(), own);
  return specs;
}

// The defaults and the rounding of the range told here are worked out in ParseRangeTime,
// ReadAnalysisOptions and ResolveLogMask; a change there needs the same change in this text.
const char kAnalysisOptionsHelp[] =
    "  --from, --to     the range; without a time the range starts at 00:00:00 of\n"
    "                   --from and ends at 23:59:59 of --to (an end given as\n"
    "                   HH:MM ends at the last second of that minute)\n"
    "  --car TEXT       the vehicle whose fuel fill-ups are used (default 0000)\n"
    "  --mask 0xNN      the byte the logs are masked with (default 0x5A, or the\n"
    "                   value of QUORVAN_LOG_MASK)\n"
    "  --no-addresses   skip the address lookup\n"
    "  LOG...           any number of logs; a directory stands for the files in it,\n"
    "                   each read as a log. Logs that cannot change what the range\n"
    "                   shows are not read, once a run has kept their times in the\n"
    "                   log index (in the user's cache folder).\n"
    "  --vehicle TEXT   instead of LOG...: the vehicle's logs of the archive (those\n"
    "                   'quorvan import' copied), as many as the range needs; the\n"
    "                   vehicle's fill-ups are used unless --car names another\n"
    "  --archive DIR    the archive (default: ArchiveFolder of Config.ini, else\n"
    "                   archive in the user's data folder)\n";

const char kOutputOverInputHelp[] =
    "An output over a log or over a file Config.ini names is refused before the\n"
    "run, as a bad argument.\n";

namespace {

// Splits the text at its first T and reads the date and the clock apart; either part failing to
// read gives nullopt. Without a T, find returns npos and substr takes the whole text as the date.
// As the end of a range, "2026-12-14" gives 23:59:59 of that day, "2026-12-14T08:10" gives
// 08:10:59, and "2026-12-14T08:10:30" stays as given.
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
    // Five characters mean that no seconds were given. Only an end moves to second 59, so a range
    // up to 08:10 still covers 08:10:45.
    if (rangeEnd && given.size() == 5) clock.second = 59;  // HH:MM
  }
  return LocalTimeFromFields(date->year, date->month, date->day, clock.hour, clock.minute, clock.second);
}

}  // namespace

// An option that was not given leaves at as it was and counts as success, so the caller decides
// whether the bound is required. The name of the bound also picks the rounding: only "to" is read
// as the end of a range.
int ReadRangeBound(const Invocation& invocation, const std::string& bound, std::optional<int64_t>& at) {
  const std::optional<std::string> text = invocation.Options().Value(bound);
  if (!text) return kExitDone;
  at = ParseRangeTime(*text, bound == "to");
  if (!at) return invocation.UsageError("'" + *text + "' is not a date of the form YYYY-MM-DD[THH:MM[:SS]]");
  return kExitDone;
}

// Fills the shared fields first and checks their combinations afterwards, so after a non-zero
// return o may hold options that must not be run. The first check that fails gives the only
// message. Fields such as onlyTab and laterRanges are not touched; they are the command's to set.
int ReadAnalysisOptions(const Invocation& invocation, AnalysisOptions& o, bool rangeRequired) {
  const ParsedOptions& options = invocation.Options();
  if (const int bad = ReadRangeBound(invocation, "from", o.from)) return bad;
  if (const int bad = ReadRangeBound(invocation, "to", o.to)) return bad;
  o.vehicle = options.Value("vehicle").value_or("");
  o.archive = options.Value("archive").value_or("");
  // Needs o.vehicle to be set already: with --vehicle 0042 and no --car the car becomes 0042, and
  // with neither it stays empty here.
  o.car = options.Value("car").value_or(o.vehicle);
  o.addresses = !options.Has("no-addresses");
  o.logs = invocation.Operands();
  if (rangeRequired && (!o.from || !o.to)) return invocation.UsageError("--from and --to are required");
  // One bound alone is refused even when the range is optional, because RunCommandAnalysis tests
  // only from and then reads both.
  if (!rangeRequired && o.from.has_value() != o.to.has_value())
    return invocation.UsageError("--from and --to go together");
  // Equal bounds pass, so a range may start and end at the same second.
  if (o.from && o.to && *o.to < *o.from) return invocation.UsageError("the range ends before it starts");
  // o.vehicle is empty both when --vehicle was left out and when it was given an empty text. Has
  // tells the two apart, so the second is not silently taken as the first.
  if (options.Has("vehicle") && o.vehicle.empty()) return invocation.UsageError("--vehicle needs a name");
  if (!o.vehicle.empty() && !o.logs.empty())
    return invocation.UsageError("--vehicle reads the archive's logs: give no LOG with it");
  if (!o.archive.empty() && o.vehicle.empty()) return invocation.UsageError("--archive goes with --vehicle");
  if (o.logs.empty() && o.vehicle.empty()) return invocation.UsageError("no log given");
  return 0;
}

// Joining an empty folder name would give a path in the root directory, so that case returns an
// empty path instead.
std::string UserLogIndexFile() {
  const std::string dir = quorvan::UserCacheDir();
  return dir.empty() ? std::string() : dir + "/" + quorvan::LogIndexFileName();
}

namespace {

// The index of logs in the user's cache folder, as the last run kept it.
quorvan::LogIndex UserLogIndex() {
  // No outcome of Load is checked: the run goes on with whatever the index holds afterwards.
  quorvan::LogIndex index(UserLogIndexFile());
  index.Load();
  return index;
}

// Keeps what the run read in the index; says once why it could not.
void KeepLogIndex(const Invocation& invocation, quorvan::LogIndex& index, const CMP4TextParser& parser,
                  const quorvan::LogChoice& choice, const AnalysisSession& session) {
  quorvan::RememberLogs(index, parser.Mask(), choice, session.logOutcomes);
  std::string error;
  const std::string dir = quorvan::UserCacheDir();
  // Without a cache folder there is nowhere to keep the index, and the run goes on without a
  // message about it.
  if (dir.empty()) return;
  // Save is tried only once the folder could be made, and either failure leaves its reason in
  // error. It is said but does not change the exit code, since the index only spares later runs
  // some reading.
  if (!quorvan::MakeUserDir(dir, error) || !index.Save(error))
    invocation.Say("cannot keep the log index in " + dir + ": " + error + " (the next run reads the logs again)");
}

// Whether two outputs are one file: one name, or two names of one file
// (links followed, for names that do not lead to a file yet as far as they
// do). Standard output is only itself.
bool SameOutput(const std::string& a, const std::string& b) {
  if (a == kStandardOutput || b == kStandardOutput) return a == b;
  if (quorvan::IsSameFile(a, b)) return true;
  // The path is made absolute first because weakly_canonical can leave a relative name relative
  // when nothing of it exists yet, and "new.csv" would then differ from its own full path. For a
  // file still to be made, "out/../a.csv" and "a.csv" come out equal. If resolving fails, the name
  // is compared as it was given.
  auto resolved = [](const std::string& path) {
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(path, error);
    if (!error) whole = std::filesystem::weakly_canonical(whole, error);
    return error ? std::filesystem::path(path) : whole;
  };
  return resolved(a) == resolved(b);
}

// Returns 0, or the exit code after naming an output that two of the
// command's outputs would write: the later one would destroy the earlier.
int RefuseOutputsWrittenTwice(const Invocation& invocation, const std::vector<std::string>& outputs) {
  // Starting j after i compares each pair once and no output with itself. Two outputs to standard
  // output are refused as well.
  for (size_t i = 0; i < outputs.size(); ++i)
    for (size_t j = i + 1; j < outputs.size(); ++j)
      if (SameOutput(outputs[i], outputs[j]))
        return invocation.UsageError("two outputs would write " +
                                     (outputs[i] == kStandardOutput ? std::string("standard output") : outputs[i]) +
                                     "; give each its own file");
  return kExitDone;
}

// Every archived log of the vehicle, as if each were named: the run reads
// those its range needs. Returns 0 or the exit code after saying why.
int ArchiveLogs(const Invocation& invocation, const AnalysisOptions& o, std::string& folder,
                std::vector<std::string>& paths) {
  // The archive is open only inside this function; what outlives it is its folder, which
  // RefuseOutputsOverInputs needs, and the paths, which are appended to those already in the
  // vector.
  std::string error;
  const std::unique_ptr<quorvan::LogArchive> archive = quorvan::LogArchive::Open(
      quorvan::ArchiveFolderFor(invocation.ConfigPath(), o.archive), quorvan::LogArchive::Access::ReadOnly, error);
  if (!archive) return invocation.Failure(error);
  folder = archive->Folder();
  std::vector<quorvan::ArchivedLog> logs;
  if (!archive->Logs(o.vehicle, logs)) return invocation.Failure(archive->Error());
  if (logs.empty())
    return invocation.Failure("the archive " + folder + " holds no log of the vehicle '" + o.vehicle + "'" +
                              (o.from ? " for the range" : ""));
  for (const quorvan::ArchivedLog& log : logs) paths.push_back(log.path);
  return kExitDone;
}

bool IsInside(const std::string& path, const std::string& folder) {
  std::error_code error;
  const std::string text = std::filesystem::weakly_canonical(path, error).string();
  const std::string top = std::filesystem::weakly_canonical(folder, error).string();
  // The added slash keeps a neighbour such as /data/archive2/a.csv from counting as inside
  // /data/archive.
  return text == top || text.rfind(top + "/", 0) == 0;
}

}  // namespace

// Needs an opened session, as SessionInputAt is asked about that session's own files. The logs
// passed in are all those the arguments lead to, not just the ones chosen for the range, so a log
// the run would skip is protected too.
int RefuseOutputsOverInputs(const Invocation& invocation, const AnalysisSession& session,
                            const std::vector<std::string>& logs, const std::vector<std::string>& outputs,
                            const std::string& archiveFolder) {
  for (const std::string& output : outputs) {
    if (output == kStandardOutput) continue;
    std::optional<std::string> input = SessionInputAt(session, output);
    if (!input && !archiveFolder.empty() && IsInside(output, archiveFolder))
      input = "inside the log archive " + archiveFolder;
    // The loop runs only while no reason was found, so a file of the session or the archive is
    // named ahead of a log.
    for (size_t i = 0; !input && i < logs.size(); ++i)
      if (quorvan::IsSameFile(output, logs[i])) input = "the GPS log " + logs[i];
    if (input) {
      invocation.Say("cannot write " + output + ": it is " + *input + ", which the analysis reads");
      return kExitBadArguments;
    }
  }
  return kExitDone;
}

namespace {

// A skin the window would refuse (no text, empty), or one that gives a
// table no columns, would make tables without data: the run is refused, as
// the window refuses it. Returns 0, or the exit code after saying why.
int RefuseUnusableSkin(const Invocation& invocation, const std::string& path) {
  // This skin is loaded for the test alone and dropped on return; the session gets its own in
  // OpenSession.
  CSkinManager skin;
  skin.SetSkinFile(path);
  skin.LoadSkin();
  if (!skin.LoadError().Empty())
    return invocation.Failure("cannot use the skin " + quorvan::ReadErrorText(skin.LoadError()) + " (key SkinPath)");
  // Walks the text keys by number from TXT_DriveColCount to TXT_SpeedColCount, both included, so
  // every key between them has to be a column count. A key of another kind put between them would
  // be tested as a count and could refuse a good skin.
  for (int key = TXT_DriveColCount; key <= TXT_SpeedColCount; ++key)
    if (LeadingInteger(skin.GetText(key)) <= 0)
      return invocation.Failure("the skin " + path + " gives a table no columns (key " + SkinTextKeyName(key) +
                                " of UI_TEXT)");
  return kExitDone;
}

}  // namespace

// Reads Config.ini afresh and tests its entries before any session exists. The skin comes first,
// then the address database unless addresses are off; the first problem ends the check. A message
// joins what is wrong, the key to correct and, where there is one, the option that does without
// the file.
int CheckFilesOfTheRun(const Invocation& invocation, bool addresses) {
  const CIniConfigSetup config = ReadConfig(invocation);
  struct Needed {
    int key;
    const char* what;
    const char* without;
  };
  // The last text is the way round a missing file. The skin has none, because no option runs
  // without it.
  const Needed needed[] = {{CFG_SkinPath, "skin", ""},
                           {CFG_GIS, "address database", "; give --no-addresses to run without addresses"}};
  for (const Needed& n : needed) {
    if (n.key == CFG_GIS && !addresses) continue;
    const std::string value = config.GetValue(n.key);
    const std::string key = std::string(" (key ") + ConfigKeyName(n.key) + ")";
    // A missing key reads as "0", which names no file anyone meant.
    if (value.empty() || value == "0")
      return invocation.Failure(invocation.ConfigPath() + " names no " + n.what + key + n.without);
    if (n.key == CFG_GIS) {
      const std::string path = quorvan::AddressDatabaseFile(invocation.ConfigDirectory(), value);
      const gis::DatabaseCheck check = gis::CheckDatabase(path);
      // A database that is not there and one that is there but cannot be used get different
      // messages, so the user knows whether to correct the path or the file.
      if (check.Missing()) return invocation.Failure("no address database at " + path + key + n.without);
      if (!check.Serves())
        return invocation.Failure("cannot use the address database " + quorvan::ReadErrorText(check.error) + key +
                                  n.without);
      continue;
    }
    const std::string path = quorvan::ResolveConfigPath(invocation.ConfigDirectory(), value);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
      return invocation.Failure(std::string("no ") + n.what + " at " + path + key + n.without);
    if (const int refused = RefuseUnusableSkin(invocation, path)) return refused;
  }
  return kExitDone;
}

// Parsed into a local first, so neither an option left out nor a bad text changes the format the
// caller passed in.
int ReadTableFormat(const Invocation& invocation, std::optional<quorvan::TableFormat>& format) {
  const std::optional<std::string> text = invocation.Options().Value("format");
  if (!text) return kExitDone;
  quorvan::TableFormat parsed;
  if (!quorvan::ParseTableFormat(*text, parsed)) return invocation.UsageError("--format takes csv, json or xlsx");
  format = parsed;
  return kExitDone;
}

CommandRun& NewCommandRun() {
  // Deleting the null pointer of the first call does nothing. From the second call on, references
  // to the earlier run are dead, its session and parser included, so a command must be done with
  // one run before it asks for the next.
  static CommandRun* run = nullptr;
  delete run;
  run = new CommandRun;
  return *run;
}

int RunCommandAnalysis(const Invocation& invocation, const AnalysisOptions& o, const std::vector<std::string>& outputs,
                       CommandRun& run) {
  // This test needs only the names of the outputs, so it comes before any file is read.
  if (const int twice = RefuseOutputsWrittenTwice(invocation, outputs)) return twice;
  const auto mask = ResolveLogMask(invocation);
  // ResolveLogMask has already said what is wrong, together with the usage line; only the code is
  // left to return.
  if (!mask) return kExitBadArguments;
  // Comes before OpenSession, so a run without a usable skin or address database ends without
  // first waiting for the fuel database.
  if (const int missing = CheckFilesOfTheRun(invocation, o.addresses)) return missing;
  AnalysisSession& session = run.session;
  // Ctrl-C cancels from here on, a wait for the fuel database included.
  CancelRunOnInterrupt();
  // Has to be set before OpenSession, or a wait of the store in there would not notice Ctrl-C.
  session.store.SetStopTest(&CancelRequested);
  invocation.Doing("read Config.ini, the skin and the fuel database");
  OpenSession(session, invocation.ConfigDirectory(), run.notifier, {}, CDBManager::Access::ReadOnly);
  if (Interrupted()) return invocation.Cancelled();
  // The parser is kept in run and only referred to here, so it outlives this function; another
  // emplace on run.parser would end the one this reference names.
  const CMP4TextParser& parser = run.parser.emplace(*mask);
  std::string archiveFolder;
  // A copy, because o is const and ArchiveLogs appends to it. With --vehicle it starts empty, as
  // ReadAnalysisOptions allows no named logs beside it.
  std::vector<std::string> named = o.logs;
  if (!o.vehicle.empty())
    if (const int failed = ArchiveLogs(invocation, o, archiveFolder, named)) return failed;
  const quorvan::LogArguments logs = quorvan::ExpandLogArguments(named);
  // An argument that could not be expanded is only reported; the run goes on with the paths that
  // were found.
  for (const std::string& e : logs.errors) invocation.Say(e);
  // Placed after OpenSession, which the test needs, and before ChooseRunLogs, so a refused command
  // has not yet gone through the logs.
  if (const int refused = RefuseOutputsOverInputs(invocation, session, logs.paths, outputs, archiveFolder))
    return refused;
  quorvan::LogIndex index = UserLogIndex();
  quorvan::RunRanges ranges;
  // Reading *o.to without a test is valid only because from and to are set together. Without them
  // the range stays unset and the run covers the time of all the logs.
  if (o.from) ranges.range = {{*o.from, *o.to}};
  ranges.later = o.laterRanges;
  ranges.wholeTrackWhenEmpty = o.wholeTrackWhenRangeEmpty;
  const quorvan::LogChoice choice = quorvan::ChooseRunLogs(session, o.car, logs, ranges, index, parser);
  if (!choice.summary.empty()) invocation.Say(choice.summary);
  for (const std::string& warning : choice.warnings) invocation.Warning(warning);
  session.recordings = choice.paths;
  session.recordingHints = choice.hints;
  session.carInfo = o.car;
  session.addressesToCome = o.addresses;
  if (session.recordings.empty()) return invocation.Failure("no log could be read");
  if (Interrupted()) return invocation.Cancelled();
  RunArguments args;
  args.lookupAddresses = o.addresses;
  if (o.onlyTab >= 0) args.tab = args.onlyTab = o.onlyTab;
  // The command only waits for the run, so the run takes its own thread.
  invocation.Doing("analyse the logs");
  if (RunAnalysis(session, args, parser, run.observer, quorvan::JobThread::Caller) == RunOutcome::Cancelled)
    return invocation.Cancelled();
  // Reached only by a run that was not cancelled, and placed before the two tests below, so the
  // outcome of each log is remembered even when the command then fails for lack of samples.
  KeepLogIndex(invocation, index, parser, choice, session);
  // The tests go from the wider failure to the narrower: first no log read at all, then logs read
  // but without a single GPS sample.
  if (session.logsRead == 0) return invocation.Failure("no log could be read");
  if (session.logsWithSamples == 0) return invocation.Failure("no log gave a GPS sample");
  // With onlyTab at -1 each tab from 0 to kReportTabCount - 1 is shown; with onlyTab at 2, for
  // example, just tab 2.
  for (int tab = 0; tab < kReportTabCount; ++tab)
    if (o.onlyTab < 0 || tab == o.onlyTab) ShowReportTab(session, tab);
  return kExitDone;
}

}  // namespace cli

}  // namespace quorvan
