/*
 * Plans drives and writes them as masked log files. The public writers differ in where their
 * DriveSpec lists come from (the caller, a fixed table, a random timetable or whole working days),
 * but their output goes through WriteDrives, which simulates each plan and streams its seconds
 * into one file. A drive's simulation is seeded from the seed and its start time, not from its
 * place in the list. Writers of several files stop at the first failure and return that file's
 * result.
 */
#include "tools/logsim/logsim.h"

#include <cstdio>
#include <system_error>

#include "tools/logsim/sim_random.h"

namespace quorvan {

namespace logsim {
namespace {

constexpr std::int64_t kNoByteLimit = -1;

// Writes the drives into one file; with a byte limit it stops at the first
// second boundary at or past it.
LogResult WriteDrives(const std::filesystem::path& path, const std::vector<DriveSpec>& drives, std::uint8_t mask,
                      std::uint64_t seed, std::int64_t byteLimit) {
  LogResult result;
  MaskedLogFile file(path, mask);
  WrittenLog log;
  log.path = path;
  for (const DriveSpec& plan : drives) {
    // Checked before simulating, so drives past the limit cost no simulation. The same test after
    // each second leaves only the inner loop; this one then ends the outer.
    if (!file.Ok() || (byteLimit >= 0 && file.Bytes() >= byteLimit)) break;
    const std::int64_t utcStart = UtcFromJapanTime(plan.start);
    SimulatedDrive drive = SimulateDrive(plan, MixSeed(seed, utcStart));
    // Starts afresh with each drive. The simulator reports FixKind::Invalid only after a valid fix
    // in the same drive, so this zero position never reaches a line.
    DriveSecond lastFix;
    for (std::size_t k = 0; k < drive.seconds.size(); ++k) {
      const DriveSecond& second = drive.seconds[k];
      std::string lines =
          SessionSecondLines(static_cast<int>(k), utcStart + static_cast<std::int64_t>(k), second, lastFix);
      if (second.fix == FixKind::Valid) lastFix = second;
      file.Append(lines);
      ++log.seconds;
      if (!file.Ok() || (byteLimit >= 0 && file.Bytes() >= byteLimit)) break;
    }
    log.drives.push_back(plan);
    log.events.push_back(drive.events);
  }
  // Flushing on close can still fail, so success is reported only after it; on failure no log is
  // listed.
  if (!file.Close()) {
    result.error = file.Error();
    return result;
  }
  log.bytes = file.Bytes();
  result.logs.push_back(std::move(log));
  result.ok = true;
  return result;
}

bool MakeDirectory(const std::filesystem::path& dir, LogResult& result) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) result.error = "cannot create " + dir.string() + ": " + ec.message();
  return !ec;
}

// A drive of 30 to 40 minutes (or the given length) with random events, as a
// delivery van might make them all day.
DriveSpec BenchDrive(SimRandom& rnd, std::int64_t utcStart, int durationSeconds) {
  DriveSpec d;
  d.start = JapanTimeFromUtc(utcStart);
  d.durationSeconds = durationSeconds;
  d.route = static_cast<RouteId>(rnd.Int(0, kRouteCount - 1));
  d.suddenBrakings = rnd.Chance(0.5) ? 1 : 0;
  d.suddenAcceleration = rnd.Chance(0.3);
  d.overSpeed = d.route == RouteId::InnerCircular;
  d.parkingSeconds = rnd.Chance(0.3) ? rnd.Int(200, 400) : 0;
  return d;
}

// A running timetable: each Next call moves nextStart past the drive and its pause, so drives
// neither overlap nor share a start second, on which the file names depend. The -1 gives planning
// a seed input that no drive start here equals.
struct BenchPlan {
  SimRandom rnd;
  std::int64_t nextStart;  // UTC seconds
  explicit BenchPlan(std::uint64_t seed)
      : rnd(MixSeed(seed, -1)), nextStart(UtcFromJapanTime(CivilTime{2027, 1, 4, 6, 0, 0})) {}

