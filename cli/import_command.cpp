// quorvan import: copies a camera card's logs into the log archive of a
// vehicle, and quorvan archive list: what the archive holds.
#include <cstdio>
#include <memory>

#include "acquisition/log_parser.h"
#include "acquisition/sd_config.h"
#include "archive/log_archive.h"
#include "archive/log_import.h"
#include "archive/vehicle_folder.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/run_progress.h"

namespace quorvan {

namespace cli {

namespace {

const char kImportHelp[] =
    "Copies every log below DIR that the archive does not hold yet for the\n"
    "vehicle into the archive: one folder per vehicle and month of the log's first\n"
    "sample. A log is known by its content, not its name: one already archived is\n"
    "not copied again (under any name), and two different logs of one name are\n"
    "both kept. DIR is only read. Without DIR, the camera's card: the one\n"
    "removable disk on USB that is mounted. Each log is copied to a temporary file\n"
    "that takes its name once it is whole on the disk, and then entered in the\n"
    "archive's index, so an import that was stopped goes on where it stopped the\n"
    "next time.\n"
    "\n"
    "  --vehicle TEXT   the vehicle whose logs these are (its name is the folder's,\n"
    "                   with the characters a folder name cannot hold written as\n"
    "                   %XX)\n"
    "  --with-video     also copy the videos of each recording (the files of the\n"
    "                   log's name with .mp4, .mov or .avi beside it)\n"
    "  --archive DIR    the archive (default: ArchiveFolder of Config.ini, else\n"
    "                   archive in the user's data folder)\n"
    "  --mask 0xNN      the byte the logs are masked with (default 0x5A, or the\n"
    "                   value of QUORVAN_LOG_MASK)\n"
    "\n"
    "Prints how many logs were new. Files that could not be read or copied are\n"
    "named on standard error, and the command then fails once the rest is in;\n"
    "Ctrl-C stops it after the file it is copying.\n";

const char kListHelp[] =
    "Prints, for every vehicle of the archive (or the one of --vehicle) and every\n"
    "month, the number of logs, the first and the last sample time (local time)\n"
    "and the size of the logs with their videos.\n"
    "\n"
    "  --vehicle TEXT   only this vehicle\n"
    "  --archive DIR    the archive (default: ArchiveFolder of Config.ini, else\n"
    "                   archive in the user's data folder)\n";

const OptionSpec kVehicleOption{"vehicle", OptionKind::Value, "a text"};

// The folder to import from: DIR, else the one candidate drive.
int ImportSource(const Invocation& invocation, std::string& source) {
  const std::vector<std::string>& operands = invocation.Operands();
  if (operands.size() > 1) return invocation.UsageError("give one folder to import from");
  if (!operands.empty()) {
    source = operands[0];
    return kExitDone;
  }
  const std::vector<std::string> drives = card::ListCandidateDrives({});
  if (drives.empty())
    return invocation.Failure("no camera card found (no removable disk on USB is mounted); name the folder to import");
  if (drives.size() > 1) {
    std::string list;
    for (const std::string& drive : drives) list += (list.empty() ? "" : ", ") + drive;
    return invocation.UsageError("several removable disks are mounted (" + list + "): name the card's folder");
  }
  source = drives[0];
  return kExitDone;
}

std::unique_ptr<quorvan::LogArchive> OpenArchive(const Invocation& invocation, quorvan::LogArchive::Access access) {
  std::string error;
  std::unique_ptr<quorvan::LogArchive> archive = quorvan::LogArchive::Open(
      quorvan::ArchiveFolderFor(invocation.ConfigPath(), invocation.Options().Value("archive").value_or("")), access,
      error);
  if (!archive) invocation.Failure(error);
  return archive;
}

int RunImport(const Invocation& invocation) {
  const std::optional<std::string> vehicle = invocation.Options().Value("vehicle");
  if (!vehicle) return invocation.UsageError("--vehicle is required");
  std::string why;
  if (!quorvan::VehicleFolderName(*vehicle, &why)) return invocation.UsageError(why);
  const auto mask = ResolveLogMask(invocation);
  if (!mask) return kExitBadArguments;
  std::string source;
  if (const int stop = ImportSource(invocation, source)) return stop;
  const std::unique_ptr<quorvan::LogArchive> archive = OpenArchive(invocation, quorvan::LogArchive::Access::ReadWrite);
  if (!archive) return kExitFailure;

  quorvan::ImportRequest request;
  request.vehicle = *vehicle;
  request.sources = {source};
  request.withVideo = invocation.Options().Has("with-video");
  request.texts.status.clear();  // the bar shows how far it is; a line per log would flood a pipe
  CliRunObserver observer;
  CancelRunOnInterrupt();
  const quorvan::ImportResult result = quorvan::ImportLogs(*archive, request, CMP4TextParser(*mask), &observer);
  observer.End();
  for (const std::string& problem : result.problems) invocation.Say(problem);
  if (!result.error.empty()) return invocation.Failure(result.error);
  std::printf("%d new logs of %s imported into %s (%d already there)", result.logsNew, vehicle->c_str(),
              archive->Folder().c_str(), result.logsKnown);
  if (request.withVideo) std::printf(", %d videos", result.videosCopied);
  std::printf("\n");
  if (std::fflush(stdout) != 0) return kExitFailure;
  if (result.cancelled) return invocation.Failure("stopped; the next import goes on from here");
  if (result.logsFound == 0 && result.problems.empty()) invocation.Warning(source + " holds no log");
  if (!result.problems.empty())
    return invocation.Failure(std::to_string(result.problems.size()) + " files could not be imported");
  return kExitDone;
}

int RunList(const Invocation& invocation) {
  const std::unique_ptr<quorvan::LogArchive> archive = OpenArchive(invocation, quorvan::LogArchive::Access::ReadOnly);
  if (!archive) return kExitFailure;
  const std::optional<std::string> vehicle = invocation.Options().Value("vehicle");
  std::vector<quorvan::ArchiveMonth> months;
  if (!archive->Months(vehicle ? &*vehicle : nullptr, months)) return invocation.Failure(archive->Error());
  if (months.empty()) {
    invocation.Say(vehicle ? "the archive " + archive->Folder() + " holds no log of the vehicle '" + *vehicle + "'"
                           : "the archive " + archive->Folder() + " holds no log");
    return vehicle ? kExitFailure : kExitDone;
  }
  TextRows rows = {{"Vehicle", "Month", "Logs", "First", "Last", "Size"}};
  for (const quorvan::ArchiveMonth& m : months)
    rows.push_back({m.vehicle, m.month, std::to_string(m.logs), m.firstText.empty() ? "-" : m.firstText,
                    m.lastText.empty() ? "-" : m.lastText, card::DriveSizeText(static_cast<uint64_t>(m.bytes))});
  PrintAligned(rows);
  return kExitDone;
}

}  // namespace

const Subcommand& ImportSubcommand() {
  static const Subcommand command{
      .name = "import",
      .summary = "copy a camera card's new logs into a vehicle's archive",
      .usage = "import [DIR] --vehicle TEXT [--with-video] [--archive DIR] [--mask 0xNN]",
      .help = kImportHelp,
      .options = {kVehicleOption, {"with-video", OptionKind::Flag}, kArchiveOption, kMaskOption},
      .readsConfig = true,
      .run = RunImport,
  };
  return command;
}

const Subcommand& ArchiveSubcommand() {
  static const Subcommand command{
      .name = "archive",
      .summary = "show what the log archive holds",
      .usage = "archive ACTION ...",
      .help =
          "The log archive keeps each vehicle's logs that 'quorvan import' copied; report,\n"
          "trips and export read them with --vehicle.\n",
      .readsConfig = true,
      .verbs = {{.name = "list",
                 .summary = "print the vehicles, months and logs of the archive",
                 .usage = "archive list [--vehicle TEXT] [--archive DIR]",
                 .help = kListHelp,
                 .options = {kVehicleOption, kArchiveOption},
                 .readsConfig = true,
                 .run = RunList}},
  };
  return command;
}

}  // namespace cli

}  // namespace quorvan
