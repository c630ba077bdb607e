// Realistic scale: a year of one car (quorvan_make_logs --days 365: 1,573
// logs of about 0.13 MB) and a fleet's month (100 vehicles, 30 days each,
// every vehicle its own run, one after the other), each through a whole run
// of the shipped configuration to all eight tables with addresses, against
// the bare pass over the same files, by wall and processor time; each
// measured in a fresh child process, fastest of several rounds, with TZ
// unset and set. Then the report of one day of the year as the command line
// makes it, before and after its log index knows the logs.
//
//   scale_bench [VEHICLES] [DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "bench/support/bench_support.h"
#include "session/load_pipeline.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 3;
const std::string kQuorvan = QUORVAN_BIN_DIR "/quorvan";

// One whole run per set of logs, one after the other; count: the samples.
bool Runs(const fs::path& dir, const std::vector<std::vector<std::string>>& sets, bench::ChildFigures& figures) {
  const double start = bench::Now(), cpuStart = bench::CpuNow();
  int64_t samples = 0;
  for (const std::vector<std::string>& logs : sets) {
    SilentNotifier notifier;
    AnalysisSession session;
    OpenSession(session, dir.string(), notifier);
    session.recordings = logs;
    session.rangeStart = 0;
    session.rangeEnd = int64_t{1} << 40;
    const CMP4TextParser parser(logsim::kDefaultMask);
    NullRunObserver observer;
    if (RunAnalysis(session, RunArguments{}, parser, observer, quorvan::JobThread::Caller) != RunOutcome::Done)
      return false;
    samples += session.track.GetSize();
  }
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  figures.count = static_cast<int>(samples);
  return true;
}

bool Row(const char* what, const fs::path& dir, const std::vector<std::vector<std::string>>& sets) {
  std::vector<std::string> all;
  uintmax_t bytes = 0;
  for (const auto& logs : sets)
    for (const std::string& log : logs) {
      all.push_back(log);
      bytes += fs::file_size(log);
    }
  std::printf("%s: %zu logs, %.0f MB\n", what, all.size(), static_cast<double>(bytes) / 1e6);
  for (const char* zone : {static_cast<const char*>(nullptr), "Asia/Tokyo"}) {
    bench::UseTimeZone(zone);
    bench::ChildFigures bare, run;
    if (!bench::AlternateRounds(
            kRounds, [&](bench::ChildFigures& f) { return bench::TimedBarePass(all, logsim::kDefaultMask, f); },
            [&](bench::ChildFigures& f) { return Runs(dir, sets, f); }, bare, run))
      return false;
    std::printf(
        "  %-10s %d samples: run %.3f s, bare pass %.3f s, x%.2f; processor %.3f s against %.3f s, x%.2f; "
        "peak %.0f MB\n",
        bench::ZoneName(zone).c_str(), run.count, run.seconds, bare.seconds, run.seconds / bare.seconds, run.cpuSeconds,
        bare.cpuSeconds, run.cpuSeconds / bare.cpuSeconds, run.peakGrowthMb);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int vehicles = argc > 1 ? std::atoi(argv[1]) : 100;
  const fs::path dir = bench::ScratchPath(argc > 2 ? argv[2] : "", "quorvan-scale-bench");
  bench::MakeRunDirectory(dir.string(), QUORVAN_SOURCE_DIR "/data");
  const logsim::LogResult year = logsim::WriteWorkingDays(dir / "year", {2027, 1, 4}, 365);
  std::vector<std::vector<std::string>> fleet;
  bool written = year.ok;
  for (int v = 1; v <= vehicles && written; ++v) {
    const logsim::LogResult month = logsim::WriteWorkingDays(dir / "fleet" / std::to_string(v), {2027, 1, 4}, 30,
                                                             logsim::kDefaultMask, static_cast<uint64_t>(v));
    written = month.ok;
    fleet.push_back(logsim::LogPaths(month));
  }
  if (!written) {
    std::fprintf(stderr, "scale_bench: the logs could not be written\n");
    return 1;
  }
  std::printf("%s\n", bench::LoadLine().c_str());
  bool ok = Row("a year of one car", dir, {logsim::LogPaths(year)}) &&
            Row(("a fleet's month (" + std::to_string(vehicles) + " vehicles)").c_str(), dir, fleet);

  // One day's report of the year's directory, as the command line makes it.
  bench::UseTimeZone("Asia/Tokyo");
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  const std::vector<std::string> day = {
      kQuorvan, "report", "--from", "2027-06-16", "--to", "2027-06-16", (dir / "year").string()};
  const double first = bench::RunProgram(dir.string(), day);
  double again = 1e9;
  for (int r = 0; r < kRounds; ++r) again = std::min(again, bench::RunProgram(dir.string(), day));
  ok = ok && first > 0 && again > 0;
  std::printf(
      "quorvan report of a day of the year's directory: %.3f s as the log index learns the logs, %.3f s "
      "once it knows them (x%.1f)\n",
      first, again, first / again);
  std::printf("%s\n", bench::LoadLine().c_str());
  fs::remove_all(dir);
  if (!ok) std::fprintf(stderr, "scale_bench: a round failed\n");
  return ok ? 0 : 1;
}
