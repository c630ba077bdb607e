// quorvan track and quorvan report, run as the real program on the shipped
// sample data: their contracts (options, output, exit codes) and the report
// tables of the sample logs, compared in full with the expected files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "geocode/utf16_text.h"
#include "tests/cli/sample_data_test.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kGolden = fs::path(QUORVAN_TEST_DATA) / "golden";
const std::vector<std::string>& kEnv = kSampleEnv;

std::string Utf16LeToUtf8(const std::string& bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  return gis::Utf16ToUtf8(units);
}

TEST_F(SampleDataTest, TrackPrintsTheMergedTrack) {
  const ProgramResult r = Quorvan({"track", "logs/20261214_081000.gog", "logs/20261214_122000.gog"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_THAT(r.out, StartsWith("index\ttime\tyear\tmonth\tday\thour\tminute\tsecond\tvalid\tlatitude\tlongitude\t"
                                "speed\tcourse\tpowerOn\tdistance\n0\t"));
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 2401 + 1801);  // one sample per pulse second
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// FNV-1a, 64 bits: a fingerprint of a whole output.
uint64_t Fingerprint(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  return hash;
}

// The whole track of the sample logs, to the byte: the merge, the join, the
// distances and the number texts all show in it. The fingerprint is that of
// the output the track command has always given for the sample.
TEST_F(SampleDataTest, TheTrackOfTheSampleLogsStaysTheSameToTheByte) {
  std::vector<std::string> args = {"track"};
  for (const std::string& log : SampleLogs()) args.push_back(log);
  const ProgramResult r = Quorvan(args);
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_EQ(r.out.size(), 1684819u);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 19810);
  EXPECT_EQ(Fingerprint(r.out), 0x434105d404f54504ull);
  // A directory stands for the logs in it, as for the other commands.
  const ProgramResult directory = Quorvan({"track", "logs"});
  EXPECT_EQ(directory.status, 0) << ::testing::PrintToString(directory);
  EXPECT_EQ(directory.out, r.out);
}

TEST_F(SampleDataTest, CommandLineContracts) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    const char* inErr;
  };
  const Case cases[] = {
      {"no command", {}, kEnv, 2, "usage: quorvan COMMAND"},
      {"unknown command", {"frobnicate"}, kEnv, 2, "unknown command"},
      {"track without logs", {"track"}, kEnv, 2, "no log given"},
      {"track with a bad mask", {"track", "--mask", "0x1FF", "logs/x.gog"}, kEnv, 2, "not a mask"},
      {"track with a bad mask in the environment", {"track", "logs/x.gog"}, {"QUORVAN_LOG_MASK=blue"}, 2, "not a mask"},
      {"track of unreadable logs", {"track", "missing.gog"}, kEnv, 1, "no log could be read"},
      {"track of a directory without logs", {"track", "skin"}, kEnv, 1, "holds no log"},
      {"report without a range", {"report", "logs/20261214_081000.gog"}, kEnv, 2, "--from and --to are required"},
      {"report with an impossible date",
       {"report", "--from", "2026-02-30", "--to", "2026-03-01", "logs/20261214_081000.gog"},
       kEnv,
       2,
       "is not a date"},
      {"report ending before it starts",
       {"report", "--from", "2026-12-15", "--to", "2026-12-14", "logs/20261214_081000.gog"},
       kEnv,
       2,
       "ends before it starts"},
      {"export ending before it starts",
       {"export", "--gpx", "x.gpx", "--from", "2026-12-14T09:00", "--to", "2026-12-14T08:59", "logs"},
       kEnv,
       2,
       "ends before it starts"},
      {"trips ending before it starts",
       {"trips", "--from", "2026-12-15", "--to", "2026-12-14", "logs"},
       kEnv,
       2,
       "ends before it starts"},
      {"report of unreadable logs",
       {"report", "--from", "2026-12-14", "--to", "2026-12-14", "missing.gog"},
       kEnv,
       1,
       "no log could be read"},
      {"form without a workbook",
       {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--form", "company=X", "logs/20261214_081000.gog"},
       kEnv,
       2,
       "--form goes with --xlsm"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Quorvan(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.inErr)) << c.name;
    // Bad arguments always come with the usage line.
    if (c.status == 2) {
      EXPECT_THAT(r.err, HasSubstr("usage:")) << c.name;
    }
  }
  EXPECT_EQ(Quorvan({"report", "--help"}).status, 0);
  EXPECT_THAT(Quorvan({"track", "--help"}).out, HasSubstr("--mask"));
}

