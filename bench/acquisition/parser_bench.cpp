// Parser throughput on a generated camera log (100 MB by default) against the
// bare pass over the same file: the same open and read into the same kind of
// block, every byte unmasked and the line feeds counted. Both are measured in
// one run, best of several rounds, with TZ unset (as most desktops run) and
// set: each round in a fresh child process, as a program run pays for its
// memory, and once more in one process after a warm-up.
//
// ParseFile reads the log whole into one block, as the bare pass does, and
// then parses it on the same thread; the ratio by processor time leaves out
// the waits for a core on a busy machine.
//
//   parser_bench [MEGABYTES] [DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "acquisition/log_parser.h"
#include "bench/support/bench_support.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace {

constexpr int kRounds = 5;

// figures.count: the samples; parts[0]: the pulses.
bool TimedParse(const CMP4TextParser& parser, const std::string& path, bench::ChildFigures& figures) {
  CSortGpsArray samples;
  CPulseArray pulses;
  const double start = bench::Now(), cpuStart = bench::CpuNow();
  if (!parser.ParseFile(path, samples, pulses)) return false;
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  figures.count = samples.GetSize();
  figures.parts[0] = pulses.GetSize();
  return true;
}

void Line(const char* what, double megabytes, double parseSeconds, double bareSeconds) {
  std::printf("  %-26s ParseFile %7.1f MB/s   bare pass %7.1f MB/s   ratio %.3f\n", what, megabytes / parseSeconds,
              megabytes / bareSeconds, bareSeconds / parseSeconds);
}

// The same by processor time, which leaves out the waits for a core on a
// busy machine (where the longer piece of work waits more often).
void CpuLine(double megabytes, double parseSeconds, double bareSeconds) {
  std::printf("  %-26s ParseFile %7.1f MB/s   bare pass %7.1f MB/s   ratio %.3f\n",
              "by processor time:", megabytes / parseSeconds, megabytes / bareSeconds, bareSeconds / parseSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  const double wantMb = argc > 1 ? std::atof(argv[1]) : 100.0;
  const std::string path = bench::ScratchPath(argc > 2 ? argv[2] : "", "quorvan-parser-bench.gog");
  const logsim::LogResult written = logsim::WriteBigLog(path, static_cast<int64_t>(wantMb * 1e6));
  if (!written.ok) {
    std::fprintf(stderr, "parser_bench: %s\n", written.error.c_str());
    return 1;
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::printf("log: %.1f MB; %s\n", megabytes, bench::LoadLine().c_str());
  const CMP4TextParser parser(logsim::kDefaultMask);

  bool ok = true;
  bench::ChildFigures parsed;
  for (const char* zone : {static_cast<const char*>(nullptr), "Asia/Tokyo"}) {
    bench::UseTimeZone(zone);
    bench::ChildFigures bare, parse;
    ok = bench::AlternateRounds(
             kRounds, [&](bench::ChildFigures& f) { return bench::TimedBarePass({path}, logsim::kDefaultMask, f); },
             [&](bench::ChildFigures& f) { return TimedParse(parser, path, f); }, bare, parse) &&
         ok;
    parsed = parse;
    // The same in one process, after a first round that warms it up; a
    // child of its own, so that what its rounds leave in the memory
    // allocator never shapes the rounds in fresh processes.
    const bench::ChildFigures warm = bench::InChild([&](bench::ChildFigures& f) {
      bench::ChildFigures warmBare, warmParse;
      for (int r = 0; r <= kRounds; ++r) {
        bench::ChildFigures b, p;
        b.ok = bench::TimedBarePass({path}, logsim::kDefaultMask, b);
        p.ok = TimedParse(parser, path, p);
        if (!b.ok || !p.ok) return false;
        if (r == 0) continue;
        bench::KeepFaster(warmBare, b);
        bench::KeepFaster(warmParse, p);
      }
      f.parts[0] = warmParse.seconds;
      f.parts[1] = warmBare.seconds;
      return true;
    });
    ok = ok && warm.ok;
    std::printf("%s\n", bench::ZoneName(zone).c_str());
    Line("whole process:", megabytes, parse.seconds, bare.seconds);
    CpuLine(megabytes, parse.cpuSeconds, bare.cpuSeconds);
    Line("in process, warmed up:", megabytes, warm.parts[0], warm.parts[1]);
  }
  const int pulses = static_cast<int>(parsed.parts[0]);
  std::printf("records: %d samples, %d pulses; sizeof(CGps) = %zu, sizeof(CPulse) = %zu\n", parsed.count, pulses,
              sizeof(CGps), sizeof(CPulse));
  const double recordsMb = (parsed.count * sizeof(CGps) + pulses * sizeof(CPulse)) / 1e6;
  std::printf("memory: file %.1f MB + records %.1f MB = %.1f MB; one ParseFile's peak memory %.1f MB\n", megabytes,
              recordsMb, megabytes + recordsMb, parsed.peakGrowthMb);
  std::printf("%s\n", bench::LoadLine().c_str());
  std::filesystem::remove(path);
  if (!ok) std::fprintf(stderr, "parser_bench: a round failed\n");
  return ok ? 0 : 1;
}
