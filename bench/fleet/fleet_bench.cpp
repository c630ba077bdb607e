// The fleet report of many vehicles against the same vehicles' own runs:
// `quorvan fleet` over VEHICLES vehicles, each a delivery van's month of
// simulated logs (quorvan_make_logs --days 30, one seed per vehicle, about
// 137 logs and 112,000 samples a vehicle), against the sum of `quorvan
// report` runs over each vehicle's logs alone, whole processes both. Gives
// the time (wall clock and processor), the peak memory of the fleet against
// the largest of one vehicle's (the fleet holds only the vehicles in hand,
// one per worker), and the load.
//
//   fleet_bench [VEHICLES] [DIR]
//
// VEHICLES defaults to 1,000 (18 GB of logs); give fewer for a quick run.
// The logs are made once into DIR (default: bench-data/fleet in the build
// directory) and kept for later runs; a vehicle whose logs are not all there
// is made again.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDays = 30;
constexpr char kStart[] = "2027-01-04";
constexpr char kEnd[] = "2027-02-02";  // the 30th day
constexpr int kMakersAtOnce = 8;

const std::string kBin = QUORVAN_BIN_DIR;

std::string VehicleName(int v) {
  char name[16];
  std::snprintf(name, sizeof name, "v%04d", v);
  return name;
}

// Makes the logs of every vehicle that has no complete set yet, a few
// makers at a time. False when one could not be made.
bool MakeLogs(const std::string& dir, int vehicles) {
  std::vector<pid_t> running;
  bool ok = true;
  auto reap = [&] {
    int status = 0;
    waitpid(running.front(), &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    running.erase(running.begin());
  };
  int made = 0;
  for (int v = 0; v < vehicles; ++v) {
    const std::string folder = dir + "/" + VehicleName(v);
    if (fs::exists(folder + ".done")) continue;
    fs::remove_all(folder);
    if (running.size() == kMakersAtOnce) reap();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      const std::string seed = std::to_string(v + 1);
      const std::string out = folder;
      std::freopen("/dev/null", "w", stdout);
      execl((kBin + "/quorvan_make_logs").c_str(), "quorvan_make_logs", "--days", "30", "--start", kStart, "--seed",
            seed.c_str(), "--out", out.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    running.push_back(child);
    ++made;
  }
  while (!running.empty()) reap();
  if (!ok) return false;
  for (int v = 0; v < vehicles; ++v) std::ofstream(dir + "/" + VehicleName(v) + ".done");
  if (made > 0) std::printf("made the logs of %d vehicles in %s\n", made, dir.c_str());
  return true;
}

uint64_t FolderBytes(const std::string& folder) {
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int vehicles = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir = argc > 2 ? argv[2] : std::string(QUORVAN_BENCH_DATA) + "/fleet";
  if (vehicles < 1) {
    std::fprintf(stderr, "usage: fleet_bench [VEHICLES] [DIR]\n");
    return 2;
  }
  fs::create_directories(dir);
  // The logs take about 18.5 MB a vehicle; the disk keeps room for others.
  constexpr double kVehicleBytes = 18.5e6, kReserveBytes = 10e9;
  int missing = 0;
  for (int v = 0; v < vehicles; ++v) missing += fs::exists(dir + "/" + VehicleName(v) + ".done") ? 0 : 1;
  std::error_code error;
  const double available = static_cast<double>(fs::space(dir, error).available);
  if (!error && missing * kVehicleBytes + kReserveBytes > available) {
    std::fprintf(stderr,
                 "fleet_bench: the logs of %d more vehicles need about %.1f GB, and the disk of %s has %.1f GB"
                 " free (of which 10 GB stay for others): give fewer vehicles\n",
                 missing, missing * kVehicleBytes / 1e9, dir.c_str(), available / 1e9);
    return 1;
  }
  const double madeAt = bench::Now();
  if (!MakeLogs(dir, vehicles)) {
    std::fprintf(stderr, "fleet_bench: the logs could not be made in %s\n", dir.c_str());
    return 1;
  }
  const double making = bench::Now() - madeAt;
  uint64_t bytes = 0;
  for (int v = 0; v < vehicles; ++v) bytes += FolderBytes(dir + "/" + VehicleName(v));

  const std::string run = bench::ScratchPath("", "fleet_bench");
  bench::MakeRunDirectory(run, QUORVAN_SOURCE_DIR "/data");
  std::printf("fleet of %d vehicles x %d days, %.1f GB of logs in %s (%.0f s to make)\n%s\n", vehicles, kDays,
              static_cast<double>(bytes) / 1e9, dir.c_str(), making, bench::LoadLine().c_str());

  // The sum of the vehicles' own runs, one after another.
  double singleSeconds = 0, singleCpu = 0, singlePeak = 0;
  for (int v = 0; v < vehicles; ++v) {
    bench::ProgramFigures one;
    const double seconds = bench::RunProgram(run,
                                             {kBin + "/quorvan", "report", "--from", kStart, "--to", kEnd,
                                              "--no-addresses", "--car", VehicleName(v), dir + "/" + VehicleName(v)},
                                             &one);
    if (seconds < 0) {
      std::fprintf(stderr, "fleet_bench: the run of %s failed\n", VehicleName(v).c_str());
      return 1;
    }
    singleSeconds += seconds;
    singleCpu += one.cpuSeconds;
    singlePeak = std::max(singlePeak, one.peakMb);
  }
  std::printf("%s\n", bench::LoadLine().c_str());

  std::vector<std::string> fleet = {
      kBin + "/quorvan", "fleet", "--from", kStart, "--to", kEnd, "--format", "csv", "--out", run + "/fleet.csv"};
  for (int v = 0; v < vehicles; ++v) {
    fleet.push_back("--logs");
    fleet.push_back(VehicleName(v) + "=" + dir + "/" + VehicleName(v));
  }
  bench::ProgramFigures all;
  const double fleetSeconds = bench::RunProgram(run, fleet, &all);
  if (fleetSeconds < 0) {
    std::fprintf(stderr, "fleet_bench: the fleet's run failed\n");
    return 1;
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf(
      "vehicles' own runs, one after another: %8.2f s (processor %.2f s), the largest peak %.0f MB\n"
      "fleet report, %2u vehicles at a time:   %8.2f s (processor %.2f s), peak %.0f MB\n"
      "fleet / sum of own runs: %.3f of the time (%.1f x faster), %.2f of the processor time;\n"
      "fleet's peak memory: %.1f x one vehicle's, for %u vehicles in hand (%d in the fleet)\n%s\n",
      singleSeconds, singleCpu, singlePeak, std::min<unsigned>(cores, static_cast<unsigned>(vehicles)), fleetSeconds,
      all.cpuSeconds, all.peakMb, fleetSeconds / singleSeconds, singleSeconds / fleetSeconds,
      all.cpuSeconds / singleCpu, all.peakMb / singlePeak, std::min<unsigned>(cores, static_cast<unsigned>(vehicles)),
      vehicles, bench::LoadLine().c_str());
  fs::remove_all(run);
  return 0;
}
