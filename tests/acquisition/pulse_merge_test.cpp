// The pulse merge of one log: the same records as the straightforward way
// (a stable sort, then for each pulse one binary search and at most one
// insertion), on clocks that run on, jump back, repeat seconds or come in
// any order; and work that stays near linear where insertions into the
// middle of an array would take a quadratic time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "base/local_time.h"

#include "acquisition/log_parser.h"
#include "acquisition/pulse_merge.h"
#include "acquisition/track_join.h"
#include "base/run_control.h"
#include "tests/acquisition/log_fixture.h"
#include "tests/acquisition/reference_merge.h"
#include "tests/support/scoped_time_zone.h"

using namespace quorvan;

namespace {

using quorvan::MergeLogIntoTrack;
using quorvan::MergeWork;

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every field that can tell two records apart, the sample a copy came from
// included (its position, course and date fields).
std::string Describe(const CGps& s) {
  return std::to_string(s.time) + " " + std::to_string(Bits(s.speed)) + " " + std::to_string(s.powerOn) + " " +
         std::to_string(Bits(s.latitude)) + " " + std::to_string(Bits(s.longitude)) + " " +
         std::to_string(Bits(s.course)) + " " + std::to_string(s.valid) + " " + std::to_string(s.second) + " " +
         std::to_string(s.flags) + " " + s.address;
}

std::vector<std::string> Described(const std::vector<CGps>& records) {
  std::vector<std::string> out;
  for (const CGps& s : records) out.push_back(Describe(s));
  return out;
}

// A log's samples and pulses on a clock of some kind.
struct LogOnAClock {
  std::vector<CGps> samples;
  CPulseArray pulses;
};

CGps Fix(int64_t time, int serial, std::mt19937& random) {
  CGps s;
  s.time = time;
  s.latitude = 3500.0f + static_cast<float>(serial);  // tells which fix a copy came from
  s.longitude = 13900.0f + static_cast<float>(random() % 1000);
  s.course = static_cast<float>(serial % 360);
  s.speed = static_cast<float>(random() % 100);
  s.second = static_cast<int8_t>(serial % 60);
  s.powerOn = random() % 7 == 0 ? 1 : 0;
  return s;
}

void AddPulse(CPulseArray& pulses, int64_t time, std::mt19937& random) {
  pulses.Add({time, static_cast<double>(random() % 12000) / 100.0, random() % 9 == 0 ? 1 : 0});
}

enum class Clock { Steady, JumpsBack, FixesOutOfOrder, RepeatedSeconds, Shuffled, NoFixes, NoPulses };

LogOnAClock MakeLog(Clock clock, int seconds, uint32_t seed) {
  std::mt19937 random(seed);
  LogOnAClock log;
  int serial = 0;
  const int64_t t0 = 1799042400;
  switch (clock) {
    case Clock::Steady:  // a fix most seconds, a pulse every second
      for (int s = 0; s < seconds; ++s) {
        if (random() % 5) log.samples.push_back(Fix(t0 + s, serial++, random));
        AddPulse(log.pulses, t0 + s, random);
      }
      break;
    case Clock::JumpsBack:  // the camera's clock is set back twice while it runs
      for (int s = 0; s < seconds; ++s) {
        if (random() % 3) log.samples.push_back(Fix(t0 + s, serial++, random));
        const int64_t jump = s < seconds / 3 ? 0 : s < 2 * seconds / 3 ? seconds / 2 : seconds / 4;
        AddPulse(log.pulses, t0 + s - jump, random);
      }
      break;
    case Clock::FixesOutOfOrder:  // the receiver's own time steps back now and then
      for (int s = 0; s < seconds; ++s) {
        const int64_t back = random() % 40 == 0 ? static_cast<int64_t>(random() % 30) : 0;
        log.samples.push_back(Fix(t0 + s - back, serial++, random));
        if (random() % 4) AddPulse(log.pulses, t0 + s + static_cast<int64_t>(random() % 3), random);
      }
      break;
    case Clock::RepeatedSeconds:  // fixes and pulses that share seconds
      for (int s = 0; s < seconds; ++s) {
        const int64_t t = t0 + s / 3;
        if (random() % 2) log.samples.push_back(Fix(t, serial++, random));
        AddPulse(log.pulses, t + static_cast<int64_t>(random() % 2), random);
      }
      break;
    case Clock::Shuffled:  // any order at all
      for (int s = 0; s < seconds; ++s) {
        if (random() % 2) log.samples.push_back(Fix(t0 + static_cast<int64_t>(random() % seconds), serial++, random));
        AddPulse(log.pulses, t0 + static_cast<int64_t>(random() % (seconds + 20)) - 10, random);
      }
      break;
    case Clock::NoFixes:
      for (int s = 0; s < seconds; ++s) AddPulse(log.pulses, t0 + seconds - s, random);
      break;
    case Clock::NoPulses:
      for (int s = 0; s < seconds; ++s)
        log.samples.push_back(Fix(t0 + static_cast<int64_t>(random() % 50), serial++, random));
      break;
  }
  return log;
}

TEST(PulseMergeOnAnyClock, GivesWhatTheStraightforwardMergeGives) {
  const struct {
    const char* name;
    Clock clock;
  } clocks[] = {{"steady", Clock::Steady},
                {"jumps back", Clock::JumpsBack},
                {"fixes out of order", Clock::FixesOutOfOrder},
                {"repeated seconds", Clock::RepeatedSeconds},
                {"shuffled", Clock::Shuffled},
                {"no fixes", Clock::NoFixes},
                {"no pulses", Clock::NoPulses}};
  for (const auto& c : clocks) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      const int seconds = static_cast<int>(seed * seed * 20 % 2500) + 1;
      const LogOnAClock log = MakeLog(c.clock, seconds, seed);
      std::mt19937 random(seed);
      std::vector<CGps> merged = {Fix(5, 99999, random)};  // out may hold records already
      const std::vector<std::string> before = Described(merged);
      ASSERT_TRUE(MergeLogIntoTrack(log.samples, log.pulses, merged));
      std::vector<std::string> want = before;
      const std::vector<std::string> reference = Described(ReferenceMerge(log.samples, log.pulses));
      want.insert(want.end(), reference.begin(), reference.end());
      ASSERT_EQ(Described(merged), want) << c.name << ", seed " << seed << ", " << seconds << " seconds";
    }
  }
}

