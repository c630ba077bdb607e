// report --format csv|json|xlsx and trips --format, run as the real program
// on the shipped sample and read back as users' scripts and spreadsheets
// read them (Python's csv and json, openpyxl, pandas, LibreOffice): every
// way of reading gives the same tables, and they are the report tables of
// the sample (tests/data/golden) with one row per item, the totals apart
// (and equal to the sums), every date-time a date-time, the same names
// under both skins and both units, and a set written by two runs at once
// holding one run's tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/cli/sample_data_test.h"
#include "tests/support/printed_pages.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using printed_pages::CommandOutput;
using printed_pages::ShellQuoted;
using ::testing::HasSubstr;

const fs::path kGolden = fs::path(QUORVAN_TEST_DATA) / "golden";
const std::string kReader = (fs::path(QUORVAN_SOURCE_DIR) / "tests" / "cli" / "read_tables.py").string();

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    cells.push_back(line.substr(start, tab - start));
  cells.push_back(line.substr(start));
  return cells;
}

bool HavePython(const char* module) {
  return CommandOutput(std::string("/usr/bin/python3 -c 'import ") + module + "'").has_value();
}

// A table as the reader prints it.
struct ReadTable {
  std::vector<std::string> columns, kinds;
  std::vector<std::vector<std::string>> rows;
  std::map<std::string, std::string> totals;
  std::vector<std::string> context;

  size_t Column(const std::string& name) const {
    return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
  }
};
using ReadTables = std::map<std::string, ReadTable>;

ReadTables Parse(const std::string& dump) {
  ReadTables tables;
  ReadTable* t = nullptr;
  for (const std::string& line : Lines(dump)) {
    std::vector<std::string> cells = Cells(line);
    const std::string head = cells[0];
    std::vector<std::string> rest(cells.begin() + 1, cells.end());
    if (head == "table") {
      t = &tables[rest.at(0)];
    } else if (!t) {
      continue;
    } else if (head == "columns") {
      t->columns = rest;
    } else if (head == "kinds") {
      t->kinds = rest;
    } else if (head == "totals") {
      for (const std::string& pair : rest)
        if (pair.find('=') != std::string::npos)
          t->totals[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    } else if (head == "context") {
      t->context = rest;
    } else {
      t->rows.push_back(cells);
    }
  }
  return tables;
}

// ---------------------------------------------------------------- the golden tables in the data form

// "12/14/26" and "8:10:00 AM" of the C locale as "2026-12-14T08:10:00";
// a time before the one it follows is on the next day.
std::string Moment(const std::string& date, const std::string& time, const std::string& after = {}) {
  std::smatch d, t;
  static const std::regex dateForm(R"((\d+)/(\d+)/(\d\d))"), timeForm(R"((\d+):(\d\d):(\d\d)\D+(AM|PM))");
  if (!std::regex_match(date, d, dateForm) || !std::regex_match(time, t, timeForm)) return "bad " + date + time;
  std::tm fields{};
  fields.tm_year = 100 + std::stoi(d[3]);
  fields.tm_mon = std::stoi(d[1]) - 1;
  fields.tm_mday = std::stoi(d[2]);
  fields.tm_hour = std::stoi(t[1]) % 12 + (t[4] == "PM" ? 12 : 0);
  fields.tm_min = std::stoi(t[2]);
  fields.tm_sec = std::stoi(t[3]);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
  if (!after.empty() && std::string(text) < after) {
    ++fields.tm_mday;
    timegm(&fields);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
  }
  return text;
}

std::string Seconds(const std::string& duration) {
  std::smatch m;
  static const std::regex form(R"((\d+)\D+(\d+)\D+(\d+)\D*)");
  if (!std::regex_match(duration, m, form)) return "bad " + duration;
  return std::to_string(std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]));
}

