// quorvan export, quorvan trips and report --format, run as the real program
// on the shipped sample logs: the map exports hold exactly the day's events
// with UTC times and addresses, the GPX validates against the published
// schema, the arguments are checked, and a directory of 40 logs is read only
// where the range needs it (the tables' formats: table_formats_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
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
#include "tests/support/text_lines.h"

using namespace quorvan;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Both directories come from macros the build must define. kData is the shipped sample, which each
// test copies before it runs anything. kTestData holds the GPX schema and the golden tables and is
// only read here.
const fs::path kData = fs::path(QUORVAN_SOURCE_DIR) / "data";
const fs::path kTestData = fs::path(QUORVAN_TEST_DATA);
const fs::path kScripts = fs::path(QUORVAN_SOURCE_DIR) / "tests" / "cli";
// Tokyo is nine hours ahead of UTC with no daylight saving, so a time written in the wrong zone
// shows up at once: a drive at 08:10 on the 14th must be exported as 23:10Z on the 13th. The C
// locale fixes the date and time forms that IsoCell has to rewrite.
const std::vector<std::string> kEnv = {"LC_ALL=C", "TZ=Asia/Tokyo"};

// Standard output of a shell command, whether it exited 0, and its exit code.
std::string Output(const std::string& command, bool* ok = nullptr, int* exitCode = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  if (ok) *ok = status == 0;
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// The index -1 selects the text between the matches. An empty field in the middle is kept but one
// after the last separator is dropped: "a\t\tb\t" gives "a", "" and "b". Callers that need a fixed
// number of columns therefore resize the result.
std::vector<std::string> Split(const std::string& line, const std::regex& separator) {
  return {std::sregex_token_iterator(line.begin(), line.end(), separator, -1), std::sregex_token_iterator()};
}

std::string Script(const std::string& name, const std::string& file, const std::string& mode = {}) {
  bool ok = false;
  const std::string out = Output("python3 " + (kScripts / name).string() + " '" + file + "' " + mode, &ok);
  EXPECT_TRUE(ok) << name << " " << file << "\n" << out;
  return out;
}

// The tab-separated lines with the given columns emptied.
std::vector<std::string> WithoutColumns(const std::vector<std::string>& lines, std::initializer_list<size_t> columns) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> cells = Split(line, std::regex("\t"));
    for (size_t c : columns)
      if (c < cells.size()) cells[c].clear();
    std::string joined;
    for (size_t c = 0; c < cells.size(); ++c) joined += (c ? "\t" : "") + cells[c];
    out.push_back(joined);
  }
  return out;
}

class ExportCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.IsCreated());
    fs::copy(kData, dir_.Path(), fs::copy_options::recursive);
  }
  ProgramResult Quorvan(std::vector<std::string> args) { return RunQuorvan(dir_.Path(), std::move(args), kEnv); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  ScratchDirectory dir_;
};

