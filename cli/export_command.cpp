// quorvan export: the merged track of the range and its events as GPX, KML or
// GeoJSON files for map tools.
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "cli/analysis_run.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "session/report_exports.h"

namespace cli {

namespace {

const char kHelpHead[] =
    "Runs one whole analysis of the GPS logs and writes the merged track of the\n"
    "range (decimal degrees, UTC times, speed and course; one segment per\n"
    "power-on session of the camera) and every event as a waypoint, placemark\n"
    "or point: drive start and end, stop (with its duration), sudden acceleration\n"
    "and braking (with the change of speed), over-speed start and end (with the\n"
    "top speed) and fill-up (with quantity and economy), each with its address\n"
    "when the address database is there. Without --from and --to the range is\n"
    "all of the logs. Log paths and FILE are taken from where the command runs.\n"
    "\n"
    "  --gpx FILE       GPX 1.1; speed (m/s) and course of each point as extensions\n"
    "  --kml FILE       KML 2.2\n"
    "  --geojson FILE   GeoJSON (RFC 7946); an event without a position has no\n"
    "                   geometry (GPX and KML leave such an event out)\n";

const char kHelpTail[] =
    "\n"
    "Progress goes to standard error; Ctrl-C cancels the run.\n";

const std::string kHelp = std::string(kHelpHead) + kAnalysisOptionsHelp + kHelpTail + kOutputOverInputHelp;

int RunExport(const Invocation& invocation) {
  std::vector<std::pair<quorvan::MapFormat, std::string>> outputs;
  const std::pair<const char*, quorvan::MapFormat> kinds[] = {
      {"gpx", quorvan::MapFormat::Gpx}, {"kml", quorvan::MapFormat::Kml}, {"geojson", quorvan::MapFormat::GeoJson}};
  for (const auto& [name, format] : kinds)
    if (const std::optional<std::string> path = invocation.Options().Value(name)) outputs.emplace_back(format, *path);
  if (outputs.empty()) return invocation.UsageError("give at least one of --gpx, --kml, --geojson");
  AnalysisOptions options;
  if (const int bad = ReadAnalysisOptions(invocation, options, false)) return bad;
  std::vector<std::string> paths;
  for (const auto& output : outputs) paths.push_back(output.second);

  CommandRun& run = NewCommandRun();
  if (const int failed = RunCommandAnalysis(invocation, options, paths, run)) return failed;
  const quorvan::EventInputs in = SessionEventInputs(run.session);
  const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in);
  if (options.addresses) ResolveEventAddresses(run.session, events, run.observer);
  const quorvan::MapData data = quorvan::BuildMapData(in, events, SessionExportContext(run.session));
  for (const auto& [format, path] : outputs) {
    std::string error;
    if (!quorvan::WriteMapFile(path, data, format, &error)) return invocation.Failure(error);
    invocation.Say("wrote " + path);
  }
  return kExitDone;
}

}  // namespace

const Subcommand& ExportSubcommand() {
  static const Subcommand command{
      .name = "export",
      .summary = "run an analysis and write the track and its events for map tools",
      .usage =
          "export (--gpx FILE | --kml FILE | --geojson FILE)... [--from YYYY-MM-DD[THH:MM[:SS]]\n"
          "                      --to YYYY-MM-DD[THH:MM[:SS]]] [--car TEXT] [--mask 0xNN] [--no-addresses]\n"
          "                      (LOG... | --vehicle TEXT [--archive DIR])",
      .help = kHelp,
      .options = AnalysisOptionSpecs({{"gpx", OptionKind::Value, "a file"},
                                      {"kml", OptionKind::Value, "a file"},
                                      {"geojson", OptionKind::Value, "a file"}}),
      .readsConfig = true,
      .run = RunExport,
  };
  return command;
}

}  // namespace cli
