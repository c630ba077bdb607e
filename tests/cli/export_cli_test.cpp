// quorvan export, quorvan trips and report --format, run as the real program
// on the shipped sample logs: the map exports hold exactly the day's events
// with UTC times and addresses, the GPX validates against the published
// schema, and the CSV and JSON tables read back (with Python's csv and json
// modules) equal the tables the program shows; a directory of 40 logs is read
// only where the range needs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "geocode/utf16_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kData = fs::path(QUORVAN_SOURCE_DIR) / "data";
const fs::path kTestData = fs::path(QUORVAN_TEST_DATA);
const fs::path kScripts = fs::path(QUORVAN_SOURCE_DIR) / "tests" / "cli";
const std::vector<std::string> kEnv = {"LC_ALL=C", "TZ=Asia/Tokyo"};

// Standard output of a shell command, and whether it exited 0.
std::string Output(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  if (ok) *ok = status == 0;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& line, const std::regex& separator) {
  return {std::sregex_token_iterator(line.begin(), line.end(), separator, -1), std::sregex_token_iterator()};
}

std::string Script(const std::string& name, const std::string& file) {
  bool ok = false;
  const std::string out = Output("python3 " + (kScripts / name).string() + " '" + file + "'", &ok);
  EXPECT_TRUE(ok) << name << " " << file << "\n" << out;
  return out;
}

class ExportCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.IsCreated());
    fs::copy(kData, dir_.Path(), fs::copy_options::recursive);
  }
  RunResult Quorvan(std::vector<std::string> args) { return RunQuorvan(dir_.Path(), std::move(args), kEnv); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  ScratchDirectory dir_;
};

// The events of 2026-12-14 as the report tables list them, in UTC.
const std::vector<std::string> kDayEvents = {
    "drive-start\t2026-12-13T23:10:00Z\t東京都渋谷区渋谷2丁目付近\tDrive start",
    "fill-up\t2026-12-13T23:10:00Z\t東京都渋谷区渋谷2丁目付近\tFill-up, 40.00 L",
    "over-speed-start\t2026-12-13T23:17:29Z\t東京都千代田区永田町1丁目付近\tOver-speed start, top speed 87.81 Km/h, "
    "0:00:43",
    "over-speed-end\t2026-12-13T23:18:12Z\t東京都千代田区千代田3丁目付近\tOver-speed end, top speed 87.81 Km/h, "
    "0:00:43",
    "sudden-braking\t2026-12-13T23:23:11Z\t東京都港区東新橋1丁目付近\tSudden braking, 19.76 Km/h per s",
    "drive-end\t2026-12-13T23:50:00Z\t東京都千代田区北の丸公園付近\tDrive end",
    "drive-start\t2026-12-14T03:20:00Z\t東京都新宿区新宿3丁目付近\tDrive start",
    "stop\t2026-12-14T03:35:45Z\t東京都中央区八重洲2丁目付近\tStop, 0:05:02",
    "drive-end\t2026-12-14T03:50:00Z\t東京都千代田区九段南1丁目付近\tDrive end",
    "drive-start\t2026-12-14T09:05:00Z\t東京都渋谷区渋谷2丁目付近\tDrive start",
    "sudden-acceleration\t2026-12-14T09:16:48Z\t東京都港区西新橋3丁目付近\tSudden acceleration, 12.00 Km/h per s",
    "sudden-braking\t2026-12-14T09:24:58Z\t東京都港区西麻布4丁目付近\tSudden braking, 22.43 Km/h per s",
    "drive-end\t2026-12-14T09:45:00Z\t東京都港区芝公園4丁目付近\tDrive end",
};

