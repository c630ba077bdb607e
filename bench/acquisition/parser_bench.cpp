// Parser throughput on a generated 100 MB camera log, against a bare pass
// that only unmasks the same bytes and counts their line feeds, measured in
// one run, with TZ unset (as most desktops run) and with TZ set.
//
//   parser_bench [MEGABYTES] [DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "acquisition/log_parser.h"
#include "tools/logsim/logsim.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The least work any parser of the format must do: unmask every byte and find the line ends.
size_t BarePass(uint8_t* data, size_t size, uint8_t mask) {
  size_t lines = 0;
  for (size_t i = 0; i < size; ++i) lines += (data[i] ^= mask) == '\n';
  return lines;
}

// Peak memory of one ParseFile in a child process of its own, so that the
// bench's own copies of the file do not count: the file buffer plus the records.
long ParsePeakKb(const std::string& path) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    CSortGpsArray samples;
    CPulseArray pulses;
    CMP4TextParser(logsim::kDefaultMask).ParseFile(path, samples, pulses);
    getrusage(RUSAGE_SELF, &after);
    const long grown = after.ru_maxrss - before.ru_maxrss;
    if (write(pipeFds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
    _exit(0);
  }
  long grown = -1;
  close(pipeFds[1]);
  if (read(pipeFds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(pipeFds[0]);
  waitpid(child, nullptr, 0);
  return grown;
}

struct Measure {
  double parseSeconds = 1e9, bareSeconds = 1e9;
  int samples = 0, pulses = 0;
};

Measure Run(const std::string& path, const std::vector<uint8_t>& masked, int rounds) {
  Measure m;
  const CMP4TextParser parser(logsim::kDefaultMask);
  std::vector<uint8_t> copy(masked.size());
  for (int r = 0; r < rounds; ++r) {
    std::memcpy(copy.data(), masked.data(), masked.size());
    auto start = Clock::now();
    volatile size_t lines = BarePass(copy.data(), copy.size(), logsim::kDefaultMask);
    (void)lines;
    m.bareSeconds = std::min(m.bareSeconds, Seconds(start));

    CSortGpsArray samples;
    CPulseArray pulses;
    start = Clock::now();
    parser.ParseFile(path, samples, pulses);
    m.parseSeconds = std::min(m.parseSeconds, Seconds(start));
    m.samples = samples.GetSize();
    m.pulses = pulses.GetSize();
  }
  return m;
}

void Report(const char* zone, const Measure& m, double megabytes) {
  const double parse = megabytes / m.parseSeconds, bare = megabytes / m.bareSeconds;
  std::printf("%-22s ParseFile %8.1f MB/s   bare pass %8.1f MB/s   ratio %.3f (target >= 0.25)\n", zone, parse, bare,
              parse / bare);
}

}  // namespace

int main(int argc, char** argv) {
  const double wantMb = argc > 1 ? std::atof(argv[1]) : 100.0;
  const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const std::filesystem::path path = dir / "quorvan-parser-bench.gog";
  const logsim::LogResult written = logsim::WriteBigLog(path, static_cast<int64_t>(wantMb * 1e6));
  if (!written.ok) {
    std::fprintf(stderr, "parser_bench: %s\n", written.error.c_str());
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> masked((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double megabytes = static_cast<double>(masked.size()) / 1e6;
  std::printf("log: %.1f MB, %zu bytes\n", megabytes, masked.size());

  const long parsePeakKb = ParsePeakKb(path.string());
  unsetenv("TZ");
  tzset();
  const Measure unset = Run(path.string(), masked, 3);
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  const Measure set = Run(path.string(), masked, 3);

  Report("TZ unset", unset, megabytes);
  Report("TZ=Asia/Tokyo", set, megabytes);
  std::printf("records: %d samples, %d pulses; sizeof(CGps) = %zu, sizeof(CPulse) = %zu\n", set.samples, set.pulses,
              sizeof(CGps), sizeof(CPulse));
  const double recordsMb = (set.samples * sizeof(CGps) + set.pulses * sizeof(CPulse)) / 1e6;
  std::printf("memory: file %.1f MB + records %.1f MB = %.1f MB; one ParseFile's peak memory %.1f MB\n", megabytes,
              recordsMb, megabytes + recordsMb, parsePeakKb / 1e3);
  std::filesystem::remove(path);
  return 0;
}
