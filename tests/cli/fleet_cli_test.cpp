// quorvan fleet on a made-up archive: every vehicle's row is made of the
// figures its own report and trips give over the same range, the forms say
// the same, the page renders and prints in a browser with the table's values
// those of the CSV, and wrong use is told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "tests/cli/sample_data_test.h"
#include "tests/support/csv_rows.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A vehicle name with every character HTML gives a meaning.
const std::string kOddName = "Van <b>2</b> & \"Co\" 'x'";
// Drives the quorvan program over an archive of three vehicles and compares what the fleet command
// gives with other commands, other output formats and a headless browser for the same days. The
// fixture simulates, imports and fuels the vehicles before each test, and its helpers put the
// range below in front of a test's own arguments, so that figures from two commands can be
// compared. The CSV is the reference form: other forms are checked against its rows, which are
// read by column name, while the printed report and the rendered page have small parsers of their
// own. The tests need python3 with openpyxl, chromium, pdfinfo and pdftotext on the machine.
const std::vector<std::string> kRange = {"--from", "2026-12-14", "--to", "2027-01-17"};

using Rows = std::vector<std::vector<std::string>>;

// The rows of a CSV as maps from the header's names.
std::vector<std::map<std::string, std::string>> Records(const std::string& csv) {
  const Rows rows = ParseCsv(csv);
  std::vector<std::map<std::string, std::string>> records;
  // Row 0 is the header, so the data starts at 1. An empty CSV never enters the loop, which keeps
  // rows[0] from being read when there is none.
  for (size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> record;
    // A row shorter than the header leaves its missing names out of the map, so a later at() on
    // them throws instead of reading an empty value. Cells beyond the header are dropped.
    for (size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) record[rows[0][c]] = rows[r][c];
    records.push_back(record);
  }
  return records;
}

// A field under the first of the names that the record has.
std::string Field(const std::map<std::string, std::string>& record, std::initializer_list<const char*> names) {
  // The names are tried in the order given, so a caller can list two spellings of one column, such
  // as "duration" and "Duration (s)", and the first one present wins.
  for (const char* name : names)
    if (const auto found = record.find(name); found != record.end()) return found->second;
  // Marks the test as failed but lets it go on. The empty text returned next makes a caller's
  // std::stoll or std::stod throw, so a missing column cannot pass as zero.
  ADD_FAILURE() << "no column " << *names.begin();
  return {};
}

// The last line of the printed summary table (its total row), by the
// columns the heading line starts.
std::vector<std::string> SummaryTotal(const std::string& table) {
  std::vector<std::string> lines;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A heading and a total row are the least that can be read. The empty result then fails the
  // caller's check of the column count, which prints the whole report.
  if (lines.size() < 2) return {};
  const std::string& head = lines.front();
  std::vector<size_t> starts;
  // A column starts at the line's first character or after at least two spaces, so a single space
  // inside a heading does not split it. In "Day  Top speed  Idle" the starts are 0, 5 and 16.
  for (size_t i = 0; i < head.size(); ++i)
    if (head[i] != ' ' && (i == 0 || (i >= 2 && head[i - 1] == ' ' && head[i - 2] == ' '))) starts.push_back(i);
  std::vector<std::string> cells;
  const std::string& total = lines.back();
  for (size_t k = 0; k < starts.size(); ++k) {
    // The last column runs to the end of the line: npos less the start is still larger than any
    // line, and substr cuts it to what is there.
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : std::string::npos;
    // substr throws when its start lies past the end, so a total row that stops early gives empty
    // cells for the remaining columns. The cells are cut at the heading's byte positions, so both
    // lines must be aligned byte for byte.
    std::string cell = starts[k] < total.size() ? total.substr(starts[k], end - starts[k]) : "";
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    cells.push_back(cell);
  }
  return cells;
}