TEST_F(ExportCliTest, EachMapExportHoldsExactlyTheDaysEventsInUtcWithTheirAddresses) {
  const RunResult r = Quorvan({"export", "--gpx", "day.gpx", "--kml", "day.kml", "--geojson", "day.geojson", "--from",
                               "2026-12-14", "--to", "2026-12-14", "logs"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  bool valid = false;
  const std::string lint = Output(
      "xmllint --noout --schema '" + (kTestData / "gpx-1.1.xsd").string() + "' '" + File("day.gpx") + "' 2>&1", &valid);
  EXPECT_TRUE(valid) << lint;
  for (const char* name : {"day.gpx", "day.kml", "day.geojson"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines = Lines(Script("read_map_exports.py", File(name)));
    ASSERT_FALSE(lines.empty());
    // Three drives, one segment each; a sample a second (2401, 1801, 2401
    // pulse seconds) less the few without a fix.
    const std::vector<std::string> track = Split(lines.back(), std::regex("\t"));
    ASSERT_EQ(track.size(), 4u);
    EXPECT_EQ(track[1], "3");
    EXPECT_GT(std::stoi(track[3]), 6550);
    EXPECT_LE(std::stoi(track[3]), 6603);
    lines.pop_back();
    EXPECT_EQ(lines, kDayEvents);
  }
}

TEST_F(ExportCliTest, ExportArgumentsAreChecked) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* inErr;
  };
  const Case cases[] = {
      {{"export", "logs"}, 2, "give at least one of --gpx, --kml, --geojson"},
      {{"export", "--gpx", "x.gpx", "--from", "2026-12-14", "logs"}, 2, "--from and --to go together"},
      {{"export", "--gpx"}, 2, "--gpx needs a file"},
      {{"export", "--gpx", "x.gpx", "empty-dir"}, 1, "holds no log"},
      {{"trips", "--out", "t.csv", "--from", "2026-12-14", "--to", "2026-12-14", "logs"},
       2,
       "--out goes with --format"},
      {{"report", "--format", "xml", "--out", "d", "--from", "2026-12-14", "--to", "2026-12-14", "logs"},
       2,
       "--format takes csv or json"},
      {{"report", "--format", "csv", "--from", "2026-12-14", "--to", "2026-12-14", "logs"},
       2,
       "--format and --out go together"},
  };
  fs::create_directory(File("empty-dir"));
  for (const Case& c : cases) {
    const RunResult r = Quorvan(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.inErr));
  }
}

TEST_F(ExportCliTest, WithoutARangeTheExportCoversEveryLog) {
  const RunResult r = Quorvan({"export", "--geojson", "all.geojson", "--no-addresses", "logs"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  const std::vector<std::string> lines = Lines(Script("read_map_exports.py", File("all.geojson")));
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), ::testing::StartsWith("segments\t9\t"));
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("drive-start", 0) == 0; }),
      9);
}

// The sample's tables as the text export writes them (tests/data/golden), in
// the ISO forms of the CSV and JSON files: dates and times of the C locale
// rewritten, durations in seconds, "-" as no value.
std::string IsoCell(const std::string& cell, const std::string& kind) {
  std::smatch m;
  static const std::regex date(R"((\d+)/(\d+)/(\d\d))"), time(R"((\d+):(\d\d):(\d\d)\D+(AM|PM))"),
      duration(R"((\d+)\D+(\d+)\D+(\d+)\D*)");
  char text[32];
  if (kind == "date" && std::regex_match(cell, m, date)) {
    std::snprintf(text, sizeof text, "20%s-%02d-%02d", m[3].str().c_str(), std::stoi(m[1]), std::stoi(m[2]));
    return text;
  }
  if (kind == "time" && std::regex_match(cell, m, time)) {
    const int hour = std::stoi(m[1]) % 12 + (m[4] == "PM" ? 12 : 0);
    std::snprintf(text, sizeof text, "%02d:%s:%s", hour, m[2].str().c_str(), m[3].str().c_str());
    return text;
  }
  if (kind == "integer" && std::regex_match(cell, m, duration))
    return std::to_string(std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]));
  if (kind == "number" && cell == "-") return "";
  return cell;
}

