// The camera-log simulator: the format of what it writes, the shipped sample
// logs, the benchmark logs and the quorvan_make_logs command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/log_reader.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace fs = std::filesystem;
using logsim_test::DecodedLog;
using logsim_test::DecodeLog;
using logsim_test::FindSpeedEvents;
using logsim_test::JapanSeconds;
using logsim_test::ReadBytes;
using logsim_test::SpeedEvents;

namespace {

const fs::path kSampleDir = fs::path(QUORVAN_SOURCE_DIR) / "data" / "logs";

// Gives each test an empty directory of its own and removes it afterwards. The process id and the
// test's full name are in the path, so test processes running side by side do not share one.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise turn into nested
    // directories.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("logsim_test_" + std::to_string(getpid()) + "_" + name);
    // A directory left by an earlier process with the same id must go first, or its files would
    // mix with this test's.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Joins the first ten problems for a failure message, so a file decoded with the wrong mask does
// not flood the output.
std::string Problems(const DecodedLog& log) {
  std::string all;
  for (std::size_t i = 0; i < log.problems.size() && i < 10; ++i) all += log.problems[i] + "\n";
  return all;
}

// A drive with every kind of event, on the route with the expressway.
logsim::DriveSpec BusyDrive() {
  logsim::DriveSpec d;
  d.start = {2026, 12, 31, 23, 40, 0};  // runs into the new year in Japan time, and the RMC day changes at 09:00
  // Ends at 00:20:00 on 1 January 2027. With both ends logged that makes 2401 pulse seconds.
  d.durationSeconds = 2400;
  d.route = logsim::RouteId::InnerCircular;
  d.suddenBrakings = 2;
  d.suddenAcceleration = true;
  d.overSpeed = true;
  // Above the 180 s from which the tests count a stop as parking, so it stands apart from
  // traffic-light waits.
  d.parkingSeconds = 200;
  return d;
}

// ---- Shipped sample logs ----------------------------------------------------------

struct ScheduledDrive {
  const char* file;
  int seconds;  // power on to power off, both ends logged
};

// The drives of the sample-data schedule: 2026-12-14 to 16, three a day.
const std::vector<ScheduledDrive> kSchedule = {
    {"20261214_081000.gog", 2400}, {"20261214_122000.gog", 1800}, {"20261214_180500.gog", 2400},
    {"20261215_081500.gog", 2400}, {"20261215_122500.gog", 1800}, {"20261215_180000.gog", 2400},
    {"20261216_080500.gog", 2400}, {"20261216_123000.gog", 1800}, {"20261216_175500.gog", 2400},
};

// The parameter is an index into both kSchedule and logsim::SampleDrives(), so the two lists must
// keep the same order: a drive inserted in only one would check files against the wrong events.
class SampleLogTest : public ::testing::TestWithParam<int> {};

TEST_P(SampleLogTest, IsWellFormedTimedAndHoldsItsEvents) {
  const ScheduledDrive& scheduled = kSchedule[static_cast<std::size_t>(GetParam())];
  const logsim::DriveSpec drive = logsim::SampleDrives()[static_cast<std::size_t>(GetParam())];
  const DecodedLog log = DecodeLog(kSampleDir / scheduled.file, 0x5A);
  ASSERT_TRUE(log.problems.empty()) << Problems(log);

  // One session, from the time in the file name to its end, one pulse a second.
  const std::string name = scheduled.file;
  // Reads a number out of the file name, whose underscore at index 8 is skipped.
  // 20261214_081000.gog gives 2026, 12, 14 and then 08, 10, 00 from index 9 on.
  const auto num = [&](int at, int len) {
    return std::stoi(name.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(len)));
  };
  const std::int64_t start = JapanSeconds(num(0, 4), num(4, 2), num(6, 2), num(9, 2), num(11, 2), num(13, 2));
  // Compared on the raw file, so this check does not rely on the unmasking in DecodeLog.
  EXPECT_EQ(ReadBytes(kSampleDir / scheduled.file).substr(0, 10),
            std::string("\x0a\x35\x2d\x3f\x28\x7a\x15\x34\x57\x50", 10))
      << "the file starts with \"Power On\" CR LF, masked";
  ASSERT_EQ(log.powerOns, 1);
  // Both ends are logged, hence one more record than the duration: 2400 s gives 2401.
  ASSERT_EQ(log.seconds.size(), static_cast<std::size_t>(scheduled.seconds + 1));
  EXPECT_EQ(log.seconds.front().time, start);

