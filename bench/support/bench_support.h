#pragma once
// What the benchmarks share: the bare pass every reader of camera logs must
// at least do, measurement in a fresh child process, best-of rounds, the time
// zone of a round, and the machine's load printed with the figures.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The least work any reader of the logs does, with the same I/O as the
// parser: each file opened, read whole into a block of the parser's kind,
// every byte unmasked and the line feeds counted. Returns the line feeds.
uint64_t BarePass(const std::vector<std::string>& paths, uint8_t mask);

// What one measured piece of work did in its own process.
struct ChildFigures {
  bool ok = false;
  double seconds = 0;  // as the work timed itself
  // The processor time the work took (all threads), as it timed itself: on
  // a machine whose cores are all busy, the waits for a core that stretch
  // seconds are left out, so it shows the work itself.
  double cpuSeconds = 0;
  double peakGrowthMb = 0;  // peak memory of the child above what it started with, MB
  double startPeakMb = 0;   // the child's peak memory when the work started, MB
  double parts[8] = {};     // further figures the work gives, in its own order
  int count = 0;            // a count the work gives (lines, samples)
};

// Work measured in a child: it times itself into figures.seconds (and may
// fill parts and count); false when it failed.
using ChildWork = std::function<bool(ChildFigures& figures)>;

// Runs work in a child forked for it, so that it pays for its memory as a
// program run does (fresh pages, page faults and all).
ChildFigures InChild(const ChildWork& work);

// The bare pass as child work: its seconds, and its line feeds in count.
bool TimedBarePass(const std::vector<std::string>& paths, uint8_t mask, ChildFigures& figures);

// Keeps the faster of two measurements in best, and the least processor
// time of both.
void KeepFaster(ChildFigures& best, const ChildFigures& next);

// rounds of the bare pass's work and the measured work, each in a child,
// taken in turn so that a change in the machine's load falls on both alike;
// the fastest of each. False when a round failed.
bool AlternateRounds(int rounds, const ChildWork& bareWork, const ChildWork& work, ChildFigures& bare,
                     ChildFigures& measured);

// dir emptied and given what a run reads beside its logs: the shipped
// Config.ini, skin, device configuration and databases, from sourceData.
void MakeRunDirectory(const std::string& dir, const std::string& sourceData);

// A path of this process's own under DIR (or the system's temporary
// directory when DIR is empty): NAME with the process id, so that two
// benchmarks run at once never share their files.
std::string ScratchPath(const std::string& dir, const std::string& name);

// What a whole program run took besides its seconds.
struct ProgramFigures {
  double cpuSeconds = 0;  // user and system, all its threads
  double peakMb = 0;      // its peak resident memory
};

// Seconds of a whole program run: argv[0] started in dir with standard
// output and error going to /dev/null, from the start to its exit; negative
// when it could not start or did not exit with 0. figures, when given, get
// its processor time and peak memory.
double RunProgram(const std::string& dir, const std::vector<std::string>& argv, ProgramFigures* figures = nullptr);

// TZ unset (nullptr) or set for what follows.
void UseTimeZone(const char* zone);
std::string ZoneName(const char* zone);  // "TZ unset" or "TZ=..."

// "load 3.12 2.80 2.41" from /proc/loadavg.
std::string LoadLine();

// Seconds on a steady clock since some fixed moment.
double Now();

// Seconds of processor time this process has used, all its threads.
double CpuNow();

// The most memory this process has held so far, MB.
double PeakMemoryMb();

}  // namespace bench
