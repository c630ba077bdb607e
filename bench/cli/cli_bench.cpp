// The quorvan command as a user runs it, whole processes, start-up included:
// - quorvan track over a month of logs (20 logs, 1,000,000 fixes) with its
//   output thrown away, against the bare pass over the same files (the same
//   open and read into the same kind of block, every byte unmasked, the line
//   feeds counted), the fastest of several rounds in one run;
// - quorvan report of a car-day (10 logs, 24,000 fixes) with addresses, the
//   median of many runs, with the median of the processor time each run took
//   (user and system): on a busy machine the wall time also holds the waits
//   for a free core, the processor time only the program's own work.
// TZ unset and set.
//
//   cli_bench [SAMPLES] [DIR]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace fs = std::filesystem;

namespace {

constexpr int kTrackRounds = 5;
constexpr int kDayRuns = 21;
constexpr double kTrackTarget = 0.3;  // track at least 0.3 of the bare pass's speed
constexpr double kDayTargetMs = 20;   // a car-day's report under 20 ms

const std::string kQuorvan = QUORVAN_BIN_DIR "/quorvan";

// Processor seconds of the children waited for so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<std::string> Command(std::vector<std::string> head, const std::vector<std::string>& logs) {
  head.insert(head.begin(), kQuorvan);
  head.insert(head.end(), logs.begin(), logs.end());
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t samples = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const fs::path dir = bench::ScratchPath(argc > 2 ? argv[2] : "", "quorvan-cli-bench");
  bench::MakeRunDirectory(dir.string(), QUORVAN_SOURCE_DIR "/data");
  const logsim::LogResult month = logsim::WriteBenchLogs(dir / "month", 20, samples);
  const logsim::LogResult day = logsim::WriteBenchLogs(dir / "day", 10, 24000);
  if (!month.ok || !day.ok) {
    std::fprintf(stderr, "cli_bench: %s\n", (month.ok ? day : month).error.c_str());
    return 1;
  }
  const std::vector<std::string> monthLogs = logsim::LogPaths(month), dayLogs = logsim::LogPaths(day);
  std::printf("%s\n", bench::LoadLine().c_str());

  bool ok = true;
  for (const char* zone : {static_cast<const char*>(nullptr), "Asia/Tokyo"}) {
    bench::UseTimeZone(zone);
    bench::ChildFigures bare;
    double track = 1e9;
    for (int r = 0; r < kTrackRounds; ++r) {
      bench::KeepFaster(bare, bench::InChild([&](bench::ChildFigures& f) {
                          return bench::TimedBarePass(monthLogs, logsim::kDefaultMask, f);
                        }));
      const double seconds = bench::RunProgram(dir.string(), Command({"track"}, monthLogs));
      ok = ok && seconds >= 0;
      track = std::min(track, seconds < 0 ? 1e9 : seconds);
    }
    std::vector<double> days, dayCpu;
    // The first run reads the program and its libraries into the page cache.
    for (int r = 0; r <= kDayRuns; ++r) {
      const double cpuBefore = ChildrenCpuSeconds();
      const double seconds =
          bench::RunProgram(dir.string(), Command({"report", "--from", "2027-01-04", "--to", "2027-01-04"}, dayLogs));
      ok = ok && seconds >= 0;
      if (r > 0) days.push_back(seconds);
      if (r > 0) dayCpu.push_back(ChildrenCpuSeconds() - cpuBefore);
    }
    std::sort(days.begin(), days.end());
    if (!ok || !bare.ok) break;
    std::printf("%s\n", bench::ZoneName(zone).c_str());
    std::printf("  quorvan track, %lld fixes in 20 logs: %.3f s; bare pass %.3f s; ratio %.3f  (target >= %.1f)\n",
                static_cast<long long>(samples), track, bare.seconds, bare.seconds / track, kTrackTarget);
    std::printf(
        "  quorvan report, a car-day of 10 logs: median %.1f ms (fastest %.1f, slowest %.1f) of %d runs  "
        "(target < %.0f ms); processor time median %.1f ms\n",
        days[days.size() / 2] * 1e3, days.front() * 1e3, days.back() * 1e3, kDayRuns, kDayTargetMs,
        Median(dayCpu) * 1e3);
  }
  std::printf("%s\n", bench::LoadLine().c_str());
  fs::remove_all(dir);
  if (!ok) std::fprintf(stderr, "cli_bench: a run failed\n");
  return ok ? 0 : 1;
}