// Fixes every other second; the pulses fill in the odd seconds of the second
// half, then the clock jumps back and they fill in the first half, each one
// in the middle of what is already merged. Every record is still written
// once, and the searches stay within a few dozen steps a record.
TEST(PulseMergeOnAnyClock, AClockThatJumpsBackCostsNoMoreThanOneThatRunsOn) {
  const int64_t n = 20000;
  std::vector<CGps> samples;
  CPulseArray pulses;
  std::mt19937 random(3);
  for (int64_t k = 0; k < n; ++k) samples.push_back(Fix(2 * k, static_cast<int>(k), random));
  for (int64_t k = n / 2; k < n; ++k) AddPulse(pulses, 2 * k + 1, random);
  for (int64_t k = 0; k < n / 2; ++k) AddPulse(pulses, 2 * k + 1, random);
  std::vector<CGps> merged;
  MergeWork work;
  ASSERT_TRUE(MergeLogIntoTrack(samples, pulses, merged, &work));
  const size_t records = static_cast<size_t>(2 * n);
  ASSERT_EQ(merged.size(), records);
  EXPECT_TRUE(
      std::is_sorted(merged.begin(), merged.end(), [](const CGps& a, const CGps& b) { return a.time < b.time; }));
  EXPECT_EQ(work.samplesWritten, records);
  EXPECT_LE(work.keysSorted, records / 2);  // the fixes were in order, the pulses' seconds not
  EXPECT_LE(work.searchSteps, 40 * records);
}

// Fixes in reverse order are sorted by their keys alone, and the records are
// still written once each.
TEST(PulseMergeOnAnyClock, FixesOutOfOrderAreSortedByTheirKeys) {
  std::vector<CGps> samples;
  std::mt19937 random(4);
  for (int k = 0; k < 5000; ++k) samples.push_back(Fix(10000 - k, k, random));
  std::vector<CGps> merged;
  MergeWork work;
  ASSERT_TRUE(MergeLogIntoTrack(samples, CPulseArray{}, merged, &work));
  EXPECT_EQ(work.samplesWritten, samples.size());
  EXPECT_EQ(work.keysSorted, samples.size() - 1);  // all but the first, which is in order by itself
  EXPECT_EQ(merged.front().time, 10000 - 4999);
}

TEST(PulseMergeOnAnyClock, ACancelLeavesTheTrackAsItWas) {
  const LogOnAClock log = MakeLog(Clock::Steady, 100, 1);  // a test before the first pulse
  std::vector<CGps> merged(3);
  cancelRequested = 1;
  EXPECT_FALSE(MergeLogIntoTrack(log.samples, log.pulses, merged));
  cancelRequested = 0;
  EXPECT_EQ(merged.size(), 3u);
}

