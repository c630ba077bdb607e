// quorvan export of a month (20 logs, 1,000,000 fixes) against the run it
// makes, as a user runs them, whole processes with their start-up and
// addresses: `quorvan report` of the same logs and range makes the same
// analysis (to its one table) and prints the summary; `quorvan export` makes
// it and writes the track and its events as GPX, KML or GeoJSON into a new
// file. Each round runs the report and the three exports in turn, so that a
// change in the machine's load falls on all alike; the fastest of each, and
// the least peak memory, are compared. The goals: an export within twice
// the run's time, and within the run's memory and a few megabytes. Beside
// each export, the time this disk takes to write as many bytes and sync
// them, with nothing else to do: the part of the export's time that no
// code of ours can save on a shared or slow disk.
//
//   export_bench [SAMPLES] [DIR]
#include <fcntl.h>
#include <unistd.h>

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

constexpr int kRounds = 7;
constexpr double kTimeTarget = 2.0;    // an export at most twice the run's time
constexpr double kMemoryTargetMb = 8;  // and at most a few megabytes over its memory

const std::string kQuorvan = QUORVAN_BIN_DIR "/quorvan";

struct Measured {
  double seconds = 1e9, cpuSeconds = 1e9, peakMb = 1e9;
  bool ok = true;
  void Keep(double s, const bench::ProgramFigures& f) {
    ok = ok && s >= 0;
    if (s < 0) return;
    seconds = std::min(seconds, s);
    cpuSeconds = std::min(cpuSeconds, f.cpuSeconds);
    peakMb = std::min(peakMb, f.peakMb);
  }
};

// Seconds to write bytes into a new file and sync it, a megabyte a write;
// -1 when it cannot.
double PlainWrite(const fs::path& file, uintmax_t bytes) {
  static const std::string piece(1 << 20, 'x');
  const double start = bench::Now();
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  bool ok = true;
  for (uintmax_t left = bytes; ok && left > 0;) {
    const size_t size = static_cast<size_t>(std::min<uintmax_t>(left, piece.size()));
    ok = write(fd, piece.data(), size) == static_cast<ssize_t>(size);
    left -= size;
  }
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  const double seconds = bench::Now() - start;
  std::error_code ignored;
  fs::remove(file, ignored);
  return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t samples = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const fs::path dir = bench::ScratchPath(argc > 2 ? argv[2] : "", "quorvan-export-bench");
  bench::MakeRunDirectory(dir.string(), QUORVAN_SOURCE_DIR "/data");
  const logsim::LogResult month = logsim::WriteBenchLogs(dir / "month", 20, samples);
  if (!month.ok) {
    std::fprintf(stderr, "export_bench: %s\n", month.error.c_str());
    return 1;
  }
  const std::vector<std::string> logs = logsim::LogPaths(month);
  const std::vector<std::string> range = {"--from", "2000-01-01", "--to", "2099-12-31"};
  auto command = [&](std::vector<std::string> head) {
    head.insert(head.begin(), kQuorvan);
    head.insert(head.end(), range.begin(), range.end());
    head.insert(head.end(), logs.begin(), logs.end());
    return head;
  };
  struct Format {
    const char* option;
    Measured measured;
    uintmax_t bytes = 0;
    double diskSeconds = 1e9;  // the plain write of as many bytes
  };
  Format formats[] = {{"gpx", {}, 0}, {"kml", {}, 0}, {"geojson", {}, 0}};
  Measured run;
  std::printf("%s\n", bench::LoadLine().c_str());
  // The first round reads the program, its libraries and the logs into the page cache.
  for (int round = 0; round <= kRounds; ++round) {
    bench::ProgramFigures figures;
    const double seconds = bench::RunProgram(dir.string(), command({"report"}), &figures);
    if (round > 0) run.Keep(seconds, figures);
    for (Format& f : formats) {
      const fs::path file = dir / (std::string("month.") + f.option);
      std::error_code ignored;
      fs::remove(file, ignored);  // a new file each time, as a first export writes it
      const double s =
          bench::RunProgram(dir.string(), command({"export", std::string("--") + f.option, file.string()}), &figures);
      if (round > 0) f.measured.Keep(s, figures);
      f.bytes = fs::file_size(file, ignored);
      const double disk = PlainWrite(dir / "plain.bin", f.bytes);
      if (round > 0 && disk >= 0) f.diskSeconds = std::min(f.diskSeconds, disk);
    }
  }
  bool ok = run.ok;
  for (const Format& f : formats) ok = ok && f.measured.ok;
  if (ok) {
    std::printf("%lld fixes in 20 logs, fastest of %d rounds, addresses looked up\n", static_cast<long long>(samples),
                kRounds);
    std::printf("  the run (quorvan report): %.3f s, processor %.3f s, peak %.1f MB\n", run.seconds, run.cpuSeconds,
                run.peakMb);
    for (const Format& f : formats) {
      const Measured& m = f.measured;
      std::printf(
          "  quorvan export --%-7s %.3f s, processor %.3f s, peak %.1f MB, %.0f MB written: time ratio %.2f (target "
          "<= %.1f), memory %+.1f MB over the run (target <= %.0f)\n",
          f.option, m.seconds, m.cpuSeconds, m.peakMb, static_cast<double>(f.bytes) / 1e6, m.seconds / run.seconds,
          kTimeTarget, m.peakMb - run.peakMb, kMemoryTargetMb);
      std::printf("    the disk alone, writing and syncing as many bytes: %.3f s\n", f.diskSeconds);
    }
  }
  std::printf("%s\n", bench::LoadLine().c_str());
  fs::remove_all(dir);
  if (!ok) std::fprintf(stderr, "export_bench: a run failed\n");
  return ok ? 0 : 1;
}