TEST_F(SampleDataTest, TheMaskCanComeFromTheEnvironmentOrTheCommandLine) {
  const ProgramResult wrong = Quorvan({"track", "logs/20261214_081000.gog"}, {"QUORVAN_LOG_MASK=0x33"});
  EXPECT_EQ(wrong.status, 0);
  EXPECT_EQ(std::count(wrong.out.begin(), wrong.out.end(), '\n'), 1);  // a wrong mask reads no line
  const ProgramResult right = Quorvan({"track", "--mask", "90", "logs/20261214_081000.gog"}, {"QUORVAN_LOG_MASK=0x33"});
  EXPECT_EQ(std::count(right.out.begin(), right.out.end(), '\n'), 1 + 2401);
}

TEST_F(SampleDataTest, ALogThatGivesNothingIsNamedAndARunWithoutSamplesFails) {
  std::ofstream(dir_.File("empty.gog"));
  std::ofstream(dir_.File("clip.mp4"), std::ios::binary) << std::string(
      "\0\0\0\x18"
      "ftypmp42\x80\xFF",
      14);
  const std::vector<std::string> day = {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses"};
  auto report = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = day;
    args.insert(args.end(), extra.begin(), extra.end());
    return Quorvan(args);
  };
  const ProgramResult nothing = report({"empty.gog", "clip.mp4", "--mask", "0x33", "logs/20261214_081000.gog"});
  EXPECT_EQ(nothing.status, 1) << ::testing::PrintToString(nothing);
  EXPECT_THAT(nothing.err, HasSubstr("empty.gog: the file is empty"));
  EXPECT_THAT(nothing.err, HasSubstr("clip.mp4: no GPS line found: is the mask right? (0x33)"));
  EXPECT_THAT(nothing.err, HasSubstr("logs/20261214_081000.gog: no GPS line found: is the mask right? (0x33)"));
  EXPECT_THAT(nothing.err, HasSubstr("quorvan report: no log gave a GPS sample"));
  EXPECT_EQ(nothing.out, "");

  // One good log is a run; the others are still named.
  const ProgramResult some = report({"empty.gog", "logs/20261214_081000.gog"});
  EXPECT_EQ(some.status, 0) << ::testing::PrintToString(some);
  EXPECT_THAT(some.err, HasSubstr("empty.gog: the file is empty"));

  // A stray byte in the middle of a log cuts the day short: say where.
  std::string log = ReadWholeFile(dir_.File("logs/20261214_081000.gog"));
  const size_t middle = log.find(static_cast<char>('\n' ^ 0x5A), log.size() / 2) + 1;
  log[middle] = static_cast<char>(0x80 ^ 0x5A);
  std::ofstream(dir_.File("cut.gog"), std::ios::binary) << log;
  const ProgramResult cut = report({"cut.gog"});
  EXPECT_EQ(cut.status, 0) << ::testing::PrintToString(cut);
  EXPECT_THAT(cut.err, HasSubstr("cut.gog: text ends at byte " + std::to_string(middle) + " of " +
                                 std::to_string(log.size()) + "; the rest of the file is not read"));
}