// The golden table's rows (after its captions and header rows), its cells
// by column.
std::vector<std::vector<std::string>> GoldenRows(const std::string& name, int headerRows) {
  const std::vector<std::string> lines = Lines(ReadWholeFile((kGolden / (name + ".txt")).string()));
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 3 + static_cast<size_t>(headerRows); i < lines.size(); ++i) {
    std::vector<std::string> cells = Cells(lines[i]);
    cells.resize(12);
    rows.push_back(cells);
  }
  return rows;
}

// What the data form of each golden table must read: one row per item, the
// total row as the totals, "-" as no value; a summary economy of 0.00 is
// one that is not known.
ReadTable GoldenTable(const std::string& name) {
  ReadTable t;
  if (name == "drive" || name == "overspeed") {
    auto rows = GoldenRows(name, 2);
    if (name == "drive") {
      t.totals["distance"] = rows.back()[3];
      rows.pop_back();
    }
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
      const auto& a = rows[i];
      const auto& b = rows[i + 1];
      const std::string start = Moment(a[0], a[1]);
      // The over-speed table dates the stretch on its first row only.
      const std::string end = Moment(b[0].empty() ? a[0] : b[0], b[1], start);
      if (name == "drive")
        t.rows.push_back({start, a[2], end, b[2], a[3]});
      else
        t.rows.push_back({start, a[2], end, b[2], a[3], Seconds(a[4]), a[5]});
    }
  } else if (name == "parking") {
    for (const auto& r : GoldenRows(name, 1)) {
      const std::string start = Moment(r[0], r[1]);
      t.rows.push_back({start, Moment(r[0], r[2], start), r[3], Seconds(r[4])});
    }
  } else if (name == "acceleration" || name == "braking") {
    for (const auto& r : GoldenRows(name, 1)) t.rows.push_back({Moment(r[0], r[1]), r[2], r[3]});
  } else if (name == "fuel") {
    auto rows = GoldenRows(name, 1);
    t.totals["economy"] = rows.back()[3];
    rows.pop_back();
    for (const auto& r : rows) t.rows.push_back({Moment(r[0], r[1]), r[2], r[3] == "-" ? "" : r[3]});
  } else if (name == "speed") {
    for (const auto& r : GoldenRows(name, 1)) {
      const std::string start = Moment(r[0], r[1]);
      t.rows.push_back({start, Moment(r[0], r[2], start), r[3]});
    }
  } else if (name == "summary") {
    auto rows = GoldenRows(name, 1);
    const auto total = rows.back();
    rows.pop_back();
    t.totals = {{"distance", total[1]},
                {"mean_speed", total[4]},
                {"sudden_accelerations", total[5]},
                {"sudden_brakings", total[6]},
                {"overspeed_distance", total[7]}};
    for (const auto& r : rows) {
      const std::string start = Moment(r[0], r[2]);
      t.rows.push_back(
          {start, Moment(r[0], r[3], start), r[1], r[4], r[5], r[6], r[7], r[8] == "0.00" || r[8] == "-" ? "" : r[8]});
    }
  }
  return t;
}

const std::vector<std::string> kTables = {"drive",     "parking", "acceleration", "braking",
                                          "overspeed", "fuel",    "speed",        "summary"};

class TableFormatsTest : public SampleDataTest {
 protected:
  // The tables as the engine reads them.
  std::string Read(const std::string& engine, const std::string& path) {
    const std::optional<std::string> out =
        CommandOutput("/usr/bin/python3 " + ShellQuoted(kReader) + " " + engine + " " + ShellQuoted(dir_.File(path)));
    EXPECT_TRUE(out) << engine << " cannot read " << path << ": "
                     << CommandOutput("/usr/bin/python3 " + ShellQuoted(kReader) + " " + engine + " " +
                                      ShellQuoted(dir_.File(path)) + " 2>&1 || true")
                            .value_or("");
    return out.value_or("");
  }
  void Report(std::vector<std::string> extra) {
    const ProgramResult r = Quorvan(ReportArgs(std::move(extra)));
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
  }
  void SetConfig(const std::string& key, const std::string& value) {
    std::string config = ReadWholeFile(dir_.File("Config.ini"));
    const size_t at = config.find("\n" + key + "=") + 1;
    config.replace(at, config.find('\n', at) - at, key + "=" + value);
    std::ofstream(dir_.File("Config.ini"), std::ios::binary) << config;
  }
};

