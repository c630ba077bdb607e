#pragma once
// Camera-log simulator: writes masked camera logs of simulated drives through
// central Tokyo. Used for the shipped sample logs (data/logs), by tests and by
// the benchmarks. Every function is deterministic for a given seed, and reports
// failure in its result, never by throwing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/logsim/drive_model.h"
#include "tools/logsim/log_writer.h"

namespace quorvan {

namespace logsim {

struct WrittenLog {
  std::filesystem::path path;
  std::int64_t seconds = 0;  // pulse seconds, that is one-second samples after the merge
  std::int64_t bytes = 0;
  std::vector<DriveSpec> drives;    // the power-on sessions in the file, in order
  std::vector<DriveEvents> events;  // what each of them holds
};

struct LogResult {
  bool ok = false;
  std::string error;  // why a file could not be written
  std::vector<WrittenLog> logs;
};

// The paths of the logs written, in the order written, which is their time
// order: each is named by its start.
std::vector<std::string> LogPaths(const LogResult& written);

// "YYYYMMDD_HHMMSS.gog" of a drive's start in Japan time.
std::string LogFileName(const CivilTime& japanStart);

// One file holding the drives one after the other, each starting with "Power On".
LogResult WriteLog(const std::filesystem::path& path, const std::vector<DriveSpec>& drives,
                   std::uint8_t mask = kDefaultMask, std::uint64_t seed = 1);
LogResult WriteSampleLog(const std::filesystem::path& path, const DriveSpec& drive, std::uint8_t mask = kDefaultMask,
                         std::uint64_t seed = 1);

// The nine drives of the shipped sample: three a day on 2026-12-14 to 2026-12-16.
std::vector<DriveSpec> SampleDrives();
// The sample logs, one file per drive, named by LogFileName, in dir (created when missing).
LogResult WriteSampleLogs(const std::filesystem::path& dir, std::uint8_t mask = kDefaultMask, std::uint64_t seed = 1);

// fileCount logs in dir holding together exactly totalSamples pulse seconds: drives
// of 30 to 40 minutes with pauses between them, from 2027-01-04 06:00 on.
LogResult WriteBenchLogs(const std::filesystem::path& dir, int fileCount, std::int64_t totalSamples,
                         std::uint8_t mask = kDefaultMask, std::uint64_t seed = 1);
// Working days for demos and benchmarks: from `firstDay` (its date) for
// `days` calendar days, a delivery van that leaves its depot in Shibuya on
// each weekday between 07:30 and 08:30, drives three times round one of the loops
// that start there in five to seven legs between clients, with the camera off
// for 20 to 120 minutes at each client and for a lunch break after noon, and
// stands at the depot overnight and over the weekend. One log per drive.
LogResult WriteWorkingDays(const std::filesystem::path& dir, const CivilTime& firstDay, int days,
                           std::uint8_t mask = kDefaultMask, std::uint64_t seed = 1);

// One log of such drives that ends at the first second boundary at or past `bytes`
// (bytes >= 1); its last drive is cut short there.
LogResult WriteBigLog(const std::filesystem::path& path, std::int64_t bytes, std::uint8_t mask = kDefaultMask,
                      std::uint64_t seed = 1);

}  // namespace logsim

}  // namespace quorvan
