// quorvan track: the merged track of GPS logs as tab-separated text.
#include <cstdio>
#include <optional>

#include "acquisition/log_parser.h"
#include "acquisition/track_join.h"
#include "analysis/distance_pass.h"
#include "analysis/speed_unit.h"
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace {
const char kUsage[] = "quorvan track [--mask 0xNN] LOG...";

const char kHelp[] =
    "usage: quorvan track [--mask 0xNN] LOG...\n"
    "\n"
    "Reads the camera GPS logs, merges each log's speed pulses into its fixes,\n"
    "orders the logs by their first fix, joins and sorts them, computes the\n"
    "distance to the next sample, and prints the track as tab-separated text:\n"
    "a header line, then one line per sample.\n"
    "\n"
    "  --mask 0xNN  the byte the logs are masked with (default 0x5A, or the\n"
    "               value of QUORVAN_LOG_MASK); decimal 0-255 works too\n"
    "  --help       this text\n"
    "\n"
    "Distances use the speed unit (UnitOfSpeed) of Config.ini in the current\n"
    "directory. Exit codes: 0 done, 1 no log could be read, 2 bad arguments.\n";

void PrintTrack(const CSortGpsArray& track) {
  std::printf("index\ttime\tyear\tmonth\tday\thour\tminute\tsecond\tvalid\tlatitude\tlongitude\tspeed\tcourse\tpowerOn\tdistance\n");
  for (int i = 0; i < track.GetSize(); ++i) {
    const CGps& s = track[i];
    std::printf("%d\t%lld\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%d\t%.9g\n", i,
                static_cast<long long>(s.time), s.year, s.month, s.day, s.hour, s.minute, s.second, s.valid,
                static_cast<double>(s.latitude), static_cast<double>(s.longitude), static_cast<double>(s.speed),
                static_cast<double>(s.course), s.powerOn, static_cast<double>(s.distance));
  }
}
}  // namespace

int RunTrackCommand(const CommandArgs& args) {
  std::optional<std::string> maskOption;
  std::vector<std::string> logs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--mask") {
      if (i + 1 >= args.size()) return UsageError("track", "--mask needs a value", kUsage);
      maskOption = args[++i];
    } else if (a.rfind("--mask=", 0) == 0) {
      maskOption = a.substr(7);
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return UsageError("track", "unknown option '" + a + "'", kUsage);
    } else {
      logs.push_back(a);
    }
  }
  if (logs.empty()) return UsageError("track", "no log given", kUsage);
  const auto mask = ResolveLogMask(maskOption, "track", kUsage);
  if (!mask) return 2;

  const CIniConfigSetup config = ReadCurrentConfig();
  CMP4TextParser* parser = CMP4TextParser::GetInstance();
  parser->SetMask(*mask);
  CSortGpsArray track;
  const LogLoadReport report = LoadLogsIntoTrack(*parser, logs, track);
  for (const std::string& error : report.errors) std::fprintf(stderr, "quorvan track: %s\n", error.c_str());
  CMP4TextParser::ReleaseInstance();
  if (report.filesRead == 0) {
    std::fprintf(stderr, "quorvan track: no log could be read\n");
    return 1;
  }
  ComputeDistances(track, UnitFactorFor(config.GetValue(CFG_UnitOfSpeed)));
  PrintTrack(track);
  return 0;
}
