// A month of driving through the whole analysis run: 20 generated logs of
// about 1,000,000 one-second samples together, every stage to all eight
// report tables with addresses, in the shipped configuration. Against it the
// bare pass over the same 20 files (the same open and read into the same
// kind of block, every byte unmasked, the line feeds counted). Each is
// measured in a fresh child process, best of several rounds, with TZ unset
// and set. Prints each stage's time, the ratio of the whole run to the bare
// pass (also by processor time, all threads together), and the time and
// peak memory of the run per sample.
//
//   pipeline_bench [SAMPLES] [DIR]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "bench/support/bench_support.h"
#include "session/load_pipeline.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr double kTargetRatio = 3.0;    // the whole run at most 3 x the bare pass
constexpr double kTargetSeconds = 0.4;  // for the month, on this kind of machine

// The stages as their status lines name them; the address step writes its
// own lines, and the tables are built at its end.
const char* const kStages[] = {"Loading GPS Log(gog)...", "Calculating Distance...", "Loading database...",
                               "Checking GPS Data...", "Get Address + all eight tables"};
constexpr int kStageCount = 5;
constexpr int kTablesAgain = kStageCount;  // parts[] slot of the tables rebuilt on their own
constexpr int kRunPeak = kStageCount + 1;  // parts[] slot of the run's peak memory growth, MB

// Times every stage from its step line to the next one, into parts[].
class StageClock : public RunObserver {
 public:
  explicit StageClock(bench::ChildFigures& figures) : figures_(figures) {}
  void SetRange(int64_t) override {}
  void SetPosition(int64_t) override {}
  void SetStatusLine(const std::string& text) override {
    std::lock_guard lock(mutex_);
    for (int k = 0; k < kStageCount - 1; ++k)
      if (text == kStages[k]) stage_ = k;
  }
  void SetStepLine(const std::string&) override { Mark(); }
  void End() override { Mark(); }

 private:
  void Mark() {
    std::lock_guard lock(mutex_);
    const double now = bench::Now();
    if (last_ > 0) figures_.parts[stage_] += now - last_;
    last_ = now;
    stage_ = kStageCount - 1;  // until a status line names the stage
  }
  bench::ChildFigures& figures_;
  std::mutex mutex_;
  double last_ = 0;
  int stage_ = 0;
};

bool WholeRun(const fs::path& dir, const std::vector<std::string>& logs, bench::ChildFigures& figures) {
  SilentNotifier notifier;
  AnalysisSession session;
  OpenSession(session, dir.string(), notifier);
  session.recordings = logs;
  session.rangeStart = 0;
  session.rangeEnd = int64_t{1} << 40;
  const CMP4TextParser parser(logsim::kDefaultMask);
  StageClock clock(figures);
  const double start = bench::Now(), cpuStart = bench::CpuNow();
  const RunOutcome outcome = RunAnalysis(session, RunArguments{}, parser, clock);
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  figures.count = session.track.GetSize();
  figures.parts[kRunPeak] = bench::PeakMemoryMb() - figures.startPeakMb;

  const double tablesStart = bench::Now();
  session.reports.ClearReports();
  session.reports.BuildAllReports(session.Inputs());
  figures.parts[kTablesAgain] = bench::Now() - tablesStart;
  return outcome == RunOutcome::Done;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t samples = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const fs::path dir = bench::ScratchPath(argc > 2 ? argv[2] : "", "quorvan-pipeline-bench");
  bench::MakeRunDirectory(dir.string(), QUORVAN_SOURCE_DIR "/data");
  const logsim::LogResult written = logsim::WriteBenchLogs(dir / "logs", 20, samples);
  if (!written.ok) {
    std::fprintf(stderr, "pipeline_bench: %s\n", written.error.c_str());
    return 1;
  }
  std::vector<std::string> logs;
  uintmax_t bytes = 0;
  for (const logsim::WrittenLog& log : written.logs) {
    logs.push_back(log.path.string());
    bytes += fs::file_size(log.path);
  }
  std::printf("%zu logs, %.1f MB; %s\n", logs.size(), static_cast<double>(bytes) / 1e6, bench::LoadLine().c_str());

  bool ok = true;
  for (const char* zone : {static_cast<const char*>(nullptr), "Asia/Tokyo"}) {
    bench::UseTimeZone(zone);
    bench::ChildFigures bare, run;
    ok = bench::AlternateRounds(
        kRounds, [&](bench::ChildFigures& f) { return bench::TimedBarePass(logs, logsim::kDefaultMask, f); },
        [&](bench::ChildFigures& f) { return WholeRun(dir, logs, f); }, bare, run);
    if (!ok) break;
    std::printf("%s, the fastest of %d rounds:\n", bench::ZoneName(zone).c_str(), kRounds);
    for (int k = 0; k < kStageCount; ++k) std::printf("  %-32s %8.3f s\n", kStages[k], run.parts[k]);
    std::printf("  %-32s %8.3f s  (rebuilt once more on their own)\n", "all eight tables", run.parts[kTablesAgain]);
    const int n = run.count;
    std::printf("  whole run                        %8.3f s for %d samples  (target < %.1f s)\n", run.seconds, n,
                kTargetSeconds);
    std::printf("  bare pass over the same files    %8.3f s\n", bare.seconds);
    std::printf("  ratio whole run / bare pass      %8.2f  (target <= %.0f)\n", run.seconds / bare.seconds,
                kTargetRatio);
    std::printf("  ratio loading stage / bare pass  %8.2f\n", run.parts[0] / bare.seconds);
    // All the run's threads together against the bare pass's one: what the
    // run costs a machine whose cores are all busy.
    std::printf("  processor time, all threads      %8.3f s against %.3f s: ratio %.2f\n", run.cpuSeconds,
                bare.cpuSeconds, run.cpuSeconds / bare.cpuSeconds);
    std::printf("  per sample: %.3f us, %.0f bytes of peak memory (%.1f MB; sizeof(CGps) = %zu)\n",
                n > 0 ? run.seconds * 1e6 / n : 0.0, n > 0 ? run.parts[kRunPeak] * 1e6 / n : 0.0, run.parts[kRunPeak],
                sizeof(CGps));
    // The allocator keeps what the first tables freed for later use, and the
    // new ones, built on new threads, do not all fit in it: building them
    // again holds a few MB more for a while.
    std::printf("  peak memory with the tables rebuilt after the run: %.0f bytes per sample (%.1f MB)\n",
                n > 0 ? run.peakGrowthMb * 1e6 / n : 0.0, run.peakGrowthMb);
  }
  std::printf("%s\n", bench::LoadLine().c_str());
  fs::remove_all(dir);
  if (!ok) std::fprintf(stderr, "pipeline_bench: a round failed\n");
  return ok ? 0 : 1;
}