// The events of 2026-12-14 as the report tables list them, in UTC.
const std::vector<std::string> kDayEvents = {
    "drive-start\t2026-12-13T23:10:00Z\t東京都渋谷区渋谷2丁目付近\tDrive start",
    "fill-up\t2026-12-13T23:00:00Z\t東京都渋谷区渋谷2丁目付近\tFill-up, 40.00 L",  // recorded at 08:00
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
  const ProgramResult r = Quorvan({"export", "--gpx", "day.gpx", "--kml", "day.kml", "--geojson", "day.geojson",
                                   "--from", "2026-12-14", "--to", "2026-12-14", "logs"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  bool valid = false;
  const std::string lint = Output(
      "xmllint --noout --schema '" + (kTestData / "gpx-1.1.xsd").string() + "' '" + File("day.gpx") + "' 2>&1", &valid);
  EXPECT_TRUE(valid) << lint;
  std::string pointCount;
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
    pointCount = track[3];
    lines.pop_back();
    EXPECT_EQ(lines, kDayEvents);
  }
  // Every point with its time in all three, with its speed and course in
  // GPX and KML.
  const std::vector<std::string> points = Lines(Script("read_map_exports.py", File("day.gpx"), "points"));
  EXPECT_EQ(std::to_string(points.size() - 3), pointCount) << "the points of three segments";
  EXPECT_EQ(Lines(Script("read_map_exports.py", File("day.kml"), "points")), points);
  EXPECT_EQ(Lines(Script("read_map_exports.py", File("day.geojson"), "points")), WithoutColumns(points, {3, 4}));
}

// A sample log with one sentence replaced (its checksum made anew): the
// log's bytes unmasked, edited and masked again.
void ReplaceSentence(const std::string& path, const std::string& from, std::string to) {
  std::string bytes = ReadWholeFile(path);
  for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  unsigned sum = 0;
  for (size_t i = 1; i < to.size() && to[i] != '*'; ++i) sum ^= static_cast<unsigned char>(to[i]);
  char checksum[4];
  std::snprintf(checksum, sizeof checksum, "%02X", sum);
  to.replace(to.find('*') + 1, 2, checksum);
  bytes.replace(at, from.size(), to);
  for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
  std::ofstream(path, std::ios::binary) << bytes;
}

// The braking of 08:23:11 on a sentence without a fix, and the second
// before it with a latitude beyond the pole: the braking keeps its time but
// has no place, GPX leaves it out and says so, and no file holds the
// latitude.
TEST_F(ExportCliTest, AnEventWithoutAFixKeepsItsTimeAndADamagedPositionIsNoPoint) {
  const std::string log = File("logs/20261214_081000.gog");
  ReplaceSentence(log, "$GPRMC,232311.00,A,3539.9042,N,13945.7051,E,28.85,289.5,131226,,,A*50",
                  "$GPRMC,232311.00,V,3539.9042,N,13945.7051,E,28.85,289.5,131226,,,N*00");
  ReplaceSentence(log, "$GPRMC,232310.00,A,3539.9016,N,13945.7177,E,39.53,289.0,131226,,,A*5B",
                  "$GPRMC,232310.00,A,9959.9016,N,13945.7177,E,39.53,289.0,131226,,,A*00");
  const ProgramResult r = Quorvan({"export", "--gpx", "d.gpx", "--kml", "d.kml", "--geojson", "d.geojson", "--from",
                                   "2026-12-14", "--to", "2026-12-14", "--no-addresses", "logs"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, HasSubstr("1 of 13 events have no position and are not in d.gpx"));
  EXPECT_EQ(Count(r.err, "have no position"), 1) << "said once, for the one format that leaves them out";
  for (const char* name : {"d.kml", "d.geojson"}) {
    const std::vector<std::string> events = Lines(Script("read_map_exports.py", File(name)));
    EXPECT_THAT(events, ::testing::Contains("sudden-braking\t2026-12-13T23:23:11Z\t\tSudden braking, 19.76 Km/h per s"))
        << name;
  }
  EXPECT_THAT(ReadWholeFile(File("d.geojson")),
              HasSubstr(R"("geometry":null,"properties":{"kind":"sudden-braking","title":"Sudden braking",)"
                        R"("time":"2026-12-13T23:23:11Z")"));
  for (const char* name : {"d.gpx", "d.kml", "d.geojson"}) {
    const std::string text = ReadWholeFile(File(name));
    EXPECT_THAT(text, Not(HasSubstr("99.998"))) << name;
    EXPECT_THAT(text, HasSubstr("35.665")) << name << " holds the positions around it";
  }
}

// What map tools read of the exports: every point with its own time (no
// tool interpolates one), its speed and course where the tool reads them.
// Each tool that is not installed is left out, and said so.
TEST_F(ExportCliTest, MapToolsReadEveryPointWithItsTimeAndSpeed) {
  const ProgramResult r = Quorvan({"export", "--gpx", "day.gpx", "--kml", "day.kml", "--no-addresses", "--from",
                                   "2026-12-14", "--to", "2026-12-14", "logs"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  const std::vector<std::string> points = Lines(Script("read_map_exports.py", File("day.gpx"), "points"));
  ASSERT_GT(points.size(), 6500u);
  std::vector<std::string> flat;  // without the segments
  std::copy_if(points.begin(), points.end(), std::back_inserter(flat),
               [](const std::string& l) { return l != "segment"; });
  const struct {
    const char* tool;
    const char* file;
    std::vector<std::string> expected;
  } cases[] = {
      {"gpxpy", "day.gpx", points},
      {"ogr", "day.gpx", points},
      {"gpsbabel", "day.gpx", WithoutColumns(flat, {3, 4})},
      {"gpsbabel", "day.kml", WithoutColumns(flat, {3, 4})},
  };
  std::string missing;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.file);
    int status = 0;
    const std::string out = Output("/usr/bin/python3 " + (kScripts / "read_with_map_tools.py").string() + " " + c.tool +
                                       " '" + File(c.file) + "' 2>&1",
                                   nullptr, &status);
    if (status == 3) {
      missing += std::string(" ") + c.tool;
      continue;
    }
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(Lines(out), c.expected);
  }
  if (!missing.empty()) std::printf("map tools not installed, left out:%s\n", missing.c_str());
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
       "--format takes csv, json or xlsx"},
      {{"report", "--format", "csv", "--from", "2026-12-14", "--to", "2026-12-14", "logs"},
       2,
       "--format and --out go together"},
  };
  fs::create_directory(File("empty-dir"));
  for (const Case& c : cases) {
    const ProgramResult r = Quorvan(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.inErr));
  }
}

TEST_F(ExportCliTest, WithoutARangeTheExportCoversEveryLog) {
  const ProgramResult r = Quorvan({"export", "--geojson", "all.geojson", "--no-addresses", "logs"});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  const std::vector<std::string> lines = Lines(Script("read_map_exports.py", File("all.geojson")));
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), ::testing::StartsWith("segments\t9\t"));
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("drive-start", 0) == 0; }),
      9);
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
    const ProgramResult r = Quorvan(args);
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
  const ProgramResult first = trips({"year"});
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
  const ProgramResult second = trips(named);
  EXPECT_EQ(second.out, first.out);
  // A file that cannot be read is read again every time.
  const std::string read = std::to_string(logsThatDay + (asRoot ? 4 : 5)) + " of 42 logs read";
  EXPECT_THAT(second.err,
              HasSubstr(read + " for the range: " + std::to_string(36 - logsThatDay) + " cannot change what it shows"));
  EXPECT_THAT(second.err, HasSubstr(asRoot ? "; 2 hold no GPS sample" : "; 1 holds no GPS sample"));
  EXPECT_THAT(second.err, HasSubstr("notes.gog: no GPS line found")) << "a log named is told of";
  const ProgramResult third = trips({"year"});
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
  const ProgramResult uncached =
      RunQuorvan(dir_.Path(), {"trips", "--no-addresses", "--from", date, "--to", date, "year"},
                 {"LC_ALL=C", "TZ=Asia/Tokyo", "XDG_CACHE_HOME=" + File("year/notes.gog")});
  EXPECT_EQ(uncached.status, 0);
  EXPECT_EQ(uncached.out, first.out);
  EXPECT_THAT(uncached.err, HasSubstr("cannot keep the log index in " + File("year/notes.gog") + "/quorvan: "));
}

}  // namespace
