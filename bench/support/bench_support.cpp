/*
 * Runs pieces of benchmark work in forked children and whole programs by exec, and brings their
 * time, processor time and memory back to the parent. A child fills a ChildFigures and sends it
 * through a pipe as raw bytes, and the parent keeps the best over several rounds. The bare pass is
 * one such piece of work, the yardstick the others are set against. The time zone is process state
 * that children inherit at fork, so it must be set before the rounds start.
 */
#include "bench/support/bench_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "acquisition/log_buffer.h"

using namespace quorvan;

namespace bench {

namespace {

// Multiplying this by a byte value repeats the byte in all eight lanes: 0x0A becomes
// 0x0A0A0A0A0A0A0A0A.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Unmasks the bytes in place eight at a time and counts the line feeds among
// them, written out so that it does not hang on what the compiler
// vectorises or on a popcount instruction the build may not use. Each byte
// lane of `lanes` counts the line feeds it saw, up to 255 words at a time.
uint64_t UnmaskAndCountLineFeeds(uint8_t* data, size_t size, uint8_t mask) {
  const uint64_t wideMask = kOnes * mask;
  const uint64_t lineFeeds = kOnes * '\n';
  uint64_t count = 0;
  size_t i = 0;
  while (i + 8 <= size) {
    uint64_t lanes = 0;
    // A 256th word could carry a full lane into its neighbour, so the lanes are emptied into count
    // before that.
    for (int k = 0; k < 255 && i + 8 <= size; ++k, i += 8) {
      uint64_t word;
      std::memcpy(&word, data + i, 8);
      word ^= wideMask;
      std::memcpy(data + i, &word, 8);
      const uint64_t y = word ^ lineFeeds;
      // A lane of y is zero just where the byte is a line feed. Adding 0x7F to its low seven bits
      // sets the high bit unless they are zero, and cannot carry out of the lane (at most 0xFE).
      // Byte 0x0A gives y 0, sum 0x7F, result 1; byte 0x0B gives y 1, sum 0x80, result 0.
      lanes += (~(((y & ~kHighBits) + ~kHighBits) | y) & kHighBits) >> 7;
    }
    for (int k = 0; k < 8; ++k) count += (lanes >> (8 * k)) & 0xFF;
  }
  // The last bytes, fewer than eight, are unmasked and counted singly.
  for (; i < size; ++i) count += (data[i] ^= mask) == '\n';
  return count;
}

}  // namespace

uint64_t BarePass(const std::vector<std::string>& paths, uint8_t mask) {
  uint64_t lines = 0;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
      quorvan::LogBuffer buffer(static_cast<size_t>(info.st_size));
      if (buffer && buffer.ReadFrom(fd)) lines += UnmaskAndCountLineFeeds(buffer.data(), buffer.size(), mask);
    }
    close(fd);
  }
  return lines;
}

ChildFigures InChild(const ChildWork& work) {
  ChildFigures figures;
  int fds[2];
  if (pipe(fds) != 0) return figures;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return figures;
  }
  if (child == 0) {
    close(fds[0]);
    ChildFigures measured;
    measured.startPeakMb = PeakMemoryMb();
    measured.ok = work(measured);
    measured.peakGrowthMb = PeakMemoryMb() - measured.startPeakMb;
    const bool written = write(fds[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
    // _exit skips the flush of stdio buffers copied from the parent, which would print their text
    // twice.
    _exit(written ? 0 : 1);
  }
  // With the parent's write end closed, read sees end of file if the child dies before writing,
  // instead of blocking forever.
  close(fds[1]);
  if (read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = {};
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) figures.ok = false;
  return figures;
}

bool TimedBarePass(const std::vector<std::string>& paths, uint8_t mask, ChildFigures& figures) {
  const double start = Now(), cpuStart = CpuNow();
  const uint64_t lines = BarePass(paths, mask);
  figures.seconds = Now() - start;
  figures.cpuSeconds = CpuNow() - cpuStart;
  figures.count = static_cast<int>(lines);
  return lines > 0;
}

void KeepFaster(ChildFigures& best, const ChildFigures& next) {
  if (!next.ok) return;
  // Taken before best is overwritten, since the two minima may come from different rounds: 2.0 s
  // with 3.0 s of processor time, then 1.8 s with 3.4 s, leaves 1.8 and 3.0.
  const double leastCpu = best.ok ? std::min(best.cpuSeconds, next.cpuSeconds) : next.cpuSeconds;
  if (!best.ok || next.seconds < best.seconds) best = next;
  best.cpuSeconds = leastCpu;
}

bool AlternateRounds(int rounds, const ChildWork& bareWork, const ChildWork& work, ChildFigures& bare,
                     ChildFigures& measured) {
  bool ok = true;
  bare = measured = {};
  for (int r = 0; r < rounds; ++r) {
    const ChildFigures b = InChild(bareWork);
    const ChildFigures w = InChild(work);
    ok = ok && b.ok && w.ok;
    KeepFaster(bare, b);
    KeepFaster(measured, w);
  }
  return ok && bare.ok && measured.ok;
}

void MakeRunDirectory(const std::string& dir, const std::string& sourceData) {
  namespace fs = std::filesystem;
  // Deletes everything already under dir, so a caller writes its logs there only afterwards.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* item : {"Config.ini", "skin", "device", "fuel.db", "Jp_addr_2011.gis"})
    fs::copy(fs::path(sourceData) / item, fs::path(dir) / item, fs::copy_options::recursive);
}

std::string ScratchPath(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path base = dir.empty() ? fs::temp_directory_path() : fs::path(dir);
  return (base / (name + "-" + std::to_string(getpid()))).string();
}

double RunProgram(const std::string& dir, const std::vector<std::string>& argv, ProgramFigures* figures) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    // The directory changes before execv, so a relative argv[0] is looked up from dir. Codes 126
    // and 127 reach the caller as -1.
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds = Now() - start;
  if (figures) {
    auto time = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    figures->cpuSeconds = time(usage.ru_utime) + time(usage.ru_stime);
    // Linux gives ru_maxrss in units of 1024 bytes: 250000 becomes 256 MB.
    figures->peakMb = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void UseTimeZone(const char* zone) {
  if (zone)
    setenv("TZ", zone, 1);
  else
    unsetenv("TZ");
  // Makes the C library take up the changed TZ at once.
  tzset();
}

std::string ZoneName(const char* zone) { return zone ? std::string("TZ=") + zone : "TZ unset"; }

std::string LoadLine() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return "load " + one + " " + five + " " + fifteen;
}

double PeakMemoryMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
}

double CpuNow() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace bench
