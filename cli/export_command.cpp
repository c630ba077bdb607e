// quorvan export: the merged track of the range and its events as GPX, KML or
// GeoJSON files for map tools.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include "cli/analysis_run.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "session/report_exports.h"

namespace quorvan {

namespace cli {

namespace {

// Runs one analysis and writes its track and events to as many as three map files, all from a
// single MapData. RunExport picks the outputs from the options, hands their paths to
// RunCommandAnalysis, and turns the finished session into event inputs, events and map data before
// the first file is opened. Messages go to standard error, so a map sent to standard output is not
// mixed with them. ExportSubcommand describes the command and its options for the command table.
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
    "  --gpx FILE       GPX 1.1; speed (m/s) and course of each point in Garmin's\n"
    "                   TrackPointExtension v2 (gpxtpx:speed, gpxtpx:course)\n"
    "  --kml FILE       KML 2.2; each segment a gx:Track with the time of every\n"
    "                   point, its speed (m/s) and course as extended data\n"
    "  --geojson FILE   GeoJSON (RFC 7946)\n"
    "FILE - is standard output (for one of them). Every event has its time; an\n"
    "event without a position is a placemark without a point in KML and has no\n"
    "geometry in GeoJSON; GPX, whose waypoints need one, leaves it out and says\n"
    "so on standard error.\n";

const char kHelpTail[] =
    "\n"
    "Progress goes to standard error; Ctrl-C cancels the run and what it was\n"
    "writing.\n";

// Subcommand keeps its help as a string_view, so the joined text needs an owner that lives as long
// as the command; a temporary string would leave the view dangling.
const std::string kHelp = std::string(kHelpHead) + kAnalysisOptionsHelp + kHelpTail + kOutputOverInputHelp;

// "wrote FILE", or where standard output went.
std::string OutputName(const std::string& path, const char* format) {
  // With path "-" and format "GPX" the caller's message reads "wrote the GPX to standard output";
  // a real path is named as it was given.
  return path == kStandardOutput ? std::string("the ") + format + " to standard output" : path;
}

int RunExport(const Invocation& invocation) {
  struct Output {
    quorvan::MapFormat format;
    const char* name;
    std::string path;
  };
  std::vector<Output> outputs;
  // The order here is the order of writing, whatever the order on the command line: GPX, then KML,
  // then GeoJSON.
  const std::tuple<const char*, const char*, quorvan::MapFormat> kinds[] = {
      {"gpx", "GPX", quorvan::MapFormat::Gpx},
      {"kml", "KML", quorvan::MapFormat::Kml},
      {"geojson", "GeoJSON", quorvan::MapFormat::GeoJson}};
  for (const auto& [option, name, format] : kinds)
    if (const std::optional<std::string> path = invocation.Options().Value(option))
      outputs.push_back({format, name, *path});
  if (outputs.empty()) return invocation.UsageError("give at least one of --gpx, --kml, --geojson");
  AnalysisOptions options;
  if (const int bad = ReadAnalysisOptions(invocation, options, false)) return bad;
  options.wholeTrackWhenRangeEmpty = true;  // the map exports walk the whole track when no sample lies in the range
  // The map needs the run's marks, fuel links and addresses, not its tables:
  // the run builds the one the report shows, the summary.
  options.onlyTab = TAB_SUMMARY;
  std::vector<std::string> paths;
  for (const Output& output : outputs) paths.push_back(output.path);

  CommandRun& run = NewCommandRun();
  if (const int failed = RunCommandAnalysis(invocation, options, paths, run)) return failed;
  const quorvan::EventInputs in = SessionEventInputs(run.session);
  const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in);
  invocation.Doing("look up the addresses of the events");
  // The events are const here, so what the lookup finds does not go into them; the call stands
  // before BuildMapData, which gathers what the writers use.
  if (options.addresses) ResolveEventAddresses(run.session, events, run.observer);
  const quorvan::MapData data = quorvan::BuildMapData(in, events, SessionExportContext(run.session));
  for (const Output& output : outputs) {
    const std::string name = OutputName(output.path, output.name);
    invocation.Doing("write " + name);
    // ExportOutput is built in place by one of two constructors, from an open descriptor with a
    // name for messages or from a path. Each pass has its own, destroyed before the next output
    // starts.
    std::optional<quorvan::ExportOutput> file;
    if (output.path == kStandardOutput)
      file.emplace(STDOUT_FILENO, "standard output");
    else
      file.emplace(output.path);
    quorvan::MapWritten written;
    std::string error;
    // A failure ends the command at once with 130 when cancelled, else 1; outputs finished in
    // earlier passes stay written.
    if (!quorvan::WriteMapFile(*file, data, output.format, &written, &error))
      return written.cancelled ? invocation.Cancelled() : invocation.Failure(error);
    // The text speaks of GPX waypoints, so it has to change if another format starts to count
    // events as left out. With 2 of 15 events lacking a position it begins "2 of 15 events have no
    // position".
    if (written.eventsLeftOut > 0)
      invocation.Say(std::to_string(written.eventsLeftOut) + " of " + std::to_string(data.events.size()) +
                     " events have no position and are not in " + name + " (a GPX waypoint needs one)");
    invocation.Say("wrote " + name);
  }
  return kExitDone;
}

}  // namespace

// The command is built at the first call and lives until the program ends, so an Invocation can
// keep a plain reference to it. Designated initializers must follow the order of the members in
// Subcommand.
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

}  // namespace quorvan