// Without its skin a run's tables would have no columns, without the address
// database no places: the run fails, naming what is missing.
TEST_F(SampleDataTest, AReportWithoutTheFilesItNeedsFailsNamingThem) {
  const std::string config = ReadWholeFile(dir_.File("Config.ini"));
  auto withConfigLine = [&](const std::string& key, const std::string& line) {
    const size_t at = config.find(key + "=");
    std::string changed = config;
    changed.replace(at, config.find('\n', at) + 1 - at, line);
    std::ofstream(dir_.File("Config.ini"), std::ios::binary) << changed;
  };
  const struct {
    const char* key;
    const char* line;
    bool addresses;
    const char* said;
  } cases[] = {
      {"SkinPath", "", true, "Config.ini names no skin (key SkinPath)"},
      {"SkinPath", "SkinPath=/skin/Klingon.ini\r\n", false, "no skin at " /* the path follows */},
      {"GIS", "", true, "Config.ini names no address database (key GIS); give --no-addresses"},
      {"GIS", "GIS=/nowhere.gis\r\n", true, "/nowhere.gis (key GIS); give --no-addresses"},
      {"GIS", "GIS=/skin/English.ini\r\n", true,
       "/skin/English.ini: the file is not an address database (bad start code) (key GIS); give --no-addresses"},
  };
  for (const auto& c : cases) {
    withConfigLine(c.key, c.line);
    std::vector<std::string> args = {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--csv", "tables"};
    if (!c.addresses) args.push_back("--no-addresses");
    args.push_back("logs/20261214_081000.gog");
    const ProgramResult r = Quorvan(args);
    EXPECT_EQ(r.status, 1) << c.line << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.said)) << c.line;
    EXPECT_FALSE(fs::exists(dir_.File("tables"))) << c.line;
  }
  // Without addresses the address database is not needed.
  withConfigLine("GIS", "");
  EXPECT_EQ(
      Quorvan({"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "logs/20261214_081000.gog"})
          .status,
      0);
}

// The address database is the file Config.ini names, found from the folder
// of Config.ini in whatever directory the command runs; putting another
// database in its place changes the places, and geocode without --db reads
// the same file.
TEST_F(SampleDataTest, TheAddressDatabaseIsTheFileConfigIniNames) {
  const std::string config = ReadWholeFile(dir_.File("Config.ini"));
  const size_t at = config.find("GIS=");
  ASSERT_NE(at, std::string::npos);
  std::ofstream(dir_.File("Config.ini"), std::ios::binary)
      << config.substr(0, at) << "GIS=/maps/mine.gis" << config.substr(config.find_first_of("\r\n", at));
  fs::create_directories(dir_.File("maps"));
  fs::rename(dir_.File("Jp_addr_2011.gis"), dir_.File("maps/mine.gis"));
  ScratchDirectory elsewhere;  // where the commands run
  const std::vector<std::string> trips = {
      "-C",   dir_.Path(),  "trips",    "--from", "2026-12-14",
      "--to", "2026-12-14", "--format", "csv",    dir_.File("logs/20261214_081000.gog")};
  const std::vector<std::string> geocode = {"-C", dir_.Path(), "geocode", "35.658", "139.701"};

  const ProgramResult shipped = RunQuorvan(elsewhere.Path(), trips, kEnv);
  ASSERT_EQ(shipped.status, 0) << ::testing::PrintToString(shipped);
  EXPECT_THAT(shipped.out, HasSubstr(",東京都渋谷区渋谷2丁目付近,"));

  // Every place of the other database is called "Elsewhere".
  std::ofstream places(elsewhere.File("places.csv"));
  places << "level1,level2,level3,name,latitude,longitude\n";
  for (int i = 0; i <= 30; ++i)
    for (int j = 0; j <= 30; ++j)
      places << "Elsewhere,City,Town," << i << "-" << j << "," << 35.55 + i * 0.01 << "," << 139.6 + j * 0.01 << "\n";
  places.close();
  ASSERT_EQ(
      RunQuorvan(elsewhere.Path(), {"gis-build", "--csv", "places.csv", "--out", dir_.File("maps/mine.gis")}).status,
      0);
  const ProgramResult other = RunQuorvan(elsewhere.Path(), trips, kEnv);
  ASSERT_EQ(other.status, 0) << ::testing::PrintToString(other);
  EXPECT_THAT(other.out, HasSubstr(",ElsewhereCityTown"));
  EXPECT_THAT(other.out, ::testing::Not(HasSubstr("東京都")));
  const ProgramResult looked = RunQuorvan(elsewhere.Path(), geocode, kEnv);
  EXPECT_EQ(looked.status, 0) << ::testing::PrintToString(looked);
  EXPECT_THAT(looked.out, StartsWith("ElsewhereCityTown"));
}

// A Config.ini that is no configuration is said to be what it is, before
// anything about one of its keys, by every command that reads it.
TEST_F(SampleDataTest, AConfigIniThatIsNoConfigurationIsSaidFirstByEveryCommand) {
  const std::string shipped = ReadWholeFile(dir_.File("Config.ini"));
  std::string utf16 = "\xFF\xFE";
  for (char c : shipped) utf16 += std::string{c, '\0'};
  const std::string path = dir_.File("Config.ini");
  struct Case {
    const char* name;
    std::string bytes;
    off_t size;  // grown to this size when not 0
    const char* why;
  };
  const Case cases[] = {
      {"50 MB", shipped, off_t(50) << 20, "it is larger than 4 MiB"},
      {"binary",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0\0",
                   12) +
           shipped,
       0, "it is not a text file"},
      {"UTF-16", utf16, 0, "it is UTF-16 text, not UTF-8"},
      {"empty", "", 0, "it is empty"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"report", "--from", "2026-12-14", "--to", "2026-12-14", "logs/20261214_081000.gog"},
      {"track", "logs/20261214_081000.gog"},
      {"fuel", "cars"}};
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    if (c.size) {
      ASSERT_EQ(truncate(path.c_str(), c.size), 0);
    }
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(c.name) + ": " + command[0]);
      const ProgramResult r = Quorvan(command);
      EXPECT_EQ(r.status, 1) << ::testing::PrintToString(r);
      EXPECT_EQ(r.err, "quorvan " + command[0] + (command[0] == "fuel" ? " cars" : "") + ": cannot use " +
                           fs::canonical(dir_.Path()).string() + "/Config.ini: " + c.why + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

// A Config.ini threshold no camera or road knows is told once on standard
// error, and the run uses the shipped value: the very report of the
// shipped Config.ini.
TEST_F(SampleDataTest, AThresholdOutsideItsRangeIsToldOnceAndTheShippedValueUsed) {
  std::string config = ReadWholeFile(dir_.File("Config.ini"));
  config.replace(config.find("AccelSpeed=10"), 13, "AccelSpeed=nan");
  config.replace(config.find("EcoSpeed=80"), 11, "EcoSpeed=-80");
  std::ofstream(dir_.File("Config.ini"), std::ios::binary) << config;
  const ProgramResult r = Quorvan(ReportArgs({}));
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_EQ(r.out, ReadWholeFile((kGolden / "summary_stdout.txt").string()));
  for (const char* warning :
       {"warning: AccelSpeed=nan in Config.ini is not a number from 1 to 50 Km/h: 10 is used\n",
        "warning: EcoSpeed=-80 in Config.ini is not a number from 10 to 250 Km/h: 80 is used\n"}) {
    const size_t at = r.err.find(warning);
    EXPECT_NE(at, std::string::npos) << warning << r.err;
    EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << "told twice: " << warning;
  }
  EXPECT_EQ(ReadWholeFile(dir_.File("Config.ini")), config) << "a run changes no setting";
}

// A skin that is empty, no text, or gives a table no columns would make
// tables without data: the command refuses it, as the window does.
TEST_F(SampleDataTest, ASkinThatIsEmptyOrBinaryOrWithoutColumnsIsRefused) {
  const std::string english = ReadWholeFile(dir_.File("skin/English.ini"));
  std::string noDriveColumns = english;
  noDriveColumns.replace(noDriveColumns.find("DriveColCount="), 14, "DriveColCount_=");
  const std::string skin = fs::canonical(dir_.Path()).string() + "/skin/English.ini";
  const std::pair<std::string, std::string> cases[] = {
      {"", "cannot use the skin " + skin + ": it is empty (key SkinPath)"},
      {std::string("BM\x36\0\0\0\0\0", 8) + std::string(64, '\xFF'),
       "cannot use the skin " + skin + ": it is not a text file (key SkinPath)"},
      {"Just some words\nand more of them\n",
       "the skin " + skin + " gives a table no columns (key DriveColCount of UI_TEXT)"},
      {noDriveColumns, "the skin " + skin + " gives a table no columns (key DriveColCount of UI_TEXT)"},
  };
  for (const auto& [bytes, said] : cases) {
    std::ofstream(dir_.File("skin/English.ini"), std::ios::binary | std::ios::trunc) << bytes;
    for (const char* command : {"report", "trips", "export"}) {
      SCOPED_TRACE(std::string(command) + ": " + said);
      std::vector<std::string> args = {command, "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses"};
      if (std::string(command) == "export") args.insert(args.end(), {"--gpx", "day.gpx"});
      args.push_back("logs/20261214_081000.gog");
      const ProgramResult r = Quorvan(args);
      EXPECT_EQ(r.status, 1) << ::testing::PrintToString(r);
      EXPECT_EQ(r.err, "quorvan " + std::string(command) + ": " + said + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(fs::exists(dir_.File("day.gpx")));
    }
  }
}

TEST_F(SampleDataTest, TheSampleReportTablesAreExactlyAsExpected) {
  const ProgramResult r = Quorvan(ReportArgs({"--csv", "tables"}));
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, HasSubstr("quorvan report: wrote 8 tables into tables\n"));
  for (const char* name : {"drive", "parking", "acceleration", "braking", "overspeed", "fuel", "speed", "summary"}) {
    const std::string bytes = ReadWholeFile(dir_.Path() + "/tables/" + name + ".csv");
    ASSERT_THAT(bytes, StartsWith("\xFF\xFE")) << name;
    EXPECT_EQ(Utf16LeToUtf8(bytes.substr(2)), ReadWholeFile((kGolden / (std::string(name) + ".txt")).string())) << name;
  }
  const ProgramResult summary = Quorvan(ReportArgs({}));
  EXPECT_EQ(summary.out, ReadWholeFile((kGolden / "summary_stdout.txt").string()));
}

TEST_F(SampleDataTest, AnEndGivenToTheMinuteTakesInThatWholeMinute) {
  const ProgramResult r = Quorvan({"report", "--from", "2026-12-14T08:00", "--to", "2026-12-14T08:30", "--no-addresses",
                                   "logs/20261214_081000.gog"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_THAT(r.out, HasSubstr("8:30:59"));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("8:31")));
}

// No lookup will come after a command-line run: the window's "Looking up
// address..." would be a lie in a written table.
TEST_F(SampleDataTest, WithoutAddressesThePlacesStayEmpty) {
  const ProgramResult r = Quorvan(ReportArgs({"--no-addresses", "--csv", "tables"}));
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Get Address")));
  const struct {
    const char* table;
    size_t placeColumn;
  } tables[] = {{"drive", 2}, {"parking", 3}, {"acceleration", 2}, {"braking", 2}, {"overspeed", 2}};
  for (const auto& t : tables) {
    const std::string text = Utf16LeToUtf8(ReadWholeFile(dir_.Path() + "/tables/" + t.table + ".csv").substr(2));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("Looking up address..."))) << t.table;
    EXPECT_THAT(text, ::testing::Not(HasSubstr("付近"))) << t.table;
    // Every row with a date has an empty place.
    std::istringstream lines(text);
    std::string line;
    int dated = 0;
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      if (cells.empty() || cells[0].find("/26") == std::string::npos) continue;
      ++dated;
      ASSERT_GT(cells.size(), t.placeColumn) << t.table << ": " << line;
      EXPECT_EQ(cells[t.placeColumn], "") << t.table << ": " << line;
    }
    EXPECT_GT(dated, 0) << t.table;
  }
}