  // The receiver warms up: no fix in the first second; later seconds now and then lose theirs.
  EXPECT_FALSE(log.seconds.front().fix);
  const auto firstFix =
      std::find_if(log.seconds.begin(), log.seconds.end(), [](const auto& s) { return s.fix.has_value(); });
  ASSERT_NE(firstFix, log.seconds.end());
  // Together with the check on the first second, this puts the first fix at index 1 to 10.
  EXPECT_LE(firstFix - log.seconds.begin(), 10);
  EXPECT_TRUE(std::any_of(firstFix, log.seconds.end(), [](const auto& s) { return !s.fix; }));

  for (const auto& s : log.seconds) {
    // Seconds without a fix have no position to check. Fixes with status V are held to the same
    // area as those with status A.
    if (!s.fix) continue;
    EXPECT_TRUE(s.fix->latitude >= 35.62 && s.fix->latitude <= 35.72) << s.fix->latitude;
    EXPECT_TRUE(s.fix->longitude >= 139.68 && s.fix->longitude <= 139.80) << s.fix->longitude;
  }

  const SpeedEvents events = FindSpeedEvents(log.seconds);
  EXPECT_EQ(events.brakings, drive.suddenBrakings);
  EXPECT_EQ(events.accelerations, drive.suddenAcceleration ? 1 : 0);
  EXPECT_LE(events.largestOtherStep, 6.0) << "ordinary driving changes speed by at most 6 km/h a second";
  if (drive.overSpeed) {
    // This has to be an ASSERT, because the next lines index the first run.
    ASSERT_EQ(events.runsAbove80.size(), 1u);
    EXPECT_GE(events.runsAbove80[0], 20);
    EXPECT_LE(events.runsAbove80[0], 60);
  } else {
    EXPECT_TRUE(events.runsAbove80.empty());
  }
  // Only a stop longer than 180 s counts as parking here; shorter ones are ordinary waits.
  const long longStops = std::count_if(events.stops.begin(), events.stops.end(), [](int n) { return n > 180; });
  EXPECT_EQ(longStops, drive.parkingSeconds > 0 ? 1 : 0);
  // With a parking stop of 200 s the longest stop may be 202 s; with none, the limit is 90 s.
  EXPECT_LE(*std::max_element(events.stops.begin(), events.stops.end()), std::max(90, drive.parkingSeconds + 2))
      << "traffic lights hold the car 10 to 60 s";
}

INSTANTIATE_TEST_SUITE_P(Files, SampleLogTest, ::testing::Range(0, static_cast<int>(kSchedule.size())),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the extension is cut off: 20261214_081000.
                           return std::string(kSchedule[static_cast<std::size_t>(info.param)].file).substr(0, 15);
                         });