// Logs on camera clocks of every kind, selected in any order, overlapping
// and starting at the same second: joined, they must give what the
// straightforward way gives (each log sorted and merged one pulse at a
// time, the logs ordered by their first sample, appended, sorted stably).
std::string CameraLog(int64_t start, int seconds, std::mt19937& random) {
  std::vector<std::string> lines = {"Power On"};
  auto clockLine = [](int64_t t) {
    const std::tm f = LocalCalendar(t);
    char text[32];
    std::snprintf(text, sizeof text, "T%02d%02d%02d %02d%02d%02d", f.tm_year % 100, f.tm_mon + 1, f.tm_mday, f.tm_hour,
                  f.tm_min, f.tm_sec);
    return std::string(text);
  };
  lines.push_back(clockLine(start));
  for (int s = 0; s < seconds; ++s) {
    if (random() % 97 == 0) lines.push_back(clockLine(start + s - static_cast<int64_t>(random() % 120)));  // set back
    if (random() % 61 == 0) lines.push_back("Power On");
    if (random() % 4) {
      // The fix's own time, written in UTC, now and then a little off the camera's.
      const int64_t fix = start + s - (random() % 50 == 0 ? static_cast<int64_t>(random() % 20) : 0);
      const time_t t = static_cast<time_t>(fix);
      std::tm u{};
      gmtime_r(&t, &u);
      char rmc[128];
      std::snprintf(
          rmc, sizeof rmc, "$GPRMC,%02d%02d%02d.%02d,A,35%02d.%04d,N,139%02d.%04d,E,%d.%02d,%d.0,%02d%02d%02d,,,A*00",
          u.tm_hour, u.tm_min, u.tm_sec, static_cast<int>(random() % 100), static_cast<int>(random() % 60),
          static_cast<int>(random() % 10000), static_cast<int>(random() % 60), static_cast<int>(random() % 10000),
          static_cast<int>(random() % 60), static_cast<int>(random() % 100), static_cast<int>(random() % 360),
          u.tm_mday, u.tm_mon + 1, u.tm_year % 100);
      lines.push_back(rmc);
    }
    lines.push_back("P U" + std::to_string(random() % 9000));
  }
  return JoinLines(lines);
}

std::vector<CGps> ReferenceJoin(const CMP4TextParser& parser, const std::vector<std::string>& paths) {
  std::vector<std::vector<CGps>> logs;
  std::vector<int64_t> starts;
  for (const std::string& path : paths) {
    CSortGpsArray samples;
    CPulseArray pulses;
    parser.ParseFile(path, samples, pulses);
    logs.push_back(samples.IsEmpty() ? std::vector<CGps>{} : ReferenceMerge(samples.Samples(), pulses));
    starts.push_back(logs.back().empty() ? 0 : logs.back().front().time);
  }
  CSortGpsArray track;
  for (int k : OrderFilesByStart(starts))
    for (const CGps& s : logs[static_cast<size_t>(k)]) track.Add(s);
  track.Sort();
  return track.Samples();
}

TEST(LoadLogsOnAnyClock, JoiningGivesWhatTheStraightforwardJoinGives) {
  ScopedTimeZone zone("Asia/Tokyo");
  TempDir dir;
  const CMP4TextParser parser;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    std::mt19937 random(seed);
    const int64_t day = LocalTimeFromFields(2027, 1, 4, 6, 0, 0);
    std::vector<std::string> paths;
    const int logs = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < logs; ++k) {
      // Starts in any order, some at the same second, some overlapping, or
      // logs one after the other selected from the last to the first.
      const int64_t start = seed % 3 == 0   ? day
                            : seed % 3 == 1 ? day + (logs - k) * 1000
                                            : day + static_cast<int64_t>(random() % 4) * 400;
      paths.push_back(dir.File("log" + std::to_string(seed) + "_" + std::to_string(k) + ".gog"));
      WriteBytes(paths.back(),
                 MaskBytes(CameraLog(start, 200 + static_cast<int>(random() % 600), random), kDefaultLogMask));
    }
    if (seed % 4 == 0) {
      paths.push_back(dir.File("empty.gog"));
      WriteBytes(paths.back(), "");
    }
    const std::vector<std::string> want = Described(ReferenceJoin(parser, paths));
    // On the loading thread alone, and with helper threads reading ahead.
    for (const uint64_t bytesWorthHelpers : {kLogBytesWorthHelpers, uint64_t{0}}) {
      CSortGpsArray track;
      const LogLoadReport report = LoadLogsIntoTrack(parser, paths, track, nullptr, {}, bytesWorthHelpers);
      EXPECT_EQ(report.filesRead, static_cast<int>(paths.size()));
      ASSERT_EQ(Described(track.Samples()), want) << "seed " << seed << ", helped " << (bytesWorthHelpers == 0);
    }
  }
}

}  // namespace
