// Logs given in any order load into the same memory: the loading stage over
// generated logs (10,000,000 samples in 20 logs by default) in time order,
// reversed and shuffled, and over a year of one car's logs (1,573 of about
// 0.13 MB) in time order and reversed. Each load runs in a fresh child
// process, fastest of several rounds; prints its time, its peak memory per
// sample, and each order's against time order.
//
//   load_order_bench [SAMPLES] [DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "acquisition/track_join.h"
#include "bench/support/bench_support.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 3;

// figures.count: the samples; parts[0]: 1 when the join sorted a second copy.
bool TimedLoad(const std::vector<std::string>& paths, bench::ChildFigures& figures) {
  const CMP4TextParser parser(logsim::kDefaultMask);
  CSortGpsArray track;
  const double start = bench::Now(), cpuStart = bench::CpuNow();
  const LogLoadReport report = LoadLogsIntoTrack(parser, paths, track);
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  figures.count = track.GetSize();
  figures.parts[0] = report.joinSorted;
  return report.filesWithSamples > 0;
}

// Loads the logs in each order; false when a round failed.
bool Orders(const char* what, const std::vector<std::string>& inOrder) {
  std::vector<std::string> reversed(inOrder.rbegin(), inOrder.rend()), shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  const std::pair<const char*, const std::vector<std::string>*> orders[] = {
      {"in time order", &inOrder}, {"reversed", &reversed}, {"shuffled", &shuffled}};
  std::printf("%s: %zu logs\n", what, inOrder.size());
  bench::ChildFigures first;
  for (const auto& [name, paths] : orders) {
    bench::ChildFigures best;
    for (int r = 0; r < kRounds; ++r)
      bench::KeepFaster(best, bench::InChild([&](bench::ChildFigures& f) { return TimedLoad(*paths, f); }));
    if (!best.ok) return false;
    if (paths == &inOrder) first = best;
    const double perSample = best.count > 0 ? best.peakGrowthMb * 1e6 / best.count : 0;
    std::printf("  %-14s %8.3f s (processor %.3f s)  peak %8.1f MB, %5.0f bytes a sample  x%.2f time, x%.2f memory%s\n",
                name, best.seconds, best.cpuSeconds, best.peakGrowthMb, perSample, best.seconds / first.seconds,
                best.peakGrowthMb / first.peakGrowthMb, best.parts[0] != 0 ? "  (sorted into a second copy)" : "");
  }
  std::printf("  %d samples; sizeof(CGps) = %zu\n", first.count, sizeof(CGps));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t samples = argc > 1 ? std::atoll(argv[1]) : 10000000;
  const fs::path dir = bench::ScratchPath(argc > 2 ? argv[2] : "", "quorvan-load-order-bench");
  bench::UseTimeZone("Asia/Tokyo");
  const logsim::LogResult big = logsim::WriteBenchLogs(dir / "big", 20, samples);
  const logsim::LogResult year = logsim::WriteWorkingDays(dir / "year", {2027, 1, 4}, 365);
  if (!big.ok || !year.ok) {
    std::fprintf(stderr, "load_order_bench: %s%s\n", big.error.c_str(), year.error.c_str());
    return 1;
  }
  std::printf("%s\n", bench::LoadLine().c_str());
  const bool ok =
      Orders("generated logs", logsim::LogPaths(big)) && Orders("a year of one car", logsim::LogPaths(year));
  std::printf("%s\n", bench::LoadLine().c_str());
  fs::remove_all(dir);
  if (!ok) std::fprintf(stderr, "load_order_bench: a round failed\n");
  return ok ? 0 : 1;
}