// SetUp runs before each TEST_F, so the simulated logs, the archive and the fill-ups are made
// again for each test. A test that fails an ASSERT in SetUp does not run its body.
class FleetCliTest : public SampleDataTest {
 protected:
  // Three vehicles: the sample's days with their fill-ups ("0000"), and two
  // vans' ten working days of simulated logs, one with fill-ups of its own.
  void SetUp() override {
    // Has to come first: the folder "logs" that is imported below is not made here, and the steps
    // after it already work in dir_.
    SampleDataTest::SetUp();
    // The seed also names the folder: seed 1 writes van1 and seed 2 writes van2, the two folders
    // imported further down.
    for (const char* seed : {"1", "2"}) {
      const std::string out = (fs::path(dir_.Path()) / (std::string("van") + seed)).string();
      // The shell gets the output path between single quotes, so the path may hold spaces but no
      // single quote.
      ASSERT_EQ(std::system((std::string(QUORVAN_BIN_DIR) + "/quorvan_make_logs --days 10 --seed " + seed + " --out '" +
                             out + "' > /dev/null")
                                .c_str()),
                0);
    }
    // The third vehicle carries the odd name through import, CSV, JSON, workbook and page, so each
    // of these has to quote or escape it in its own way.
    const std::pair<std::string, std::string> imports[] = {{"logs", "0000"}, {"van1", "Van 1"}, {"van2", kOddName}};
    for (const auto& [folder, vehicle] : imports) {
      const ProgramResult r = Quorvan({"import", folder, "--vehicle", vehicle, "--archive", "arch"});
      ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
    }
    // All three dates lie inside kRange. Only "Van 1" gets fill-ups here, and the odd-named van
    // must stay without them, because the tests use it as the vehicle whose fuel columns are
    // empty.
    for (const char* date : {"2027-01-05", "2027-01-07", "2027-01-12"}) {
      const ProgramResult r =
          Quorvan({"fuel", "add", "--car", "Van 1", "--date", date, "--time", "07:00", "--qty", "31.5"});
      ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
    }
  }
  std::string Path(const std::string& relative) const { return (fs::path(dir_.Path()) / relative).string(); }
  // A shell command in the test's directory; what it printed, both streams.
  std::string Shell(const std::string& command) const {
    const std::string out = Path(".shell-output");
    // The command runs from the test's directory, so it can use relative file names, while the
    // output file is given by its full path.
    const int status = std::system(("cd '" + dir_.Path() + "' && " + command + " > '" + out + "' 2>&1").c_str());
    const std::string text = ReadWholeFile(out);
    // EXPECT rather than ASSERT, because ASSERT can only stand in a function that returns void.
    // After a failure the text still goes back to the caller, whose own checks then run on it.
    EXPECT_EQ(status, 0) << command << "\n" << text;
    return text;
  }
  ProgramResult Fleet(std::vector<std::string> extra) {
    std::vector<std::string> args = {"fleet"};
    // The range stands before the extra arguments, so a test must not give --from or --to again.
    // Tests that need another range, or none, call Quorvan directly.
    args.insert(args.end(), kRange.begin(), kRange.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return Quorvan(args);
  }
  ProgramResult Single(const char* command, const std::string& vehicle, std::vector<std::string> extra) {
    std::vector<std::string> args = {command};
    args.insert(args.end(), kRange.begin(), kRange.end());
    // A braced list in a range-for needs one element type, hence the std::string around the
    // literals that stand beside vehicle.
    for (const std::string& a : {std::string("--vehicle"), vehicle, std::string("--archive"), std::string("arch"),
                                 std::string("--no-addresses")})
      args.push_back(a);
    args.insert(args.end(), extra.begin(), extra.end());
    return Quorvan(args);
  }
};

// Each fleet row is checked from two sides: distances and event counts against the total row of
// the vehicle's report, and counts, times, top speed and fuel against sums over its single trips.
// The event counts are checked both ways.
TEST_F(FleetCliTest, EveryRowHoldsTheFiguresOfTheVehiclesOwnReportAndTrips) {
  const ProgramResult fleet = Fleet({"--archive", "arch", "--format", "csv", "--out", "fleet.csv"});
  ASSERT_EQ(fleet.status, 0) << ::testing::PrintToString(fleet);
  const auto rows = Records(ReadWholeFile(Path("fleet.csv")));
  ASSERT_EQ(rows.size(), 3u);
  std::set<std::string> seen;
  for (const auto& row : rows) {
    const std::string vehicle = row.at("vehicle");
    SCOPED_TRACE(vehicle);
    seen.insert(vehicle);
    const ProgramResult report = Single("report", vehicle, {});
    ASSERT_EQ(report.status, 0) << ::testing::PrintToString(report);
    const std::vector<std::string> total = SummaryTotal(report.out);
    // The report's figures are taken by position below, so a column added to or moved within the
    // printed summary needs the indices 1, 5, 6 and 7 changed with it.
    ASSERT_EQ(total.size(), 9u) << report.out;
    // Compared as text, so the two commands must also round and format alike: "12.3" against
    // "12.30" would fail.
    EXPECT_EQ(row.at("distance"), total[1]);
    EXPECT_EQ(row.at("overspeed_distance"), total[7]);
    EXPECT_EQ(row.at("sudden_accelerations"), total[5]);
    EXPECT_EQ(row.at("sudden_brakings"), total[6]);

    const ProgramResult trips = Single("trips", vehicle, {"--format", "csv"});
    ASSERT_EQ(trips.status, 0) << ::testing::PrintToString(trips);
    long long duration = 0, idle = 0, accelerations = 0, brakings = 0, overSpeeds = 0;
    double top = 0, fuel = 0, fuelDistance = 0;
    int fuelDrives = 0;
    std::set<std::string> days;
    const auto drives = Records(trips.out);
    for (const auto& d : drives) {
      // std::stoll throws on an empty cell, so each drive must have these figures. Only the fuel
      // is allowed to be unknown.
      duration += std::stoll(Field(d, {"duration", "Duration (s)"}));
      idle += std::stoll(Field(d, {"idle_time", "Idle time (s)"}));
      accelerations += std::stoll(Field(d, {"sudden_accelerations", "Sudden accelerations (count)"}));
      brakings += std::stoll(Field(d, {"sudden_brakings", "Sudden brakings (count)"}));
      overSpeeds += std::stoll(Field(d, {"overspeed_stretches", "Over-speed stretches (count)"}));
      // The fleet's top speed is the highest of the drives, not a sum, so it is kept apart from
      // the running totals.
      top = std::max(top, std::stod(Field(d, {"top_speed", "Top speed (Km/h)"})));
      // The first ten characters of the start serve as the day, and the set counts each day once:
      // two drives that start on 2027-01-05 make one day. A drive past midnight counts for the day
      // it started.
      days.insert(Field(d, {"start", "Start date"}).substr(0, 10));
      const std::string used = Field(d, {"fuel_used", "Fuel used (L)"});
      // A drive without a fuel figure adds neither fuel nor distance. Its distance must not enter
      // fuelDistance, since the fleet's fuel_distance covers only the drives whose fuel is known.
      if (used.empty()) continue;
      ++fuelDrives;
      fuel += std::stod(used);
      fuelDistance += std::stod(Field(d, {"distance", "Distance (Km)"}));
    }
    // With few or no drives the sums below would agree almost by themselves, so a minimum is
    // required before they are compared.
    ASSERT_GT(drives.size(), 5u);
    EXPECT_EQ(row.at("drives"), std::to_string(drives.size()));
    EXPECT_EQ(row.at("days_driven"), std::to_string(days.size()));
    EXPECT_EQ(row.at("driving_time"), std::to_string(duration));
    EXPECT_EQ(row.at("idle_time"), std::to_string(idle));
    EXPECT_EQ(row.at("sudden_accelerations"), std::to_string(accelerations));
    EXPECT_EQ(row.at("sudden_brakings"), std::to_string(brakings));
    EXPECT_EQ(row.at("overspeed_stretches"), std::to_string(overSpeeds));
    EXPECT_DOUBLE_EQ(std::stod(row.at("top_speed")), top);
    // Without a fuel figure the fleet must leave the cells empty. A "0" would read as driving
    // without using fuel.
    if (fuelDrives == 0) {
      EXPECT_EQ(row.at("fuel_used"), "");
      EXPECT_EQ(row.at("fuel_economy"), "");
    } else {
      // Sums of the drives' figures, which the trips round one by one.
      EXPECT_NEAR(std::stod(row.at("fuel_used")), fuel, 0.005 * fuelDrives + 1e-9);
      EXPECT_NEAR(std::stod(row.at("fuel_distance")), fuelDistance, 0.005 * fuelDrives + 1e-9);
      EXPECT_NE(row.at("fuel_economy"), "");
    }
  }
  // The sample car and the first van have fill-ups; the second van none.
  EXPECT_EQ(seen, (std::set<std::string>{"0000", "Van 1", kOddName}));
  // Compares two truth values, so it checks both directions at once: the odd-named van has no fuel
  // figure, and the other two vehicles each have one.
  for (const auto& row : rows)
    EXPECT_EQ(row.at("fuel_used").empty(), row.at("vehicle") == kOddName) << row.at("vehicle");
}

TEST_F(FleetCliTest, TheFormsAgreeAndKeepTheTotalsApart) {
  // With --out the command also writes fleet.totals.csv and fleet.columns.csv beside the named
  // file. Both are read further down.
  ASSERT_EQ(Fleet({"--archive", "arch", "--format", "csv", "--out", "fleet.csv"}).status, 0);
  const std::string csv = ReadWholeFile(Path("fleet.csv"));
  // The same logs named per vehicle give the same table.
  const ProgramResult named =
      Fleet({"--logs", "0000=logs", "--logs", "Van 1=van1", "--logs", kOddName + "=van2", "--format", "csv"});
  ASSERT_EQ(named.status, 0) << ::testing::PrintToString(named);
  // The whole text is compared, so the order of the vehicles, the rounding and the fuel figures
  // must not depend on whether the logs come from the archive or from folders.
  EXPECT_EQ(named.out, csv);
  // The totals' file holds the fleet's sums, one per line, with their units.
  const auto totals = Records(ReadWholeFile(Path("fleet.totals.csv")));
  std::map<std::string, std::string> total;
  // Value and unit are joined by a space that stays when the unit is empty, which is why the count
  // of drives is compared with a trailing space, as in "34 ".
  for (const auto& t : totals) total[t.at("column")] = t.at("value") + " " + t.at("unit");
  const auto rows = Records(csv);
  long long drives = 0;
  double distance = 0;
  for (const auto& row : rows) {
    drives += std::stoll(row.at("drives"));
    distance += std::stod(row.at("distance"));
  }
  EXPECT_EQ(total.at("drives"), std::to_string(drives) + " ");
  EXPECT_NEAR(std::stod(total.at("distance")), distance, 0.011);
  EXPECT_THAT(total.at("distance"), HasSubstr(" km"));
  // A name and a rank have no sum, so the totals must not mention them.
  EXPECT_EQ(total.count("vehicle"), 0u);
  EXPECT_EQ(total.count("rank"), 0u);
  EXPECT_THAT(ReadWholeFile(Path("fleet.columns.csv")), HasSubstr("fleet,accelerations_per_100km,number,per 100 km,"));

  // Best to worst: ranks 1, 2, 3, and each score is the formula's.
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    EXPECT_EQ(r.at("rank"), std::to_string(i + 1));
    const double km = std::stod(r.at("distance"));
    const double events = std::stod(r.at("sudden_accelerations")) + std::stod(r.at("sudden_brakings"));
    // The weights 2 and 1 are the program's defaults, so a change of the defaults has to be made
    // here too. For 200 km with 5 events and 4 km of over-speed the score is 100 - 5 - 2 = 93.
    const double expected = 100 - 2 * events * 100 / km - 1 * std::stod(r.at("overspeed_distance")) * 100 / km;
    // A score does not fall below 0, however many events there are. The allowance is half a step
    // of a figure with one decimal, plus a little slack.
    EXPECT_NEAR(std::stod(r.at("score")), std::max(0.0, expected), 0.051) << r.at("vehicle");
    if (i > 0) {
      EXPECT_GE(std::stod(rows[i - 1].at("score")), std::stod(r.at("score")));
    }
  }

