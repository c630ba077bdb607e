// The address database at the size of Japan's: about 70,000 blocks of 0.1
// degrees and 2.4 million generated places, built by `quorvan gis-build` from
// a CSV of about 140 MB into a database of about 100 MB. Measured in this one
// run: the build (a whole command: time, processor time, peak memory), and in
// a fresh process each, the library's lookups in blocks it has not read yet
// and from its cache, against reading the database file whole; then the
// address step of a route through libTessaly.so.
//
//   geocode_bench [--lookups N] [--dir DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/address_step.h"
#include "bench/support/bench_support.h"
#include "geocode/address_lookup.h"
#include "geocode/coordinate_text.h"
#include "geocode/tessaly.h"

using namespace quorvan;

namespace {

// The area of the generated country, in blocks of 0.1 degrees: latitude
// 20-46, longitude 122-154, of which kBlocks hold places.
constexpr uint32_t kRows = 260, kCols = 320, kBlocks = 70400;
constexpr uint32_t kLatStart = 20000000, kLonStart = 122000000, kSide = 100000;
constexpr int kPlacesPerBlock = 34, kDistrictsPerBlock = 10;

struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// The cells that hold places, in a random order of their own.
std::vector<uint32_t> InhabitedCells() {
  std::vector<uint32_t> cells(kRows * kCols);
  for (uint32_t i = 0; i < cells.size(); ++i) cells[i] = i;
  Random random{20111};
  for (uint32_t i = uint32_t(cells.size()) - 1; i > 0; --i) std::swap(cells[i], cells[random.Below(i + 1)]);
  cells.resize(kBlocks);
  std::sort(cells.begin(), cells.end());
  return cells;
}

// Places in the columns of gis-build: a prefecture per band of latitude, a
// municipality per run of 35 cells, ten districts a block, block numbers.
bool WritePlaces(const std::string& path, const std::vector<uint32_t>& cells) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fputs("level1,level2,level3,name,latitude,longitude\n", out);
  Random random{7};
  for (uint32_t cell : cells) {
    const uint32_t row = cell / kCols, col = cell % kCols;
    const uint32_t lat0 = kLatStart + row * kSide, lon0 = kLonStart + col * kSide;
    for (int k = 0; k < kPlacesPerBlock; ++k) {
      const std::string lat = gis::FormatMillionths(lat0 + random.Below(kSide));
      const std::string lon = gis::FormatMillionths(lon0 + random.Below(kSide));
      std::fprintf(out, "県%02u,市%u,町%u丁目,%d番,%s,%s\n", row * 47 / kRows, cell / 35,
                   cell * kDistrictsPerBlock + k % kDistrictsPerBlock, k + 1, lat.c_str(), lon.c_str());
    }
  }
  return std::fclose(out) == 0;
}

struct CommandFigures {
  bool ok = false;
  double seconds = 0, cpuSeconds = 0, peakMb = 0;
};

// A whole program run with its output thrown away.
CommandFigures RunCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  CommandFigures figures;
  std::fflush(stdout);  // the child's copy of what is not written yet would be written too
  const double start = bench::Now();
  const pid_t child = fork();
  if (child < 0) return figures;
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return figures;
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  figures.peakMb = double(usage.ru_maxrss) * 1024.0 / 1e6;
  figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return figures;
}

struct Query {
  std::string lat, lon;
};

// One point in each of count blocks picked at random, no block twice.
std::vector<Query> QueriesInBlocks(const std::vector<uint32_t>& cells, size_t count) {
  std::vector<uint32_t> picked = cells;
  Random random{99};
  for (size_t i = 0; i < picked.size() && i < count; ++i)
    std::swap(picked[i], picked[i + random.Below(uint32_t(picked.size() - i))]);
  picked.resize(std::min(count, picked.size()));
  std::vector<Query> queries;
  for (uint32_t cell : picked) {
    const uint32_t lat = kLatStart + (cell / kCols) * kSide + random.Below(kSide);
    const uint32_t lon = kLonStart + (cell % kCols) * kSide + random.Below(kSide);
    queries.push_back({gis::FormatMillionths(lat), gis::FormatMillionths(lon)});
  }
  return queries;
}

// In figures: seconds and cpuSeconds of the lookups of one pass over the
// queries; parts: [0] the first lookup of the process (it reads the file's
// block headers), [1] the second pass (every block cached) and [2] its
// processor time, [3] the 99th percentile of the first pass, [4] the file
// passes of the first pass, [5] its slowest lookup; count: lookups with an
// address.
bool TimedLookups(const std::string& db, const std::vector<Query>& queries, bench::ChildFigures& figures) {
  gis::AddressLookup lookup(db);
  char16_t address[100];
  const Query first{"35.681", "139.767"};
  double start = bench::Now();
  lookup.GetAddress(first.lat.c_str(), first.lon.c_str(), address, 100);
  figures.parts[0] = bench::Now() - start;
  const uint64_t passesBefore = lookup.GetStats().fileReads;
  std::vector<double> each;
  each.reserve(queries.size());
  int found = 0;
  start = bench::Now();
  double cpuStart = bench::CpuNow();
  for (const Query& q : queries) {
    const double one = bench::Now();
    const int32_t result = lookup.GetAddress(q.lat.c_str(), q.lon.c_str(), address, 100);
    each.push_back(bench::Now() - one);
    found += result >= 0 && result < GIS_NO_MATCH;
  }
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  std::sort(each.begin(), each.end());
  figures.parts[3] = each[each.size() * 99 / 100];
  figures.parts[5] = each.back();
  figures.parts[4] = double(lookup.GetStats().fileReads - passesBefore);
  start = bench::Now();
  cpuStart = bench::CpuNow();
  for (const Query& q : queries) lookup.GetAddress(q.lat.c_str(), q.lon.c_str(), address, 100);
  figures.parts[1] = bench::Now() - start;
  figures.parts[2] = bench::CpuNow() - cpuStart;
  figures.count = found;
  return found > 0;
}