  // The next drive, of `seconds` pulse seconds (duration + 1), and the pause after it.
  DriveSpec Next(int seconds) {
    // The simulator logs both ends of the duration, so 1801 seconds need durationSeconds 1800.
    DriveSpec d = BenchDrive(rnd, nextStart, seconds - 1);
    nextStart += seconds + rnd.Int(600, 3600);
    return d;
  }
  int DriveSeconds() { return rnd.Int(1800, 2400) + 1; }
};

// The loops that start at the depot (Shibuya).
constexpr RouteId kDepotRoutes[] = {RouteId::AoyamaShibaRoppongi, RouteId::MeijiSotobori, RouteId::InnerCircular};
constexpr double kCitySpeedMetresPerSecond = 6.0;  // about 22 km/h with the lights

bool IsWeekday(const CivilTime& day) {
  const std::int64_t days = SecondsFromCivil(CivilTime{day.year, day.month, day.day, 0, 0, 0}) / 86400;
  // 2026-12-14 is day 20801: 20801 % 7 = 4, then 15 % 7 = 1, a Monday. Adding 11 also keeps the
  // sum positive for days before 1970, where days % 7 can be negative.
  const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday; 0 is Sunday
  return weekday >= 1 && weekday <= 5;
}

// One working day's drives: legs between clients twice round the day's loop,
// so the last one ends at the depot where the first began.
std::vector<DriveSpec> WorkingDayDrives(SimRandom& rnd, const CivilTime& day) {
  const RouteId route = kDepotRoutes[rnd.Int(0, 2)];
  const double total = 3.0 * TokyoRoute(route).Length();
  const int legs = rnd.Int(5, 7);
  std::vector<double> stops;
  // A shift of at most 0.3 of a leg keeps the stops in rising order and at least 0.4 of a leg
  // apart. With 6 legs over 18000 m the first stop lies between 2100 and 3900 m, the second
  // between 5100 and 6900 m.
  for (int i = 1; i < legs; ++i) stops.push_back(total * (i + rnd.Uniform(-0.3, 0.3)) / legs);
  // No shift here: the day must end a whole number of route lengths (three) from its start.
  stops.push_back(total);
  std::int64_t start = UtcFromJapanTime(CivilTime{day.year, day.month, day.day, 7, 30, 0}) + rnd.Int(0, 3600);
  const std::int64_t noon = UtcFromJapanTime(CivilTime{day.year, day.month, day.day, 12, 0, 0});
  bool lunched = false;
  double from = 0.0;
  std::vector<DriveSpec> drives;
  for (const double to : stops) {
    // A 3000 m leg is planned as 500 s. With destinationMetres set below, this time only schedules
    // the events and the next start; the drive itself aims for the distance.
    DriveSpec d = BenchDrive(rnd, start, static_cast<int>((to - from) / kCitySpeedMetresPerSecond));
    // BenchDrive drew a route of its own, but the day's legs must share one loop because each
    // startMetres continues where the previous leg ended.
    d.route = route;
    d.overSpeed = route == RouteId::InnerCircular;
    d.startMetres = from;
    d.destinationMetres = to;
    drives.push_back(d);
    from = to;
    start += d.durationSeconds + rnd.Int(1200, 7200);
    // Added once, before the first leg that would start after noon: a 12:10 start moves to between
    // 12:55 and 13:20.
    if (!lunched && start > noon) {
      start += rnd.Int(2700, 4200);
      lunched = true;
    }
  }
  return drives;
}

}  // namespace

std::vector<std::string> LogPaths(const LogResult& written) {
  std::vector<std::string> paths;
  for (const WrittenLog& log : written.logs) paths.push_back(log.path.string());
  return paths;
}

// Drives with equal start seconds map to the same name. A start of 2026-12-14 08:10:00 gives
// 20261214_081000.gog.
std::string LogFileName(const CivilTime& t) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d_%02d%02d%02d.gog", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return name;
}

LogResult WriteLog(const std::filesystem::path& path, const std::vector<DriveSpec>& drives, std::uint8_t mask,
                   std::uint64_t seed) {
  return WriteDrives(path, drives, mask, seed, kNoByteLimit);
}

LogResult WriteSampleLog(const std::filesystem::path& path, const DriveSpec& drive, std::uint8_t mask,
                         std::uint64_t seed) {
  return WriteDrives(path, {drive}, mask, seed, kNoByteLimit);
}

// startMetres and destinationMetres keep their defaults, so these drives end by time. Over-speed
// is set only on the InnerCircular rows.
std::vector<DriveSpec> SampleDrives() {
  using R = RouteId;
  // start, duration, route, sudden brakings, sudden acceleration, over-speed, parking seconds
  return {
      {{2026, 12, 14, 8, 10, 0}, 2400, R::InnerCircular, 1, false, true, 0},
      {{2026, 12, 14, 12, 20, 0}, 1800, R::PalaceGinzaKanda, 0, false, false, 300},
      {{2026, 12, 14, 18, 5, 0}, 2400, R::AoyamaShibaRoppongi, 1, true, false, 0},
      {{2026, 12, 15, 8, 15, 0}, 2400, R::MeijiSotobori, 0, false, false, 270},
      {{2026, 12, 15, 12, 25, 0}, 1800, R::AoyamaShibaRoppongi, 0, true, false, 0},
      {{2026, 12, 15, 18, 0, 0}, 2400, R::InnerCircular, 1, false, true, 0},
      {{2026, 12, 16, 8, 5, 0}, 2400, R::PalaceGinzaKanda, 0, true, false, 420},
      {{2026, 12, 16, 12, 30, 0}, 1800, R::InnerCircular, 1, false, true, 0},
      {{2026, 12, 16, 17, 55, 0}, 2400, R::MeijiSotobori, 1, false, false, 240},
  };
}