std::vector<std::vector<std::string>> GoldenRows(const std::string& name, const std::vector<std::string>& kinds,
                                                 int headerRows) {
  const std::string bytes = ReadWholeFile((kTestData / "golden" / (name + ".txt")).string());
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(bytes);
  for (size_t i = 3 + static_cast<size_t>(headerRows); i < lines.size(); ++i) {
    std::vector<std::string> cells = Split(lines[i], std::regex("\t"));
    cells.resize(kinds.size());
    for (size_t c = 0; c < cells.size(); ++c) cells[c] = IsoCell(cells[c], kinds[c]);
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(ExportCliTest, CsvAndJsonTablesReadBackEqualTheTablesShown) {
  for (const char* format : {"csv", "json"}) {
    const RunResult r = Quorvan({"report", "--from", "2026-12-14", "--to", "2026-12-16", "--format", format, "--out",
                                 std::string("tables-") + format, "logs"});
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  }
  const std::pair<const char*, int> tables[] = {{"drive", 2},     {"parking", 1}, {"acceleration", 1}, {"braking", 1},
                                                {"overspeed", 2}, {"fuel", 1},    {"speed", 1},        {"summary", 1}};
  for (const auto& [name, headerRows] : tables) {
    SCOPED_TRACE(name);
    const std::vector<std::string> csv =
        Lines(Script("read_tables.py", File(std::string("tables-csv/") + name + ".csv")));
    std::vector<std::string> json = Lines(Script("read_tables.py", File(std::string("tables-json/") + name + ".json")));
    ASSERT_GE(json.size(), 3u);
    EXPECT_EQ(json[0], "context\t0000\t2026-12-14T00:00:00\t2026-12-16T23:59:59");
    const std::vector<std::string> kinds = Split(json[1].substr(6), std::regex("\t"));
    json.erase(json.begin() + 1);
    EXPECT_EQ(csv, json);
    // Every header names its unit when the column holds a quantity.
    const std::vector<std::string> headers = Split(json[1], std::regex("\t"));
    for (size_t c = 0; c < kinds.size(); ++c) {
      if (kinds[c] == "number" || kinds[c] == "integer") {
        EXPECT_THAT(headers[c], HasSubstr("(")) << headers[c];
      }
    }
    std::vector<std::vector<std::string>> shown;
    for (size_t i = 2; i < json.size(); ++i) {
      std::vector<std::string> cells = Split(json[i], std::regex("\t"));
      cells.resize(kinds.size());
      shown.push_back(cells);
    }
    EXPECT_EQ(shown, GoldenRows(name, kinds, headerRows));
  }
}

TEST_F(ExportCliTest, TripsReadTheSameInTheTerminalCsvAndJson) {
  const std::vector<std::string> range = {"--from", "2026-12-14", "--to", "2026-12-16", "logs"};
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"trips"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), range.begin(), range.end());
    const RunResult r = Quorvan(args);
    EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r);
    return r.out;
  };
  const std::vector<std::string> terminal = Lines(run({}));
  run({"--format", "csv", "--out", "trips.csv"});
  run({"--format", "json", "--out", "trips.json"});
  EXPECT_EQ(run({"--format", "csv"}), ReadWholeFile(File("trips.csv")));
  std::vector<std::string> csv = Lines(Script("read_tables.py", File("trips.csv")));
  std::vector<std::string> json = Lines(Script("read_tables.py", File("trips.json")));
  ASSERT_GE(json.size(), 2u);
  json.erase(json.begin() + 1);  // the kinds
  EXPECT_EQ(csv, json);
  ASSERT_EQ(terminal.size(), 1 + 9u);  // the header and the sample's nine drives
  ASSERT_EQ(csv.size(), 1 + terminal.size());
  for (size_t i = 0; i < terminal.size(); ++i) {
    std::vector<std::string> cells = Split(csv[i + 1], std::regex("\t"));
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    EXPECT_EQ(Split(terminal[i], std::regex("  +")), cells) << terminal[i];
  }
  // The first drive as the drive and summary tables show it.
  EXPECT_THAT(terminal[1], ::testing::StartsWith("2026-12-14  08:10:00    東京都渋谷区渋谷2丁目付近"));
  EXPECT_THAT(terminal[1], HasSubstr("  2400  "));
  EXPECT_THAT(terminal[1], HasSubstr("  25.30  "));
  EXPECT_THAT(terminal[1], HasSubstr("  37.95  "));
}