// The bare pass of a database: the file read whole.
bool TimedWholeRead(const std::string& db, bench::ChildFigures& figures) {
  const double start = bench::Now(), cpuStart = bench::CpuNow();
  FILE* in = std::fopen(db.c_str(), "rb");
  if (!in) return false;
  std::vector<char> buffer(std::filesystem::file_size(db));
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
  std::fclose(in);
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  return got == buffer.size();
}

// Degrees to the ddmm.mmmm the track stores.
float ToStored(double degrees) {
  const double d = std::floor(degrees);
  return float(d * 100 + (degrees - d) * 60);
}

// The address step of a drive of 10,000 marked samples through
// libTessaly.so: seconds in figures, samples with an address in count.
bool TimedStep(const std::string& db, bench::ChildFigures& figures) {
  CSortGpsArray track;
  for (int i = 0; i < 10000; ++i) {
    const double t = i / 10000.0 * 2 * M_PI;
    CGps s;
    s.latitude = ToStored(35.25 + 0.12 * std::sin(t) + 0.02 * std::sin(7 * t));
    s.longitude = ToStored(139.25 + 0.15 * std::cos(t));
    s.flags = GPS_FLAG_KEY;
    track.Add(s);
  }
  NullRunObserver quiet;
  StderrNotifier notifier;
  const double start = bench::Now(), cpuStart = bench::CpuNow();
  const bool ok = ResolveAddresses(track, db, quiet, notifier);
  figures.seconds = bench::Now() - start;
  figures.cpuSeconds = bench::CpuNow() - cpuStart;
  for (int i = 0; i < track.GetSize(); ++i) figures.count += track[i].address.find("丁目") != std::string::npos;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  size_t lookups = 2000;
  std::string dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--lookups") == 0) lookups = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
  }
  unsetenv("QUORVAN_TESSALY_DEBUG_LOG");
  const std::string work = bench::ScratchPath(dir, "geocode-bench");
  std::filesystem::create_directories(work);
  const std::string csv = work + "/places.csv", db = work + "/japan.gis";
  std::printf("%s\n", bench::LoadLine().c_str());

  const std::vector<uint32_t> cells = InhabitedCells();
  if (!WritePlaces(csv, cells)) {
    std::fprintf(stderr, "cannot write %s\n", csv.c_str());
    return 1;
  }
  const CommandFigures build = RunCommand({QUORVAN_BIN_DIR "/quorvan", "gis-build", "--csv", csv, "--out", db});
  if (!build.ok) {
    std::fprintf(stderr, "gis-build failed\n");
    return 1;
  }
  const double csvMb = double(std::filesystem::file_size(csv)) / 1e6;
  const double dbMb = double(std::filesystem::file_size(db)) / 1e6;
  std::printf("gis-build of %.1f MB of CSV (%u places): %.2f s, processor %.2f s, peak memory %.0f MB\n", csvMb,
              kBlocks * kPlacesPerBlock, build.seconds, build.cpuSeconds, build.peakMb);
  std::printf("database: %.1f MB, %u blocks (file in the page cache for what follows)\n", dbMb, kBlocks);
  std::printf("%s\n", bench::LoadLine().c_str());
  std::filesystem::remove(csv);

  const std::vector<Query> queries = QueriesInBlocks(cells, lookups);
  std::fflush(stdout);
  bench::ChildFigures best, bare;
  for (int round = 0; round < 3; ++round) {
    bench::KeepFaster(bare, bench::InChild([&](bench::ChildFigures& f) { return TimedWholeRead(db, f); }));
    bench::KeepFaster(best, bench::InChild([&](bench::ChildFigures& f) { return TimedLookups(db, queries, f); }));
  }
  if (!best.ok || !bare.ok) {
    std::fprintf(stderr, "the lookups failed\n");
    return 1;
  }
  const double n = double(queries.size());
  const double uncached = best.seconds / n * 1e6, uncachedCpu = best.cpuSeconds / n * 1e6;
  const double cached = best.parts[1] / n * 1e6, cachedCpu = best.parts[2] / n * 1e6;
  std::printf("first lookup of a process (reads the block headers): %.1f ms\n", best.parts[0] * 1e3);
  std::printf("%zu lookups in blocks not read yet (%.0f needed the file, %d found an address):\n", queries.size(),
              best.parts[4], best.count);
  std::printf("  %.1f us a lookup (target under 100 us), processor %.1f us; 99th percentile %.0f us, slowest %.0f us\n",
              uncached, uncachedCpu, best.parts[3] * 1e6, best.parts[5] * 1e6);
  std::printf("the same lookups from the cache: %.2f us a lookup, processor %.2f us\n", cached, cachedCpu);
  std::printf("the database read whole: %.1f ms, processor %.1f ms; uncached lookups per whole read: %.0f\n",
              bare.seconds * 1e3, bare.cpuSeconds * 1e3, bare.seconds / (best.seconds / n));

  std::fflush(stdout);
  const bench::ChildFigures step = bench::InChild([&](bench::ChildFigures& f) { return TimedStep(db, f); });
  std::printf(
      "address step of a 10,000-sample route through libTessaly.so: %.1f ms, processor %.1f ms, "
      "%d samples with an address\n",
      step.seconds * 1e3, step.cpuSeconds * 1e3, step.count);
  std::filesystem::remove_all(work);
  return step.ok && uncached < 100 ? 0 : 1;
}