// Adds up the events of all the drives of a date, so a day passes even if a single drive lacks
// some kind of event. The test above checks each drive against its own spec instead.
TEST(SampleLogs, EachDayHasBrakingAccelerationOverSpeedAndAParkingStop) {
  struct Day {
    int brakings = 0, accelerations = 0, overSpeeds = 0, longStops = 0, invalidFixes = 0;
  };
  std::map<std::string, Day> days;
  for (const ScheduledDrive& drive : kSchedule) {
    const DecodedLog log = DecodeLog(kSampleDir / drive.file, 0x5A);
    const SpeedEvents e = FindSpeedEvents(log.seconds);
    // The first eight characters are the date, 20261214 for example. A new key starts with all
    // counts at zero, and the day's later drives add to the same entry.
    Day& day = days[std::string(drive.file).substr(0, 8)];
    day.brakings += e.brakings;
    day.accelerations += e.accelerations;
    day.overSpeeds +=
        static_cast<int>(std::count_if(e.runsAbove80.begin(), e.runsAbove80.end(), [](int n) { return n > 10; }));
    day.longStops += static_cast<int>(std::count_if(e.stops.begin(), e.stops.end(), [](int n) { return n > 180; }));
    // Counts only seconds that have an RMC line and whose status is V. A second with no RMC line
    // at all is a lost fix and does not count.
    day.invalidFixes += static_cast<int>(std::count_if(log.seconds.begin(), log.seconds.end(),
                                                       [](const auto& s) { return s.fix && s.fix->status == 'V'; }));
  }
  ASSERT_EQ(days.size(), 3u);
  for (const auto& [date, day] : days) {
    SCOPED_TRACE(date);
    EXPECT_GE(day.brakings, 1);
    EXPECT_LE(day.brakings, 2);
    EXPECT_EQ(day.accelerations, 1);
    EXPECT_EQ(day.overSpeeds, 1);
    EXPECT_GE(day.longStops, 1);
    EXPECT_GE(day.invalidFixes, 1) << "the odd RMC with status V";
  }
}

class SampleRegenerationTest : public TempDirTest {};

// Writes the sample logs afresh and compares them with the ones in data/logs, so a change to the
// generator's output fails here until the committed files are made again.
TEST_F(SampleRegenerationTest, CommittedLogsAreExactlyWhatTheGeneratorWrites) {
  const logsim::LogResult result = logsim::WriteSampleLogs(dir_);
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<std::string> committed;
  for (const auto& entry : fs::directory_iterator(kSampleDir))
    if (entry.path().extension() == ".gog") committed.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order. kSchedule needs no sorting: its names begin with date
  // and time and already stand in ascending order.
  std::sort(committed.begin(), committed.end());
  std::vector<std::string> expected;
  for (const ScheduledDrive& drive : kSchedule) expected.push_back(drive.file);
  // Comparing the name lists first catches a stray or missing .gog file, which the loop over
  // kSchedule alone would not tell apart from a changed one. Other files, such as the README, are
  // left out above.
  ASSERT_EQ(committed, expected);
  // EXPECT_TRUE on the comparison keeps a failure from printing two whole masked files, as
  // EXPECT_EQ would.
  for (const ScheduledDrive& drive : kSchedule)
    EXPECT_TRUE(ReadBytes(dir_ / drive.file) == ReadBytes(kSampleDir / drive.file))
        << drive.file << " differs from a fresh run: regenerate data/logs as its README says";
}

// ---- Format of what the writer produces ----------------------------------------

class LogWriterTest : public TempDirTest {};