// An output over a file the analysis reads would leave the next run without
// it: refused before the run, whether the range needs the log or not, and
// through a link too.
TEST_F(ExportCliTest, NoOutputIsWrittenOverAFileTheAnalysisReads) {
  const std::vector<std::string> day = {"--no-addresses", "--from", "2026-12-14", "--to", "2026-12-14", "logs"};
  fs::create_directory(File("tables"));
  fs::create_symlink(File("logs/20261216_175500.gog"), File("tables/fuel.json"));
  struct Case {
    std::vector<std::string> args;
    const char* target;
    const char* inErr;
  };
  const Case cases[] = {
      {{"export", "--gpx", "logs/20261216_080500.gog"},
       "logs/20261216_080500.gog",
       "it is the GPS log logs/20261216_080500.gog"},
      {{"trips", "--format", "csv", "--out", "Config.ini"}, "Config.ini", "it is Config.ini"},
      {{"report", "--format", "json", "--out", "tables"},
       "logs/20261216_175500.gog",
       "it is the GPS log logs/20261216_175500.gog"},
      {{"report", "--xlsm", "logs/20261215_122500.gog"},
       "logs/20261215_122500.gog",
       "it is the GPS log logs/20261215_122500.gog"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), day.begin(), day.end());
    const std::string before = ReadWholeFile(File(c.target));
    const RunResult r = Quorvan(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.inErr));
    EXPECT_THAT(r.err, HasSubstr("which the analysis reads"));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Loading"))) << "refused before the run";
    EXPECT_EQ(ReadWholeFile(File(c.target)), before) << c.target;
  }
}

