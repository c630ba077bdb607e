// The address step on a database of about 1,000,000 points: how fast
// lookups are from the cache and from the file, how many blocks a route
// reads, and what the whole step costs next to reading the database once.
// Prints the figures measured in this one run.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/address_step.h"
#include "acquisition/tessaly_library.h"
#include "geocode/address_lookup.h"
#include "geocode/gis_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// 100 blocks of 0.1 degrees, each a jittered grid of 100 x 100 points.
std::vector<uint8_t> MillionPointDatabase() {
  std::vector<gis::RawBlock> blocks;
  uint32_t seed = 1;
  auto jitter = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return int32_t(seed >> 16) % 300 - 150;
  };
  for (uint32_t row = 0; row < 10; ++row) {
    for (uint32_t col = 0; col < 10; ++col) {
      gis::RawBlock b;
      const uint32_t lat0 = 35000000 + row * 100000, lon0 = 139000000 + col * 100000;
      b.rect = {lat0, lat0 + 99999, lon0, lon0 + 99999};
      b.level1 = {"\x93\x8C\x8B\x9E\x93\x73"};  // 東京都
      for (int k = 0; k < 4; ++k) b.level2.push_back("City" + std::to_string(row * 40 + col * 4 + k));
      for (int k = 0; k < 100; ++k) b.level3.push_back("Town" + std::to_string(k));
      for (uint32_t i = 0; i < 100; ++i)
        for (uint32_t j = 0; j < 100; ++j) {
          uint16_t area = uint16_t(((i / 50) * 2 + j / 50) << 6);
          b.points.push_back({uint32_t(int32_t(lat0 + i * 1000 + 500) + jitter()),
                              uint32_t(int32_t(lon0 + j * 1000 + 500) + jitter()), area, uint16_t(i),
                              std::to_string(j + 1) + "\x92\x9A\x96\xDA"});  // N丁目
        }
      blocks.push_back(std::move(b));
    }
  }
  return gis::SerializeDatabase({35000000, 35999999, 139000000, 139999999}, blocks);
}

// A drive of 10,000 marked samples: a loop through the south-west of the
// area, crossing several blocks.
std::vector<std::pair<double, double>> Route() {
  std::vector<std::pair<double, double>> route;
  for (int i = 0; i < 10000; ++i) {
    double t = i / 10000.0 * 2 * M_PI;
    route.push_back({35.25 + 0.12 * std::sin(t) + 0.02 * std::sin(7 * t), 139.25 + 0.15 * std::cos(t)});
  }
  return route;
}

// Degrees to the ddmm.mmmm the track stores.
float ToStored(double degrees) {
  double d = std::floor(degrees);
  return float(d * 100 + (degrees - d) * 60);
}

// Pages of the file leave the page cache, so the next read comes from storage.
void Evict(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

double ReadWholeFile(const std::string& path) {
  Evict(path);
  auto start = Clock::now();
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(std::filesystem::file_size(path));
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  return Seconds(start);
}

}  // namespace

int main() {
  unsetenv("QUORVAN_TESSALY_DEBUG_LOG");
  std::string dir = std::filesystem::temp_directory_path() / ("geocode-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = dir + "/bench.gis";
  {
    std::vector<uint8_t> bytes = MillionPointDatabase();
    std::ofstream(db, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const double fileBytes = double(std::filesystem::file_size(db));
  const std::vector<std::pair<double, double>> route = Route();
  std::vector<std::pair<std::string, std::string>> texts;
  for (auto [lat, lon] : route) {
    char a[20], b[20];
    std::snprintf(a, sizeof a, "%f", lat);
    std::snprintf(b, sizeof b, "%f", lon);
    texts.push_back({a, b});
  }

  // Lookups that must read the file: a fresh cache each time, one point per block.
  int fileLookups = 0;
  auto start = Clock::now();
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 10; ++col, ++fileLookups) {
      gis::AddressLookup fresh(db);
      char16_t address[100];
      std::string lat = std::to_string(35.05 + row * 0.1), lon = std::to_string(139.05 + col * 0.1);
      fresh.GetAddress(lat.c_str(), lon.c_str(), address, 100);
    }
  const double fileRate = fileLookups / Seconds(start);

  // The route twice through one cache: the first pass reads what it needs,
  // the second is answered by the cache alone.
  gis::AddressLookup lookup(db);
  char16_t address[100];
  for (auto& [a, b] : texts) lookup.GetAddress(a.c_str(), b.c_str(), address, 100);
  const gis::AddressLookup::Stats afterRoute = lookup.GetStats();
  start = Clock::now();
  for (auto& [a, b] : texts) lookup.GetAddress(a.c_str(), b.c_str(), address, 100);
  const double cacheRate = double(texts.size()) / Seconds(start);

  // The whole step through libTessaly.so, against one read of the file, both
  // starting with the file out of the page cache.
  CSortGpsArray track;
  for (auto [lat, lon] : route) {
    CGps s;
    s.latitude = ToStored(lat);
    s.longitude = ToStored(lon);
    s.flags = GPS_FLAG_KEY;
    track.Add(s);
  }
  const double readSeconds = ReadWholeFile(db);
  NullRunObserver quiet;
  StderrNotifier notifier;
  Evict(db);
  start = Clock::now();
  int ok = ResolveAddresses(track, TessalyLibrary::DatabaseNameFor(QUORVAN_LIB_DIR, db), quiet, notifier);
  const double stepSeconds = Seconds(start);
  int withAddress = 0;
  for (int i = 0; i < track.GetSize(); ++i) withAddress += track[i].address.find("Town") != std::string::npos;

  std::printf("database: %.0f points, %.1f MB, 100 blocks\n", 1e6, fileBytes / 1e6);
  std::printf("lookups per second from the cache:   %.0f\n", cacheRate);
  std::printf("lookups per second reading the file: %.0f\n", fileRate);
  std::printf("route of %zu samples: %llu file passes, %zu blocks read and cached (%.1f MB, %.0f%% of the file)\n",
              texts.size(), static_cast<unsigned long long>(afterRoute.fileReads), afterRoute.blocksCached,
              afterRoute.bytesCached / 1e6, 100.0 * afterRoute.bytesCached / fileBytes);
  std::printf("step: %d, %d of %d samples with an address, %.1f ms; one read of the file: %.1f ms\n", ok, withAddress,
              track.GetSize(), stepSeconds * 1e3, readSeconds * 1e3);
  std::printf("step time / file read time: %.2f (target at most 2)\n", stepSeconds / readSeconds);
  std::filesystem::remove_all(dir);
  return ok == 1 && withAddress == track.GetSize() ? 0 : 1;
}