// Checks one drive from two sides: first what the reader finds in the written file, then whether
// the events reported by the writer lie at the same seconds. Indexes in the report count from the
// first logged second, as log.seconds does.
TEST_F(LogWriterTest, DriveAcrossMidnightAndNewYearKeepsClockPulsesAndFixesInStep) {
  const logsim::DriveSpec drive = BusyDrive();
  const logsim::LogResult result = logsim::WriteSampleLog(dir_ / "busy.gog", drive);
  ASSERT_TRUE(result.ok) << result.error;
  const DecodedLog log = DecodeLog(dir_ / "busy.gog", 0x5A);
  ASSERT_TRUE(log.problems.empty()) << Problems(log);
  ASSERT_EQ(log.seconds.size(), 2401u);
  EXPECT_EQ(log.seconds.front().time, JapanSeconds(2026, 12, 31, 23, 40, 0));
  EXPECT_EQ(log.seconds.back().time, JapanSeconds(2027, 1, 1, 0, 20, 0));

  const SpeedEvents events = FindSpeedEvents(log.seconds);
  EXPECT_EQ(events.brakings, 2);
  EXPECT_EQ(events.accelerations, 1);
  EXPECT_LE(events.largestOtherStep, 6.0);
  ASSERT_EQ(events.runsAbove80.size(), 1u);
  EXPECT_GT(events.runsAbove80[0], 10);
  EXPECT_EQ(std::count_if(events.stops.begin(), events.stops.end(), [](int n) { return n > 180; }), 1);

  // The reported event times are where the speeds show them.
  const logsim::DriveEvents& reported = result.logs.at(0).events.at(0);
  ASSERT_EQ(reported.suddenBrakings.size(), 2u);
  // A reported braking is the index of the slower second, so the drop is measured from k - 1 to k.
  for (int k : reported.suddenBrakings)
    EXPECT_GE(log.seconds[static_cast<std::size_t>(k - 1)].speed - log.seconds[static_cast<std::size_t>(k)].speed,
              15.0);
  // The check below reads the second before the event, so index 0 would reach outside the log.
  ASSERT_GE(reported.suddenAcceleration, 1);
  // The rise is exactly the 12 km/h at which FindSpeedEvents starts to count an acceleration, so a
  // slightly smaller step would make the count above come out as 0.
  EXPECT_DOUBLE_EQ(log.seconds[static_cast<std::size_t>(reported.suddenAcceleration)].speed -
                       log.seconds[static_cast<std::size_t>(reported.suddenAcceleration - 1)].speed,
                   12.0);
  // First and last both belong to the stretch, hence the + 1: seconds 100 to 129 are a run of 30.
  EXPECT_EQ(reported.overSpeedLast - reported.overSpeedFirst + 1, events.runsAbove80[0]);
  EXPECT_GT(reported.parkingLast - reported.parkingFirst, 180);
}

// The last argument is the seed. Equal drive, mask and seed must give equal bytes, which the
// comparison with the committed sample logs also depends on.
TEST_F(LogWriterTest, SameSeedSameBytesOtherSeedOtherDrive) {
  const logsim::DriveSpec drive = BusyDrive();
  ASSERT_TRUE(logsim::WriteSampleLog(dir_ / "a.gog", drive, 0x5A, 7).ok);
  ASSERT_TRUE(logsim::WriteSampleLog(dir_ / "b.gog", drive, 0x5A, 7).ok);
  ASSERT_TRUE(logsim::WriteSampleLog(dir_ / "c.gog", drive, 0x5A, 8).ok);
  EXPECT_TRUE(ReadBytes(dir_ / "a.gog") == ReadBytes(dir_ / "b.gog"));
  EXPECT_FALSE(ReadBytes(dir_ / "a.gog") == ReadBytes(dir_ / "c.gog"));
}

// A zero mask leaves the text as it is, so XORing a masked file with the plain one must give the
// mask back at each position. That works only because the three calls differ in nothing but the
// mask and so describe the same drive.
TEST_F(LogWriterTest, MaskCombinesWithEveryByte) {
  const logsim::DriveSpec drive = BusyDrive();
  ASSERT_TRUE(logsim::WriteSampleLog(dir_ / "5a.gog", drive, 0x5A).ok);
  ASSERT_TRUE(logsim::WriteSampleLog(dir_ / "3c.gog", drive, 0x3C).ok);
  ASSERT_TRUE(logsim::WriteSampleLog(dir_ / "00.gog", drive, 0x00).ok);
  const std::string a = ReadBytes(dir_ / "5a.gog"), b = ReadBytes(dir_ / "3c.gog"), plain = ReadBytes(dir_ / "00.gog");
  // The loop indexes all three files by the length of the first, so equal sizes are a
  // precondition.
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), plain.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // XOR on char values yields an int that can be negative, so it is cut back to one byte before
    // comparing.
    ASSERT_EQ(static_cast<unsigned char>(a[i] ^ plain[i]), 0x5A) << "byte " << i;
    ASSERT_EQ(static_cast<unsigned char>(b[i] ^ plain[i]), 0x3C) << "byte " << i;
  }
  EXPECT_TRUE(DecodeLog(dir_ / "3c.gog", 0x3C).problems.empty());
  EXPECT_EQ(plain.substr(0, 10), "Power On\r\n");
}