// A directory stands for every file in it, each read as a log: a log that
// opens with a line too long to keep counts, a file that is no log is passed
// over, one that cannot be read is named. Once the log index knows the
// logs, a day of a directory of forty reads only the logs the day needs,
// with the same trips.
TEST_F(ExportCliTest, ADirectoryOfFortyLogsIsReadOnlyWhereTheDayNeedsIt) {
  bool ok = false;
  Output(std::string(QUORVAN_BIN_DIR) + "/quorvan_make_logs --days 14 --out '" + File("made") + "'", &ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(File("made"))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 40u);
  fs::create_directory(File("year"));
  for (size_t i = 0; i < 40; ++i) fs::copy(File("made/" + names[i]), File("year/" + names[i]));
  const std::string day = names[20].substr(0, 8);  // a day in the middle
  // Logs are known by their content, whatever their names and first bytes.
  fs::rename(File("year/" + names[20]), File("year/camera.bin"));
  std::string junk(5000, static_cast<char>('x' ^ 0x5A));
  junk += std::string{static_cast<char>('\r' ^ 0x5A), static_cast<char>('\n' ^ 0x5A)};
  std::ofstream(File("year/" + names[21]), std::ios::binary) << junk << ReadWholeFile(File("made/" + names[21]));
  std::ofstream(File("year/notes.gog")) << "not a log\n";
  std::ofstream(File("year/locked.gog")) << "x";
  fs::permissions(File("year/locked.gog"), fs::perms::none);
  const size_t logsThatDay =
      std::count_if(names.begin(), names.begin() + 40, [&](const std::string& n) { return n.rfind(day, 0) == 0; });
  ASSERT_GE(logsThatDay, 3u);
  ASSERT_EQ(names[19].substr(0, 8), day) << "the days around the renamed logs";
  ASSERT_EQ(names[22].substr(0, 8), day);
  const std::string date = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
  const std::vector<std::string> env = {"LC_ALL=C", "TZ=Asia/Tokyo", "XDG_CACHE_HOME=" + File("cache")};
  auto trips = [&](std::vector<std::string> logs) {
    std::vector<std::string> args = {"trips", "--no-addresses", "--from", date, "--to", date};
    args.insert(args.end(), logs.begin(), logs.end());
    return RunQuorvan(dir_.Path(), args, env);
  };
  const bool asRoot = geteuid() == 0;  // then nothing is locked
  const RunResult first = trips({"year"});
  ASSERT_EQ(first.status, 0) << ::testing::PrintToString(first);
  EXPECT_THAT(first.err, ::testing::Not(HasSubstr("logs read for the range"))) << "nothing known yet: all are read";
  EXPECT_THAT(first.err, ::testing::Not(HasSubstr("notes.gog"))) << "a file that is no log is passed over";
  if (!asRoot) {
    EXPECT_THAT(first.err, HasSubstr("cannot read '" + File("year/locked.gog") + "': Permission denied"));
  }
  const std::vector<std::string> drives = Lines(first.out);
  ASSERT_EQ(drives.size(), 1 + logsThatDay) << first.out;  // one drive per log
  for (size_t i = 1; i < drives.size(); ++i) EXPECT_THAT(drives[i], ::testing::StartsWith(date));

  // The same files named give the same; the second run reads the day's logs,
  // the nearest on either side and the first and last of all.
  std::vector<std::string> named;
  for (const auto& e : fs::directory_iterator(File("year"))) named.push_back(e.path().string());
  const RunResult second = trips(named);
  EXPECT_EQ(second.out, first.out);
  // A file that cannot be read is read again every time.
  const std::string read = std::to_string(logsThatDay + (asRoot ? 4 : 5)) + " of 42 logs read";
  EXPECT_THAT(second.err,
              HasSubstr(read + " for the range: " + std::to_string(36 - logsThatDay) + " cannot change what it shows"));
  EXPECT_THAT(second.err, HasSubstr(asRoot ? "; 2 hold no GPS sample" : "; 1 holds no GPS sample"));
  EXPECT_THAT(second.err, HasSubstr("notes.gog: no GPS line found")) << "a log named is told of";
  const RunResult third = trips({"year"});
  EXPECT_EQ(third.out, first.out);
  const std::string readOfDirectory =
      std::to_string(logsThatDay + (asRoot ? 4 : 5)) + " of " + (asRoot ? "40" : "41") + " logs read";
  EXPECT_THAT(third.err, HasSubstr(readOfDirectory));
  EXPECT_THAT(third.err, HasSubstr(asRoot ? "; 2 other files in the directories are no logs"
                                          : "; 1 other file in the directories is no log"));
  EXPECT_THAT(third.err, ::testing::Not(HasSubstr("notes.gog")));

  // A log that changed is read again.
  std::ofstream(File("year/" + names[5]), std::ios::app) << "x";
  EXPECT_THAT(trips({"year"}).err, HasSubstr(std::to_string(logsThatDay + (asRoot ? 5 : 6)) + " of " +
                                             (asRoot ? "40" : "41") + " logs read"));
  EXPECT_THAT(trips({"year"}).err, HasSubstr(readOfDirectory)) << "and known again";

  // Without a cache folder to keep it in, the run reads every log and says so.
  const RunResult uncached = RunQuorvan(dir_.Path(), {"trips", "--no-addresses", "--from", date, "--to", date, "year"},
                                        {"LC_ALL=C", "TZ=Asia/Tokyo", "XDG_CACHE_HOME=" + File("year/notes.gog")});
  EXPECT_EQ(uncached.status, 0);
  EXPECT_EQ(uncached.out, first.out);
  EXPECT_THAT(uncached.err, HasSubstr("cannot keep the log index in " + File("year/notes.gog") + "/quorvan: "));
}

}  // namespace