  // JSON and the workbook: the same rows with numbers as numbers and
  // unknowns as null or empty cells, the totals apart; read back with
  // Python's json module and openpyxl.
  ASSERT_EQ(Fleet({"--archive", "arch", "--format", "json", "--out", "fleet.json"}).status, 0);
  // The script takes the JSON, the CSV, the totals and the workbook in this order. Each assert
  // names the column or part that differs, and "ok" is printed only when all of them held. The
  // CSV's last two columns are not in the JSON's column list, hence the [:-2], and workbook cells
  // whose column starts with "range" are not compared.
  const std::string check =
      "import csv, json, sys\n"
      "doc = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "rows = list(csv.DictReader(open(sys.argv[2], encoding='utf-8', newline='')))\n"
      "assert len(doc['rows']) == len(rows), 'rows'\n"
      "for j, c in zip(doc['rows'], rows):\n"
      "    for k, v in j.items():\n"
      "        if v is None: assert c[k] == '', k\n"
      "        elif isinstance(v, str): assert c[k] == v, k\n"
      "        else: assert abs(float(c[k]) - v) < 1e-9, k\n"
      "totals = {t['column']: t['value'] for t in csv.DictReader(open(sys.argv[3], encoding='utf-8', newline=''))}\n"
      "assert {k: float(v) for k, v in doc['totals'].items()} == {k: float(v) for k, v in totals.items()}, 'totals'\n"
      "assert [c['name'] for c in doc['columns']] == list(rows[0].keys())[:-2], 'columns'\n"
      "assert 'vehicle' not in doc, 'each row names its vehicle'\n"
      "import openpyxl\n"
      "book = openpyxl.load_workbook(sys.argv[4])\n"
      "sheet = [list(r) for r in book['fleet'].iter_rows(values_only=True)]\n"
      "assert sheet[0] == list(rows[0].keys()), 'sheet header'\n"
      "for cells, c in zip(sheet[1:], rows):\n"
      "    for v, (k, text) in zip(cells, c.items()):\n"
      "        if text == '': assert v is None, k\n"
      "        elif isinstance(v, str): assert v == text, k\n"
      "        elif k.startswith('range'): pass\n"
      "        else: assert abs(v - float(text)) < 1e-9, k\n"
      "settings = {r[0]: r[1] for r in book['settings'].iter_rows(min_row=2, values_only=True)}\n"
      "assert settings['score_event_weight'] == 2 and settings['score_least_distance'] == 20, settings\n"
      "print('ok')\n";
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
  // script is complete on disk before Python reads it.
  std::ofstream(Path("check.py")) << check;
  ASSERT_EQ(Fleet({"--archive", "arch", "--format", "xlsx", "--out", "fleet.xlsx"}).status, 0);
  // Shell returns both streams, so this exact match also fails on a Python warning or traceback.
  EXPECT_EQ(Shell("/usr/bin/python3 check.py fleet.json fleet.csv fleet.totals.csv fleet.xlsx"), "ok\n");