TEST(NmeaText, ChecksumsAndCoordinates) {
  // A sentence whose checksum is widely published.
  EXPECT_EQ(logsim::NmeaChecksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), "6A");
  EXPECT_EQ(logsim::NmeaSentence("GPGGA,,,,,,0,00,99.99,,,,,,"), "$GPGGA,,,,,,0,00,99.99,,,,,,*48");
  struct Case {
    double degrees;
    int digits;
    const char* text;
  };
  // Minutes are the fraction times 60, to four decimals: 35.6855 gives 0.6855 * 60 = 41.13, so
  // 3541.1300. For 35.9999999 they are 59.999994, which round to 60.0000 and must carry into 36
  // degrees.
  const std::vector<Case> cases = {
      {35.685500, 2, "3541.1300"},  // Hanzomon
      {139.7430, 3, "13944.5800"},
      {35.9999999, 2, "3600.0000"},  // rounds into the next degree, never to 60 minutes
      {139.5000004, 3, "13930.0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(logsim::NmeaCoordinate(c.degrees, c.digits), c.text) << c.degrees;
}

// ---- Benchmark logs -------------------------------------------------------------

class BenchLogTest : public TempDirTest {};

// 20000 does not divide evenly by 3, so the total also shows that no remainder is lost or written
// twice.
TEST_F(BenchLogTest, FilesTogetherHoldExactlyTheAskedSamplesInTimeOrder) {
  const logsim::LogResult result = logsim::WriteBenchLogs(dir_, 3, 20000);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.logs.size(), 3u);
  std::size_t total = 0;
  // Carries the last time of one file to the next, so the files may not overlap. Zero lets the
  // first file start at any time after 1970.
  std::int64_t previousEnd = 0;
  for (const logsim::WrittenLog& written : result.logs) {
    SCOPED_TRACE(written.path.filename().string());
    const DecodedLog log = DecodeLog(written.path, 0x5A);
    ASSERT_TRUE(log.problems.empty()) << Problems(log);
    EXPECT_GE(log.powerOns, 2) << "a file holds several drives";
    EXPECT_EQ(static_cast<std::int64_t>(log.seconds.size()), written.seconds);
    // A file is named after the start of its first drive, though it holds several.
    EXPECT_EQ(logsim::LogFileName(written.drives.front().start), written.path.filename().string());
    EXPECT_GT(log.seconds.front().time, previousEnd);
    // Strictly rising across power-ons too, so two drives in one file neither overlap nor share a
    // second.
    for (std::size_t i = 1; i < log.seconds.size(); ++i) ASSERT_GT(log.seconds[i].time, log.seconds[i - 1].time);
    previousEnd = log.seconds.back().time;
    total += log.seconds.size();
  }
  EXPECT_EQ(total, 20000u);
}

// The size is a lower bound: the log stops after the first complete second that reaches it.
// Decoding without problems also shows that the last line is whole and ends in CR LF.
TEST_F(BenchLogTest, BigLogEndsAtTheFirstSecondPastTheSize) {
  const std::int64_t size = 1'500'000;
  const logsim::LogResult result = logsim::WriteBigLog(dir_ / "big.gog", size);
  ASSERT_TRUE(result.ok) << result.error;
  const auto bytes = static_cast<std::int64_t>(fs::file_size(dir_ / "big.gog"));
  // The size and the number of seconds in the result must match what is really on disk.
  EXPECT_EQ(bytes, result.logs.at(0).bytes);
  EXPECT_GE(bytes, size);
  EXPECT_LT(bytes, size + 300) << "one second of lines at most past the size";
  const DecodedLog log = DecodeLog(dir_ / "big.gog", 0x5A);
  EXPECT_TRUE(log.problems.empty()) << Problems(log);
  EXPECT_EQ(static_cast<std::int64_t>(log.seconds.size()), result.logs.at(0).seconds);
}