TEST_F(SampleDataTest, AWorkbookReportAdvancesTheCounterOnlyWhenWritten) {
  auto config = [&] { return ReadWholeFile(dir_.Path() + "/Config.ini"); };
  const std::vector<std::string> day = {"report", "--from", "2026-12-14", "--to", "2026-12-14"};
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = day;
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("logs/20261214_081000.gog");
    return Quorvan(args);
  };
  const std::string before = config();
  const ProgramResult empty = run({"--xlsm", "r.xlsm", "--form", "start=08:00", "--form", "end=08:00"});
  EXPECT_EQ(empty.status, 2) << ::testing::PrintToString(empty);
  const ProgramResult badKey = run({"--xlsm", "r.xlsm", "--form", "colour=red"});
  EXPECT_EQ(badKey.status, 2);
  EXPECT_EQ(config(), before);
  EXPECT_FALSE(fs::exists(dir_.Path() + "/r.xlsm"));

  const ProgramResult written =
      run({"--xlsm", "r.xlsm", "--form", "start=08:00", "--form", "end=09:30", "--form", "branch=Ginza"});
  ASSERT_EQ(written.status, 0) << ::testing::PrintToString(written);
  EXPECT_TRUE(fs::exists(dir_.Path() + "/r.xlsm"));
  EXPECT_THAT(config(), HasSubstr("LastReportNum=1"));
  EXPECT_THAT(config(), HasSubstr("BranchName=Ginza"));
  const ProgramResult second = run({"--xlsm", "r2.xlsm"});
  ASSERT_EQ(second.status, 0) << ::testing::PrintToString(second);
  EXPECT_THAT(second.err, HasSubstr("002)"));
  EXPECT_THAT(config(), HasSubstr("LastReportNum=2"));
  EXPECT_THAT(config(), HasSubstr("BranchName=Ginza"));  // the stored branch is the default next time
}