  // The table for people ends with the fleet's row.
  const ProgramResult text = Fleet({"--archive", "arch"});
  ASSERT_EQ(text.status, 0) << ::testing::PrintToString(text);
  EXPECT_THAT(text.out, HasSubstr(kOddName));
  // The search starts at size - 2 to pass over the final newline, and the + 1 steps onto the last
  // line. In "a\nFleet x\n" it finds the newline at 1, and the six characters from 2 are "Fleet ".
  EXPECT_EQ(text.out.substr(text.out.rfind('\n', text.out.size() - 2) + 1, 6), "Fleet ");
}

// Each case runs the command twice with the same Config.ini: as CSV for the warnings and the
// scores, and as text for the way the first rank is shown.
TEST_F(FleetCliTest, WeightsComeFromConfigIniAndBadOnesAreToldOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // added to [Config]
    std::vector<std::string> warnings;
    std::string firstRank;  // of the text table's first vehicle
    size_t unscored;
  };
  // With both weights at 0 nothing is taken off, so every score is 100 and all vehicles share rank
  // 1. The refused values are a word, a number above the allowed range and the exponent form 1e3.
  // A least distance of 200 leaves one of the three vehicles without a score.
  const Case cases[] = {
      {"defaults", {}, {}, "1", 0},
      {"no weight at all: every vehicle ties at 100",
       {"ScoreEventWeight=0", "ScoreOverSpeedWeight=0.0"},
       {},
       "1 (tied)",
       0},
      {"bad values keep the defaults",
       {"ScoreEventWeight=abc", "ScoreOverSpeedWeight=500", "ScoreLeastDistance=1e3"},
       {"ScoreEventWeight=abc", "ScoreOverSpeedWeight=500", "ScoreLeastDistance=1e3"},
       "1",
       0},
      {"too little driving for a score", {"ScoreLeastDistance=200"}, {}, "1", 1},
  };
  // Each case starts from this text again, so the settings of one case do not carry over into the
  // next.
  const std::string original = ReadWholeFile(Path("Config.ini"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string config = original;
    // 9 is the length of "[Config]" and its newline, so the line lands directly below the heading
    // and ahead of the keys already there. The heading must end in a plain newline for the search
    // to find it.
    for (const std::string& line : c.lines) config.insert(config.find("[Config]\n") + 9, line + "\n");
    std::ofstream(Path("Config.ini"), std::ios::binary) << config;
    const ProgramResult r = Fleet({"--archive", "arch", "--format", "csv"});
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
    for (const std::string& w : c.warnings) {
      const size_t at = r.err.find("warning: " + w + " in Config.ini");
      EXPECT_NE(at, std::string::npos) << r.err;
      // The second search starts right behind the first hit, so any repeat of the setting's text
      // counts as a second warning.
      EXPECT_EQ(r.err.find(w, at + w.size()), std::string::npos) << "told twice";
    }
    if (c.warnings.empty()) {
      EXPECT_THAT(r.err, Not(HasSubstr("warning")));
    }
    const auto rows = Records(r.out);
    size_t unscored = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].at("score").empty()) continue;
      ++unscored;
      EXPECT_EQ(rows[i].at("rank"), "");
      // unscored already counts this row. With three rows and one unscored vehicle, a place at
      // index 2 gives 2 + 1 and passes, while index 1 gives 2 and fails.
      EXPECT_GE(i + unscored, rows.size()) << "unscored vehicles come last";
    }
    EXPECT_EQ(unscored, c.unscored);
    const ProgramResult text = Fleet({"--archive", "arch"});
    const std::string firstRow = text.out.substr(text.out.find('\n') + 1);
    // The two spaces on each side are the gaps between columns. They keep "1" from matching a row
    // that shows "1 (tied)".
    EXPECT_THAT(firstRow.substr(0, firstRow.find('\n')), HasSubstr("  " + c.firstRank + "  "));
  }
}