LogResult WriteSampleLogs(const std::filesystem::path& dir, std::uint8_t mask, std::uint64_t seed) {
  LogResult all;
  if (!MakeDirectory(dir, all)) return all;
  for (const DriveSpec& drive : SampleDrives()) {
    LogResult one = WriteSampleLog(dir / LogFileName(drive.start), drive, mask, seed);
    // Files already written stay on disk, though the returned result no longer lists them.
    if (!one.ok) return one;
    all.logs.push_back(std::move(one.logs.front()));
  }
  all.ok = true;
  return all;
}

LogResult WriteBenchLogs(const std::filesystem::path& dir, int fileCount, std::int64_t totalSamples, std::uint8_t mask,
                         std::uint64_t seed) {
  LogResult all;
  if (fileCount < 1 || totalSamples < fileCount) {
    all.error = "need at least one file and one sample per file";
    return all;
  }
  if (!MakeDirectory(dir, all)) return all;
  BenchPlan plan(seed);
  for (int f = 0; f < fileCount; ++f) {
    // Spread the samples evenly; the last drive of a file takes what is left,
    // or the one before it does when a short remainder would make a tiny drive.
    std::int64_t left = totalSamples / fileCount + (f < totalSamples % fileCount ? 1 : 0);
    std::vector<DriveSpec> drives;
    while (left > 0) {
      std::int64_t seconds = plan.DriveSeconds();
      // With 2000 left and 1900 drawn, only 100 would remain, so this drive takes all 2000. A draw
      // larger than what is left is cut down by the same test.
      if (left - seconds < 300) seconds = left;
      drives.push_back(plan.Next(static_cast<int>(seconds)));
      left -= seconds;
    }
    LogResult one = WriteLog(dir / LogFileName(drives.front().start), drives, mask, seed);
    if (!one.ok) return one;
    all.logs.push_back(std::move(one.logs.front()));
  }
  all.ok = true;
  return all;
}

LogResult WriteBigLog(const std::filesystem::path& path, std::int64_t bytes, std::uint8_t mask, std::uint64_t seed) {
  // Every second takes at least a pulse line, so this many drives always suffice;
  // drives past the limit are planned but never simulated.
  if (bytes < 1) {
    LogResult none;
    none.error = "a log needs at least one byte";
    return none;
  }
  BenchPlan plan(seed);
  std::vector<DriveSpec> drives;
  // Planning counts nine bytes per second: 100000 bytes need at least 11113 planned seconds. The +
  // 1 below restores the second that Next took off.
  for (std::int64_t planned = 0; planned * 9 < bytes + 9;) {
    drives.push_back(plan.Next(plan.DriveSeconds()));
    planned += drives.back().durationSeconds + 1;
  }
  return WriteDrives(path, drives, mask, seed, bytes);
}

LogResult WriteWorkingDays(const std::filesystem::path& dir, const CivilTime& firstDay, int days, std::uint8_t mask,
                           std::uint64_t seed) {
  LogResult all;
  if (days < 1) {
    all.error = "need at least one day";
    return all;
  }
  if (!MakeDirectory(dir, all)) return all;
  SimRandom rnd(MixSeed(seed, -2));
  const std::int64_t first = SecondsFromCivil(CivilTime{firstDay.year, firstDay.month, firstDay.day, 0, 0, 0});
  for (int k = 0; k < days; ++k) {
    const CivilTime day = CivilFromSeconds(first + static_cast<std::int64_t>(k) * 86400);
    // The days argument counts calendar days. Weekends draw no random numbers, and a range of only
    // weekend days succeeds with no logs.
    if (!IsWeekday(day)) continue;
    for (const DriveSpec& drive : WorkingDayDrives(rnd, day)) {
      LogResult one = WriteSampleLog(dir / LogFileName(drive.start), drive, mask, seed);
      if (!one.ok) return one;
      all.logs.push_back(std::move(one.logs.front()));
    }
  }
  all.ok = true;
  return all;
}

}  // namespace logsim

}  // namespace quorvan