TEST_F(BenchLogTest, UnwritablePlacesAreReportedNotThrown) {
  // A plain file in the middle of a path makes creating anything below it fail whatever the user's
  // rights, whereas removed write permission would not stop root.
  std::ofstream(dir_ / "plain-file") << "x";
  const fs::path blocked = dir_ / "plain-file" / "logs";
  const logsim::LogResult sample = logsim::WriteSampleLogs(blocked);
  EXPECT_FALSE(sample.ok);
  // The message has to name the path, so a user can tell which place failed.
  EXPECT_NE(sample.error.find(blocked.string()), std::string::npos) << sample.error;
  const logsim::LogResult big = logsim::WriteBigLog(blocked / "big.gog", 1000);
  EXPECT_FALSE(big.ok);
  EXPECT_NE(big.error.find("big.gog"), std::string::npos) << big.error;
  // Zero files or a zero size are refused through the same result, even though the directory can
  // be written to.
  EXPECT_FALSE(logsim::WriteBenchLogs(dir_, 0, 100).ok);
  EXPECT_FALSE(logsim::WriteBigLog(dir_ / "empty.gog", 0).ok);
}

// ---- The command ------------------------------------------------------------------

class MakeLogsCommandTest : public TempDirTest {
 protected:
  // Runs the command through the shell and returns its exit code, or -1 if the shell did not exit
  // normally. The shell splits the arguments at spaces, so a path in them must hold none. Each run
  // overwrites out.txt and err.txt, so they describe the latest run only.
  int Run(const std::string& arguments) {
    const std::string command = std::string(QUORVAN_BIN_DIR) + "/quorvan_make_logs " + arguments + " >" +
                                (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Code 2 stands for wrong arguments, 1 for output that cannot be written and 0 for success,
// including --help.
TEST_F(MakeLogsCommandTest, ExitCodesOfArguments) {
  std::ofstream(dir_ / "plain-file") << "x";
  struct Case {
    std::string arguments;
    int exitCode;
  };
  const std::string out = " --out " + (dir_ / "logs").string();
  // Only the last row may write into logs. The two files counted after the loop therefore also
  // show that the refused rows left nothing there.
  const std::vector<Case> cases = {
      {"--help", 0},
      {"", 2},
      {"--sample --bench-bytes 1000" + out, 2},
      {"--bench-files 2" + out, 2},
      {"--bench-files 0 --bench-samples 10" + out, 2},
      {"--bench-bytes 0" + out, 2},
      {"--sample --mask 0x100" + out, 2},
      {"--sample --seed -3" + out, 2},
      {"--sample --seed" + out, 2},
      {"--frobnicate", 2},
      {"--sample --out " + (dir_ / "plain-file" / "logs").string(), 1},
      {"--bench-files 2 --bench-samples 700 --mask 0x3C" + out, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(c.arguments), c.exitCode) << c.arguments << "\n" << ReadBytes(dir_ / "err.txt");

  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(dir_ / "logs")) written.push_back(entry.path());
  ASSERT_EQ(written.size(), 2u);
  // Decoding with 0x3C shows that the --mask option of the last row reached the writer.
  for (const fs::path& p : written) EXPECT_TRUE(DecodeLog(p, 0x3C).problems.empty()) << p;
}

TEST_F(MakeLogsCommandTest, SampleModeWritesTheNineFilesAndListsTheirEvents) {
  ASSERT_EQ(Run("--sample --out " + (dir_ / "logs").string()), 0) << ReadBytes(dir_ / "err.txt");
  const std::string out = ReadBytes(dir_ / "out.txt");
  // Each scheduled name must turn up twice: as a file and in the list on standard output.
  for (const ScheduledDrive& drive : kSchedule) {
    EXPECT_TRUE(fs::exists(dir_ / "logs" / drive.file)) << drive.file;
    EXPECT_NE(out.find(drive.file), std::string::npos) << out;
  }
  EXPECT_NE(out.find("over 80 km/h"), std::string::npos) << out;
}

}  // namespace