TEST_F(FleetCliTest, WrongUseIsToldAndNothingIsWrittenOverAnInput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // The exit status is part of what is pinned: a missing range ends with 2, a reversed one with 1.
  // The thread count 4294967297 is 2^32 + 1, which would become an acceptable 1 if it were cut to
  // 32 bits before the range check.
  const Case cases[] = {
      {"no range", {"fleet", "--archive", "arch"}, 2, "--from and --to are required"},
      {"a reversed range",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-01", "--archive", "arch"},
       1,
       "ends before it starts"},
      {"a bad format",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--format", "pdf"},
       2,
       "--format takes text, csv, json, xlsx"},
      {"a thread count past its range",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--archive", "arch", "--threads", "4294967297"},
       2,
       "--threads takes a number from 1 to 1024"},
      {"a pair without a folder",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--logs", "van"},
       2,
       "--logs takes VEHICLE=DIR"},
      {"an archive and pairs",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--logs", "a=van1", "--archive", "arch"},
       2,
       "do not go together"},
      {"a vehicle the archive lacks",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--archive", "arch", "--vehicle", "nobody"},
       1,
       "holds no log of the vehicle 'nobody'"},
      {"a vehicle of no pair",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--logs", "a=van1", "--vehicle", "b"},
       2,
       "none of the vehicles of --logs"},
      {"no archive",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--archive", "nowhere"},
       1,
       "no log archive at"},
      {"a folder without logs",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--logs", "a=skin"},
       1,
       "no vehicle could be analysed"},
      {"a page over a log",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--logs", "a=logs", "--format", "html", "--out",
        "logs/20261214_081000.gog"},
       2,
       "it is the GPS log"},
      {"a page into the archive",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--archive", "arch", "--format", "html", "--out",
        "arch/fleet.html"},
       2,
       "inside the log archive"},
      {"a page over Config.ini",
       {"fleet", "--from", "2027-01-02", "--to", "2027-01-03", "--archive", "arch", "--out", "Config.ini"},
       2,
       "Config.ini"},
  };
  // The log and the settings are read before the first case, because some cases name exactly these
  // files as the output. They are compared once after all cases have run.
  const std::string log = ReadWholeFile(Path("logs/20261214_081000.gog"));
  const std::string config = ReadWholeFile(Path("Config.ini"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called without the Fleet helper, since the helper would add a range and the cases need their
    // own or none.
    const ProgramResult r = Quorvan(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.says));
  }
  EXPECT_EQ(ReadWholeFile(Path("logs/20261214_081000.gog")), log);
  EXPECT_EQ(ReadWholeFile(Path("Config.ini")), config);
  // The refusal alone is not enough: no page may have been left inside the archive either.
  EXPECT_FALSE(fs::exists(Path("arch/fleet.html")));
}