std::vector<std::string> OneDayReport(std::vector<std::string> extra) {
  std::vector<std::string> args = {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("logs/20261214_081000.gog");
  return args;
}

// The counter is read, used and stored under Config.ini's lock: reports made
// at the same time each get a number of their own, and none is lost.
TEST_F(SampleDataTest, ReportsMadeAtTheSameTimeGetNumbersOfTheirOwn) {
  constexpr int kReports = 6;
  std::vector<ProgramResult> results(kReports);
  std::vector<std::thread> runs;
  for (int i = 0; i < kReports; ++i)
    runs.emplace_back([&, i] { results[i] = Quorvan(OneDayReport({"--xlsm", "r" + std::to_string(i) + ".xlsm"})); });
  for (std::thread& run : runs) run.join();
  std::set<std::string> numbers;
  const std::regex wrote(R"(wrote r\d\.xlsm \((W\d{8}\d{3})\))");
  for (const ProgramResult& r : results) {
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, wrote)) << r.err;
    numbers.insert(m[1]);
  }
  EXPECT_EQ(numbers.size(), size_t(kReports));
  EXPECT_EQ(numbers.rbegin()->substr(9), "006");
  EXPECT_THAT(ReadWholeFile(dir_.File("Config.ini")), HasSubstr("LastReportNum=6\n"));
}