TEST_F(TableFormatsTest, EveryWayOfReadingGivesTheReportTablesOneRowPerItem) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  Report({"--format", "csv", "--out", "csv"});
  Report({"--format", "json", "--out", "json"});
  Report({"--format", "xlsx", "--out", "xlsx"});
  std::set<std::string> workbookDir;
  for (const auto& entry : fs::directory_iterator(dir_.File("xlsx"))) workbookDir.insert(entry.path().filename());
  EXPECT_EQ(workbookDir, std::set<std::string>{"tables.xlsx"});
  const std::string csv = Read("csv", "csv");
  EXPECT_EQ(Read("json", "json"), csv);
  EXPECT_EQ(Read("openpyxl", "xlsx/tables.xlsx"), csv);
  if (HavePython("pandas")) {
    EXPECT_EQ(Read("pandas", "xlsx/tables.xlsx"), csv);
    EXPECT_EQ(Read("pandas-csv", "csv"), csv);
  }

  const ReadTables tables = Parse(csv);
  ASSERT_EQ(tables.size(), kTables.size());
  for (const std::string& name : kTables) {
    SCOPED_TRACE(name);
    const ReadTable& t = tables.at(name);
    const ReadTable golden = GoldenTable(name);
    EXPECT_EQ(t.rows, golden.rows);
    EXPECT_EQ(t.totals, golden.totals);
    EXPECT_EQ(t.context, (std::vector<std::string>{"0000", "2026-12-14T00:00:00", "2026-12-16T23:59:59"}));
    // Totals that are sums are the sums of their columns (to the rounding of
    // the rows' two decimals).
    for (const auto& [column, total] : t.totals) {
      if (column == "mean_speed" || column == "economy") continue;
      double sum = 0;
      for (const auto& row : t.rows) sum += std::stod(row.at(t.Column(column)));
      EXPECT_NEAR(sum, std::stod(total), 0.005 * static_cast<double>(t.rows.size()) + 1e-9) << column;
    }
  }
  // An economy that is not known is no value, never 0.
  EXPECT_EQ(tables.at("summary").rows.back().back(), "");
  EXPECT_EQ(tables.at("fuel").rows.front().back(), "");
}

TEST_F(TableFormatsTest, TheNamesAreTheSameUnderBothSkinsAndBothUnits) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  std::map<std::string, std::vector<std::string>> names;  // by configuration: every "columns" and "kinds" line
  std::map<std::string, std::string> units;               // by configuration: the distance unit of drive.csv
  for (const char* skin : {"English", "Japanese"})
    for (const char* unit : {"Km/h", "mph"}) {
      const std::string config = std::string(skin) + " " + unit;
      SetConfig("SkinPath", std::string("/skin/") + skin + ".ini");
      SetConfig("UnitOfSpeed", unit);
      const std::string out = config == "English Km/h" ? "base" : "other";
      fs::remove_all(dir_.File(out));
      Report({"--format", "csv", "--out", out + "/csv"});
      Report({"--format", "json", "--out", out + "/json"});
      Report({"--format", "xlsx", "--out", out + "/xlsx"});
      for (const auto& [engine, path] : std::vector<std::pair<std::string, std::string>>{
               {"csv", out + "/csv"}, {"json", out + "/json"}, {"openpyxl", out + "/xlsx/tables.xlsx"}})
        for (const std::string& line : Lines(Read(engine, path)))
          if (line.rfind("table\t", 0) == 0 || line.rfind("columns\t", 0) == 0 || line.rfind("kinds\t", 0) == 0)
            names[config].push_back(line);
      const std::string columns = ReadWholeFile(dir_.File(out + "/csv/columns.csv"));
      units[config] = columns.substr(columns.find("drive,distance,number,"), 27);
      // The skin's words go into the labels.
      if (std::string(skin) == "Japanese") {
        EXPECT_THAT(columns, HasSubstr("走行距離")) << config;
      }
    }
  ASSERT_FALSE(names["English Km/h"].empty());
  for (const auto& [config, lines] : names) EXPECT_EQ(lines, names["English Km/h"]) << config;
  EXPECT_THAT(units["Japanese Km/h"], HasSubstr(",km,"));
  EXPECT_THAT(units["English mph"], HasSubstr(",mi,"));
}