// The attribute values and texts of the browser's serialised DOM, as text.
std::string Unescape(std::string text) {
  // "&amp;" must come last. Replaced first, it would turn "&amp;lt;" into "&lt;" and then into
  // "<", although the page meant the text "&lt;".
  const std::pair<const char*, const char*> references[] = {{"&lt;", "<"},  {"&gt;", ">"},   {"&quot;", "\""},
                                                            {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [reference, character] : references)
    for (size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1))
      text.replace(at, std::string(reference).size(), character);
  return text;
}

// The cells of the table body that the browser holds after the page's
// script ran: per row, each cell's data-value and its text.
std::vector<std::vector<std::pair<std::string, std::string>>> BodyCells(const std::string& dom) {
  std::vector<std::vector<std::pair<std::string, std::string>>> rows;
  // Only the first table body of the page is read. A page without one gives no rows, which the
  // caller's check of the row count reports together with the start of the DOM.
  const size_t begin = dom.find("<tbody>"), end = dom.find("</tbody>");
  if (begin == std::string::npos || end == std::string::npos) return rows;
  const std::string body = dom.substr(begin, end - begin);
  // The lazy match ends a row at its first </tr>, and since "." does not match a line break, a row
  // has to stand on one line. A cell counts only if it has a data-value and holds plain text; one
  // with an element inside is passed over and makes the row too short.
  const std::regex row("<tr>(.*?)</tr>"), cell("<t[hd][^>]*data-value=\"([^\"]*)\"[^>]*>([^<]*)</t[hd]>");
  for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
    // Kept in a named string because the cell iterator points into it and must not outlive it.
    const std::string cells = (*r)[1];
    rows.emplace_back();
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c)
      rows.back().emplace_back(Unescape((*c)[1]), Unescape((*c)[2]));
  }
  return rows;
}