// A report written over a file the analysis reads would leave the next run
// without it: such a target is refused before anything is written.
TEST_F(SampleDataTest, AReportIsNeverWrittenOverAFileTheAnalysisReads) {
  fs::create_symlink(dir_.File("Config.ini"), dir_.File("settings.xlsm"));
  const std::string config = ReadWholeFile(dir_.File("Config.ini"));
  for (const char* target : {"Config.ini", "settings.xlsm", "template/report_template.xlsm", "logs/20261214_081000.gog",
                             "fuel.db", "Jp_addr_2011.gis", "skin/English.ini", "device/Default.cfg"}) {
    const std::string before = ReadWholeFile(dir_.File(target));
    const ProgramResult r = Quorvan(OneDayReport({"--xlsm", target}));
    EXPECT_EQ(r.status, 2) << target << "\n" << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr("which the analysis reads")) << target;
    EXPECT_EQ(ReadWholeFile(dir_.File(target)), before) << target;
  }
  EXPECT_EQ(ReadWholeFile(dir_.File("Config.ini")), config);
}

// A line break would split Config.ini's line: the value is refused before
// the report is written or the counter raised.
TEST_F(SampleDataTest, AFormValueOnTwoLinesIsRefusedBeforeAnythingIsWritten) {
  const std::string config = ReadWholeFile(dir_.File("Config.ini"));
  for (const char* value : {"company=Quorvan\nLogistics", "branch=Ginza\r\n[Config]", "driver-last=a\nb"}) {
    const ProgramResult r = Quorvan(OneDayReport({"--xlsm", "r.xlsm", "--form", value}));
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr("please enter the text on one line")) << value;
    EXPECT_FALSE(fs::exists(dir_.File("r.xlsm")));
    EXPECT_EQ(ReadWholeFile(dir_.File("Config.ini")), config);
  }
}