// LibreOffice opens the workbook as it is: saved again by it, every value
// reads back the same and of the same type (dates as dates, the vehicle as
// the text 0000, the places in Japanese).
TEST_F(TableFormatsTest, LibreOfficeReadsTheWorkbookAsItIs) {
  if (!printed_pages::CanPrint() || !HavePython("openpyxl")) GTEST_SKIP() << "no LibreOffice or openpyxl";
  Report({"--format", "xlsx", "--out", "xlsx"});
  ASSERT_TRUE(
      CommandOutput("cd " + ShellQuoted(dir_.File("xlsx")) + " && HOME=" + ShellQuoted(dir_.File("profile")) +
                    " timeout 180 soffice --headless --norestore --convert-to xlsx --outdir resaved tables.xlsx"));
  const std::string resaved = Read("resaved", "xlsx/resaved/tables.xlsx");
  EXPECT_EQ(resaved, Read("openpyxl", "xlsx/tables.xlsx"));
  EXPECT_THAT(resaved, HasSubstr("東京都渋谷区渋谷2丁目付近"));
}

// Two runs at once into one directory, of different ranges: the directory
// holds the whole set of one of them, and what else was in it.
TEST_F(TableFormatsTest, TwoRunsAtOnceLeaveTheTablesOfOneRun) {
  fs::create_directory(dir_.File("tables"));
  std::ofstream(dir_.File("tables/notes.txt")) << "mine";
  const std::vector<std::string> ranges = {"2026-12-14", "2026-12-16"};
  for (int round = 0; round < 3; ++round) {
    std::vector<ProgramResult> results(ranges.size());
    std::vector<std::thread> runs;
    for (size_t i = 0; i < ranges.size(); ++i)
      runs.emplace_back([&, i] {
        results[i] = Quorvan({"report", "--from", ranges[i], "--to", ranges[i], "--no-addresses", "--format", "csv",
                              "--out", "tables", "logs"});
      });
    for (std::thread& run : runs) run.join();
    for (const ProgramResult& r : results) ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r);
    std::set<std::string> rangesSeen;
    for (const std::string name : {"drive", "summary", "speed", "totals"}) {
      for (const std::string& line : Lines(ReadWholeFile(dir_.File("tables/" + name + ".csv")))) {
        const std::vector<std::string> cells = Cells(std::regex_replace(line, std::regex(","), "\t"));
        if (cells.size() > 2 && cells[cells.size() - 2] != "range_from") rangesSeen.insert(cells[cells.size() - 2]);
      }
    }
    EXPECT_EQ(rangesSeen.size(), 1u) << "round " << round;
    EXPECT_EQ(ReadWholeFile(dir_.File("tables/notes.txt")), "mine");
  }
  // Nothing of the runs is left beside the directory.
  for (const auto& entry : fs::directory_iterator(dir_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tables.new"), std::string::npos) << entry.path();
}

// The display width of a line up to each of its fields: an East Asian wide
// character takes two columns (the sample's places are all of that kind).
std::vector<size_t> FieldColumns(const std::string& line) {
  std::vector<size_t> starts;
  size_t width = 0;
  int blanks = 2;
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c == ' ') {
      ++blanks;
    } else {
      if (blanks >= 2) starts.push_back(width);
      blanks = 0;
    }
    width += length >= 3 ? 2 : 1;
    i += length;
  }
  return starts;
}