TEST_F(FleetCliTest, ThePageShowsTheTableOfTheCsvInABrowserAndPrintsOnA4Landscape) {
  ASSERT_EQ(Fleet({"--archive", "arch", "--format", "csv", "--out", "fleet.csv"}).status, 0);
  const ProgramResult page = Fleet({"--archive", "arch", "--format", "html", "--out", "fleet.html"});
  ASSERT_EQ(page.status, 0) << ::testing::PrintToString(page);
  const std::string html = ReadWholeFile(Path("fleet.html"));
  // Nothing to fetch: no address of another place, no file beside it.
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("})
    EXPECT_THAT(html, Not(HasSubstr(outside)));
  // The markup inside the odd name must be escaped in the page. Found raw, it would be shown as
  // bold text instead of as the name.
  EXPECT_THAT(html, Not(HasSubstr("<b>2</b>")));

  // The profile folder is relative, so it lands in the test's directory. Chromium refuses to start
  // as root with its sandbox on, which is common in containers, so the switch is added only then.
  const std::string browser = std::string("chromium --headless --disable-gpu --disable-background-networking ") +
                              "--no-first-run --user-data-dir=browser " + (geteuid() == 0 ? "--no-sandbox " : "");
  const std::string url = "file://" + Path("fleet.html");
  const Rows csv = ParseCsv(ReadWholeFile(Path("fleet.csv")));
  // The first round expects the CSV's own order, best to worst. The second asks the page's script,
  // through the address fragment, to sort by falling distance.
  for (const std::string order : {"", "#sort=-distance"}) {
    SCOPED_TRACE("order " + order);
    const std::string dom = Shell(browser + "--dump-dom '" + url + order + "' 2>/dev/null");
    const auto cells = BodyCells(dom);
    // The CSV counts its header as a row and the table body does not, hence the + 1.
    ASSERT_EQ(cells.size() + 1, csv.size()) << dom.substr(0, 2000);
    std::vector<std::vector<std::string>> shown;
    for (const auto& row : cells) {
      shown.emplace_back();
      for (const auto& [value, text] : row) shown.back().push_back(value);
      // What a person reads is the CSV's text, but for the durations, the rank's tie and unknown values.
      ASSERT_EQ(row.size() + 2, csv[0].size());
      EXPECT_EQ(row[0].second, row[0].first);
      EXPECT_EQ(row[5].second, row[5].first);
    }
    std::vector<std::vector<std::string>> expected;
    // The CSV's last two columns are not in the page's table, so they are cut off before the
    // comparison.
    for (size_t r = 1; r < csv.size(); ++r) expected.emplace_back(csv[r].begin(), csv[r].end() - 2);
    if (order.empty()) {
      EXPECT_EQ(shown, expected);
    } else {
      // Column 5 is the distance. std::sort does not keep the order of equal elements, so the
      // comparison relies on no two vehicles having the same distance.
      std::sort(expected.begin(), expected.end(),
                [](const auto& a, const auto& b) { return std::stod(a[5]) > std::stod(b[5]); });
      EXPECT_EQ(shown, expected);
    }
  }
  // Printed: A4 landscape pages, the table first.
  Shell(browser + "--no-pdf-header-footer --print-to-pdf=fleet.pdf '" + url + "' 2>/dev/null");
  const std::string info = Shell("pdfinfo fleet.pdf");
  // A4 on its side is 297 by 210 mm, which is 841.89 by 595.28 points. The height may also start
  // with 594, which leaves room for rounding in the printed file.
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +841\\.9[0-9]* x 59[45]\\.[0-9]* pts \\(A4\\)"))) << info;
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +([0-9]+)")));
  EXPECT_GE(std::stoi(pages[1]), 2);
  // The options limit the text to page 1, so the heading has to be on the first page and not just
  // somewhere in the document.
  EXPECT_THAT(Shell("pdftotext -f 1 -l 1 fleet.pdf -"), HasSubstr("Vehicles, best to worst"));
}

}  // namespace