// Names that lead to no regular file come back at once with the reason: a
// FIFO would wait for a writer forever, /dev/zero never end.
TEST_F(SampleDataTest, SpecialFilesNamedAsInputsAreRefusedAtOnce) {
  StuckReaderGuard log(dir_.File("fifo.gog"));
  const ProgramResult track = Quorvan({"track", "fifo.gog", "logs/20261214_081000.gog"});
  EXPECT_EQ(track.status, 0) << ::testing::PrintToString(track);
  EXPECT_THAT(track.err, HasSubstr("cannot read 'fifo.gog': it is not a regular file"));

  // Each setting names a FIFO in turn, the skin /dev/zero.
  StuckReaderGuard device(dir_.File("device/fifo.cfg")), database(dir_.File("fifo.db"));
  ASSERT_EQ(symlink("/dev/zero", dir_.File("skin/zero.ini").c_str()), 0);
  const std::string config = ReadWholeFile(dir_.File("Config.ini"));
  struct Case {
    const char* from;
    const char* to;
    int status;  // a run without its skin cannot make its tables
    const char* message;
  };
  for (const Case& c :
       {Case{"DefCfgPath=/device/Default.cfg", "DefCfgPath=/device/fifo.cfg", 0,
             "device/fifo.cfg: it is not a regular file"},
        Case{"SkinPath=/skin/English.ini", "SkinPath=/skin/zero.ini", 1, "skin/zero.ini (key SkinPath)"},
        Case{"Database=/fuel.db", "Database=/fifo.db", 0, "fifo.db: it is not a regular file"}}) {
    std::string changed = config;
    changed.replace(changed.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream(dir_.File("Config.ini"), std::ios::binary) << changed;
    const ProgramResult r = Quorvan({"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses",
                                     "logs/20261214_081000.gog", "fifo.gog"});
    EXPECT_EQ(r.status, c.status) << c.to << "\n" << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.to;
  }
  for (const StuckReaderGuard* fifo : {&log, &device, &database}) EXPECT_FALSE(fifo->Rescued()) << fifo->Path();
}

// Links planted where the tables go are replaced by the tables; what they
// point to is never written.
TEST_F(SampleDataTest, TablesReplaceLinksPlantedInTheirDirectory) {
  fs::create_directory(dir_.File("tables"));
  std::ofstream(dir_.File("victim")) << "precious";
  fs::create_symlink(dir_.File("victim"), dir_.File("tables/drive.csv"));
  fs::create_symlink(dir_.File("nowhere"), dir_.File("tables/summary.csv"));
  const ProgramResult r = Quorvan({"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "--csv",
                                   "tables", "logs/20261214_081000.gog"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_EQ(ReadWholeFile(dir_.File("victim")), "precious");
  EXPECT_FALSE(fs::exists(dir_.File("nowhere")));
  for (const char* name : {"drive.csv", "summary.csv"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_.File(std::string("tables/") + name)))) << name;
  }
}

// A report only reads the fuel database: a missing one is named, not made.
TEST_F(SampleDataTest, AReportCreatesNoFuelDatabase) {
  fs::remove(dir_.File("fuel.db"));
  const ProgramResult r =
      Quorvan({"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "logs/20261214_081000.gog"});
  EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, HasSubstr("fuel.db: it does not exist"));
  EXPECT_FALSE(fs::exists(dir_.File("fuel.db")));
}

}  // namespace