TEST_F(TableFormatsTest, TripsAlignOnTheTerminalAndReadBackAlike) {
  const std::vector<std::string> range = {"--from", "2026-12-14", "--to", "2026-12-16", "logs"};
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"trips"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), range.begin(), range.end());
    const ProgramResult r = Quorvan(args);
    EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r);
    return r.out;
  };
  const std::vector<std::string> terminal = Lines(run({}));
  ASSERT_EQ(terminal.size(), 1 + 9u);  // the header and the sample's nine drives
  // Every field of a row starts where its heading starts, counted as a
  // terminal shows them; the start place is the second field.
  const std::vector<size_t> headings = FieldColumns(terminal[0]);
  for (size_t i = 1; i < terminal.size(); ++i) {
    const std::vector<size_t> fields = FieldColumns(terminal[i]);
    ASSERT_GE(fields.size(), 4u) << terminal[i];
    for (size_t f = 0; f < 4; ++f) EXPECT_EQ(fields[f], headings[f]) << terminal[i];
  }
  EXPECT_THAT(terminal[1], ::testing::StartsWith("2026-12-14 08:10:00  東京都渋谷区渋谷2丁目付近"));

  run({"--format", "csv", "--out", "trips.csv"});
  run({"--format", "json", "--out", "trips.json"});
  run({"--format", "xlsx", "--out", "trips.xlsx"});
  // A workbook is no text for a terminal.
  const ProgramResult toTerminal =
      Quorvan({"trips", "--format", "xlsx", "--from", "2026-12-14", "--to", "2026-12-14", "logs"});
  EXPECT_EQ(toTerminal.status, 2) << ::testing::PrintToString(toTerminal);
  EXPECT_THAT(toTerminal.err, HasSubstr("--format xlsx needs --out FILE"));
  EXPECT_EQ(run({"--format", "csv"}), ReadWholeFile(dir_.File("trips.csv")));
  if (!HavePython("openpyxl")) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  auto rows = [](const std::string& dump) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines(dump))
      if (line.rfind("kinds\t", 0) != 0) kept.push_back(line);
    return kept;
  };
  const std::vector<std::string> csv = rows(Read("csv", "trips.csv"));
  EXPECT_EQ(rows(Read("json", "trips.json")), csv);
  EXPECT_EQ(rows(Read("openpyxl", "trips.xlsx")), csv);
  const ReadTable trips = Parse(Read("json", "trips.json")).at("trips");
  ASSERT_EQ(trips.rows.size(), 9u);
  // The first drive as the drive and summary tables show it.
  EXPECT_EQ(trips.rows[0][trips.Column("start")], "2026-12-14T08:10:00");
  EXPECT_EQ(trips.rows[0][trips.Column("duration")], "2400");
  EXPECT_EQ(trips.rows[0][trips.Column("distance")], "25.30");
  EXPECT_EQ(trips.rows[0][trips.Column("mean_speed")], "37.95");
}

// A vehicle or place that a spreadsheet would take for a formula shows as
// text in the CSV; JSON keeps it as it is.
TEST_F(TableFormatsTest, TextThatWouldReadAsAFormulaIsWrittenAsText) {
  const ProgramResult csv = Quorvan({"trips", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "--car",
                                     "=1+2", "--format", "csv", "logs"});
  ASSERT_EQ(csv.status, 0) << ::testing::PrintToString(csv);
  EXPECT_THAT(csv.out, HasSubstr(",'=1+2,2026-12-14T00:00:00,"));
  const ProgramResult json = Quorvan({"trips", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "--car",
                                      "=1+2", "--format", "json", "logs"});
  EXPECT_THAT(json.out, HasSubstr("\"vehicle\":\"=1+2\""));
}

}  // namespace
