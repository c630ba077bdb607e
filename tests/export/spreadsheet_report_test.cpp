// The spreadsheet report: the form's checks, the time span, the numbering,
// and whole reports written from the shipped template and read back.
#include "export/spreadsheet_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "config/config_setup.h"
#include "export/cell_reference.h"
#include "tests/export/export_test_support.h"
#include "tests/support/printed_pages.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/sync_recorder.h"

using namespace quorvan;

namespace {

// A report table held as rows of texts.
class GridTable : public ReportTable {
 public:
  GridTable(int headerRows, std::vector<std::vector<std::string>> rows) : header_(headerRows), rows_(std::move(rows)) {}
  int RowCount() const override { return int(rows_.size()); }
  int ColumnCount() const override { return rows_.empty() ? 0 : int(rows_[0].size()); }
  int HeaderRowCount() const override { return header_; }
  std::string Text(int row, int column) const override { return rows_[row][column]; }

 private:
  int header_;
  std::vector<std::vector<std::string>> rows_;
};

// A table whose texts name their place: "t<tab>r<row>c<column>".
GridTable NamedTable(int tab, int headerRows, int rows, int columns) {
  std::vector<std::vector<std::string>> cells(rows, std::vector<std::string>(columns));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      cells[r][c] = "t" + std::to_string(tab) + "r" + std::to_string(r) + "c" + std::to_string(c);
  return GridTable(headerRows, cells);
}

// A large table made on demand.
class GeneratedTable : public ReportTable {
 public:
  GeneratedTable(int rows, int columns) : rows_(rows), columns_(columns) {}
  int RowCount() const override { return rows_; }
  int ColumnCount() const override { return columns_; }
  int HeaderRowCount() const override { return 1; }
  std::string Text(int row, int column) const override {
    return column % 2 ? std::to_string(row * 10 + column) : "row " + std::to_string(row);
  }

 private:
  int rows_, columns_;
};

ReportForm SampleForm() {
  ReportForm form;
  form.companyName = "Kanto <Fleet> & \"Sons\" 'Ltd'";
  form.branchName = "\xE6\x96\xB0\xE5\xAE\xBF";  // 新宿
  form.startHour = 7, form.startMinute = 5, form.endHour = 18, form.endMinute = 45;
  form.startMeter = 123456;
  form.carModel = "Prius";
  form.carNumber1 = "\xE5\x93\x81\xE5\xB7\x9D", form.carNumber2 = "300", form.carNumber3 = "0012";  // 品川
  form.reportNumber = "W20261214001";
  form.driverLastName = "\xE5\xB1\xB1\xE7\x94\xB0", form.driverFirstName = "\xE5\xA4\xAA\xE9\x83\x8E";  // 山田 太郎
  form.passengerLastName = "Smith", form.passengerFirstName = "";
  form.startDateText = ReportDateText(2026, 12, 14);
  form.endDateText = ReportDateText(2026, 12, 14);
  return form;
}

TEST(ReportFormTest, RangesOfTheForm) {
  struct Case {
    const char* name;
    void (*change)(ReportForm&);
    bool accepted;
  };
  const Case cases[] = {
      {"sample", [](ReportForm&) {}, true},
      {"hours and minutes at their ends",
       [](ReportForm& f) { f.startHour = 0, f.startMinute = 0, f.endHour = 23, f.endMinute = 59; }, true},
      {"start hour 24", [](ReportForm& f) { f.startHour = 24; }, false},
      {"end hour -1", [](ReportForm& f) { f.endHour = -1; }, false},
      {"start minute 60", [](ReportForm& f) { f.startMinute = 60; }, false},
      {"end minute 60", [](ReportForm& f) { f.endMinute = 60; }, false},
      {"report number of 13", [](ReportForm& f) { f.reportNumber = "W202612140001"; }, false},
      {"twelve Japanese characters",
       [](ReportForm& f) {
         f.reportNumber.clear();
         for (int i = 0; i < 12; ++i) f.reportNumber += "\xE5\xB1\xB1";
       },
       true},
      {"six characters outside the basic plane count twice",
       [](ReportForm& f) {
         f.reportNumber.clear();
         for (int i = 0; i < 7; ++i) f.reportNumber += "\xF0\x9F\x9A\x97";
       },
       false},
      {"company on two lines", [](ReportForm& f) { f.companyName = "Quorvan\nLogistics"; }, false},
      {"branch with a carriage return", [](ReportForm& f) { f.branchName = "Ginza\r"; }, false},
      {"passenger on two lines", [](ReportForm& f) { f.passengerFirstName = "a\nb"; }, false},
  };
  for (const Case& c : cases) {
    ReportForm form = SampleForm();
    c.change(form);
    std::optional<std::string> error = FindFormError(form);
    EXPECT_EQ(!error, c.accepted) << c.name << ": " << error.value_or("");
  }
  EXPECT_EQ(FindFormError([] {
              ReportForm f = SampleForm();
              f.startHour = 24;
              return f;
            }()),
            "Start hour: please enter an integer between 0 and 23.");
  EXPECT_EQ(FindFormError([] {
              ReportForm f = SampleForm();
              f.companyName = "a\nb";
              return f;
            }()),
            "Company name: please enter the text on one line.");
}

TEST(ReportSpanTest, OneToFourteenThirtyNineMinutes) {
  // The pickers' times: start at hh:mm:00, end at hh:mm:59.
  int64_t start0800 = PickerTime(2026, 12, 14, 8, 0, 0), end0800 = PickerTime(2026, 12, 14, 8, 0, 59);
  EXPECT_EQ(ReportSpanMinutes(start0800, end0800), 0);
  EXPECT_FALSE(IsReportSpanAccepted(start0800, end0800));
  int64_t dayStart = PickerTime(2026, 12, 14, 0, 0, 0), dayEnd = PickerTime(2026, 12, 14, 23, 59, 59);
  EXPECT_EQ(ReportSpanMinutes(dayStart, dayEnd), 1439);
  EXPECT_TRUE(IsReportSpanAccepted(dayStart, dayEnd));
  EXPECT_TRUE(IsReportSpanAccepted(start0800, PickerTime(2026, 12, 14, 8, 1, 59)));
  EXPECT_FALSE(IsReportSpanAccepted(dayStart, PickerTime(2026, 12, 15, 0, 0, 59)));  // 1440
  EXPECT_FALSE(IsReportSpanAccepted(end0800, start0800));                            // end before start
  // Truncated toward zero: -1741 s is -29 minutes, not -30.
  EXPECT_EQ(ReportSpanMinutes(PickerTime(2026, 12, 14, 8, 30, 0), PickerTime(2026, 12, 14, 8, 0, 59)), -29);
  // Out-of-range fields are limited like the pickers limit them.
  EXPECT_EQ(PickerTime(2026, 12, 14, 30, 75, 0), PickerTime(2026, 12, 14, 23, 59, 0));
}

TEST(ReportSpanTest, DaylightSavingDayIsShorter) {
  ScopedTimeZone zone("America/New_York");
  // 2026-03-08 has 23 hours in New York.
  int64_t start = PickerTime(2026, 3, 8, 0, 0, 0), end = PickerTime(2026, 3, 8, 23, 59, 59);
  EXPECT_EQ(ReportSpanMinutes(start, end), 1379);
  EXPECT_TRUE(IsReportSpanAccepted(start, end));
}

TEST(ReportCounterTest, NumbersWithinAndAcrossDays) {
  CIniConfigSetup config;
  config.SetValue(CFG_LastRunDay, "20261214");
  config.SetValue(CFG_LastReportNum, "0");
  ReportCounter counter = StartOfDayBookkeeping(config, "20261214");
  EXPECT_EQ(NextReportNumber(counter), "W20261214001");
  ++counter.reportCounter;
  EXPECT_EQ(NextReportNumber(counter), "W20261214002");
  config.SetValue(CFG_LastReportNum, "1");
  counter = StartOfDayBookkeeping(config, "20261214");  // a second start on the same day keeps counting
  EXPECT_EQ(NextReportNumber(counter), "W20261214002");
  config.SetValue(CFG_LastReportNum, "41");
  counter = StartOfDayBookkeeping(config, "20261215");  // a new day starts again
  EXPECT_EQ(counter.reportCounter, 0);
  EXPECT_EQ(NextReportNumber(counter), "W20261215001");
  counter.reportCounter = 9;
  EXPECT_EQ(NextReportNumber(counter), "W20261215010");
  EXPECT_EQ(ReportDateText(2026, 1, 5), "2026/01/05");
}

TEST(ReportLayoutTest, DriveAndSummaryLeaveTheirLastRowOut) {
  for (int tab = 0; tab < kReportTabCount; ++tab)
    EXPECT_EQ(LastReportedGridRow(tab, 5), tab == 0 || tab == 7 ? 3 : 4) << tab;
}

class SpreadsheetReportTest : public WorkbookTest {
 protected:
  void SetUp() override {
    WorkbookTest::SetUp();
    // Tab sizes: header rows, rows in all, columns.
    tables_ = {NamedTable(0, 1, 4, 6), NamedTable(1, 1, 3, 5),  NamedTable(2, 1, 1, 5), NamedTable(3, 1, 3, 5),
               NamedTable(4, 2, 4, 4), NamedTable(5, 1, 2, 30), NamedTable(6, 1, 3, 3), NamedTable(7, 1, 5, 2)};
    content_.form = SampleForm();
    const char* titles[] = {"Drive report",      "Parking report", "Acceleration report", "Braking report",
                            "Over-speed report", "Fuel report",    "Speed report",        "Summary"};
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      content_.titles[tab] = titles[tab];
      content_.tables[tab] = &tables_[tab];
    }
    content_.tables[3] = nullptr;  // a tab without a table
    content_.ecoSpeed = 80.9;
    content_.speedInterval = 60;
  }

  std::map<std::string, ReadCell> ExpectedData() const {
    std::map<std::string, ReadCell> cells;
    auto text = [&](const std::string& ref, const std::string& value) { cells[ref] = {'s', value}; };
    for (int tab = 0; tab < kReportTabCount; ++tab) text(ColumnName(tab) + "1", content_.titles[tab]);
    const ReportForm& f = content_.form;
    text("A2", "W20261214001");
    text("A3", f.companyName), text("B3", f.branchName);
    text("A4", "2026/12/14"), text("B4", "7:5");
    text("A5", "2026/12/14"), text("B5", "18:45");
    cells["A6"] = {'n', "123456"};
    text("A7", "Prius"), text("B7", "\xE5\x93\x81\xE5\xB7\x9D-300-0012");
    text("A8", f.driverLastName), text("B8", f.driverFirstName);
    text("A9", "Smith");
    cells["A10"] = {'n', "80"}, cells["B10"] = {'n', "60"};
    // Blocks from row 12: title, rows, one empty row. The table's row at
    // each sheet row, by hand: tab 0 rows 1-2 (row 3 left out), tab 1 rows
    // 1-2, tab 2 none, tab 3 none, tab 4 rows 2-3, tab 5 row 1, tab 6 rows
    // 1-2, tab 7 rows 1-3 (row 4 left out).
    const std::vector<std::tuple<int, int, std::vector<int>>> blocks = {
        {0, 12, {1, 2}}, {1, 16, {1, 2}}, {2, 20, {}},     {3, 22, {}},
        {4, 24, {2, 3}}, {5, 28, {1}},    {6, 31, {1, 2}}, {7, 35, {1, 2, 3}}};
    for (const auto& [tab, titleRow, rows] : blocks) {
      text("A" + std::to_string(titleRow), content_.titles[tab]);
      for (size_t k = 0; k < rows.size(); ++k)
        for (int c = 0; c < tables_[tab].ColumnCount(); ++c)
          text(ColumnName(c) + std::to_string(titleRow + 1 + int(k)), tables_[tab].Text(rows[k], c));
    }
    return cells;
  }

  // What the shipped template's printable sheet reads from J1 on: per tab
  // its rows, the line its section starts on and its column headers; the
  // lines needed; the rows the drive and summary blocks leave out. The
  // lines by hand, with 41 lines on page 1 and a section taking 3 lines of
  // title and headers, its rows (at least one), its total and one empty line.
  std::map<std::string, ReadCell> ExpectedLayoutCells() const {
    std::map<std::string, ReadCell> cells;
    auto number = [&](const std::string& ref, int value) { cells[ref] = {'n', std::to_string(value)}; };
    const int rows[] = {2, 2, 0, 0, 2, 1, 2, 3};
    // Left panel: drive 0-5 (two rows, total), parking 7-11, acceleration
    // 13-16 ("no entries"), braking 18-21, over-speed 23-27. Right panel:
    // summary 0-6, fuel 8-12 (its last row is the total), speed 14-17.
    const int starts[] = {0, 7, 13, 18, 23, 8, 14, 0};
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      std::string row = std::to_string(tab + 1);
      number("J" + row, rows[tab]);
      number("K" + row, starts[tab]);
      if (tab == 3) continue;  // no table
      const GridTable& table = tables_[tab];
      for (int c = 0; c < table.ColumnCount(); ++c) {
        std::string header = table.Text(0, c);
        if (table.HeaderRowCount() == 2) header += "\n" + table.Text(1, c);
        cells[ColumnName(11 + c) + row] = {'s', header};
      }
    }
    number("J9", 28);
    for (const auto& [tab, row] : {std::pair{0, 9}, std::pair{7, 10}})
      for (int c = 0; c < tables_[tab].ColumnCount(); ++c)
        cells[ColumnName(11 + c) + std::to_string(row)] = {'s', tables_[tab].Text(tables_[tab].RowCount() - 1, c)};
    return cells;
  }

  bool Write(const std::string& templatePath, const std::string& target) {
    return WriteSpreadsheetReport(templatePath, target, content_, notifier_);
  }

  std::vector<GridTable> tables_;
  ReportContent content_;
  RecordingNotifier notifier_;
};

TEST_F(SpreadsheetReportTest, ReportFromTheShippedTemplateReadsBack) {
  std::string shown;
  ASSERT_TRUE(WriteSpreadsheetReport(ShippedTemplate(), Path("W20261214001.xlsm"), content_, notifier_,
                                     [&](const std::string& path) { shown = path; }))
      << ::testing::PrintToString(notifier_.messages);
  EXPECT_TRUE(notifier_.messages.empty());
  EXPECT_EQ(shown, Path("W20261214001.xlsm"));
  EXPECT_EQ(Files(), std::vector<std::string>{"W20261214001.xlsm"});
  std::string sheet = ReadZipEntry(Path("W20261214001.xlsm"), "xl/worksheets/sheet2.xml");
  EXPECT_NE(sheet.find("r=\"AD29\""), std::string::npos);  // the fuel table's 30th column

  if (!HaveWorkbookReader()) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  const std::string reader = "/usr/bin/python3 " + Quoted(QUORVAN_WORKBOOK_READER);
  std::map<std::string, ReadCell> expected = ExpectedData();
  expected.merge(ExpectedLayoutCells());
  EXPECT_EQ(ReadSheetCells(Path("W20261214001.xlsm"), kReportDataSheetName), expected);
  // The print area ends with the last line used: 28 lines from row 7.
  EXPECT_NE(ReadZipEntry(Path("W20261214001.xlsm"), "xl/workbook.xml").find("Report!$A$1:$P$34<"), std::string::npos);
  // Every part but the two sheets and the workbook part (its print area),
  // the VBA project among them, is the template's, compressed bytes and
  // all; the report sheet keeps its formulas and gains their results.
  CommandResult same =
      RunCommand(reader + " compare " + Quoted(ShippedTemplate()) + " " + Quoted(Path("W20261214001.xlsm")) +
                 " xl/worksheets/sheet1.xml xl/worksheets/sheet2.xml xl/workbook.xml");
  EXPECT_EQ(same.output, "same\n");
  EXPECT_EQ(RunCommand(reader + " validate " + Quoted(Path("W20261214001.xlsm"))).output, "valid\n");
  EXPECT_EQ(ReadSheetCells(Path("W20261214001.xlsm"), "Report"), ReadSheetCells(ShippedTemplate(), "Report"));
}

TEST_F(SpreadsheetReportTest, ReplacesAnExistingReport) {
  WriteFile(Path("report.xlsm"), "an older report");
  ASSERT_TRUE(Write(ShippedTemplate(), Path("report.xlsm"))) << ::testing::PrintToString(notifier_.messages);
  EXPECT_EQ(ReadZipEntry(Path("report.xlsm"), "xl/vbaProject.bin"),
            ReadZipEntry(ShippedTemplate(), "xl/vbaProject.bin"));
  EXPECT_EQ(Files(), std::vector<std::string>{"report.xlsm"});
}

// A link planted at the report's path is replaced, never followed; the
// report reaches the disk before it takes its name, and its name after.
TEST_F(SpreadsheetReportTest, AReportReplacesALinkAtItsPathAndIsSyncedIntoPlace) {
  WriteFile(Path("victim"), "precious");
  ASSERT_EQ(symlink(Path("victim").c_str(), Path("report.xlsm").c_str()), 0);
  sync_recorder::Take();
  ASSERT_TRUE(Write(ShippedTemplate(), Path("report.xlsm"))) << ::testing::PrintToString(notifier_.messages);
  EXPECT_TRUE(sync_recorder::SyncedIntoPlace(sync_recorder::Take(), Path("report.xlsm")));
  EXPECT_EQ(ReadFile(Path("victim")), "precious");
  struct stat st;
  ASSERT_EQ(lstat(Path("report.xlsm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadZipEntry(Path("report.xlsm"), "xl/vbaProject.bin"),
            ReadZipEntry(ShippedTemplate(), "xl/vbaProject.bin"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"report.xlsm", "victim"}));
}

// A workbook with a report sheet and the data sheet whose workbook part
// holds the given defined names (their XML).
void WriteWorkbookWithNames(const std::string& path, const std::string& names) {
  std::vector<std::pair<std::string, std::string>> parts =
      WorkbookParts({{"Report", SheetXml("")}, {kReportDataSheetName, SheetXml("")}});
  for (auto& [name, content] : parts)
    if (name == "xl/workbook.xml")
      content.replace(content.find("<calcPr"), 0, "<definedNames>" + names + "</definedNames>");
  WriteZip(path, parts);
}

struct BadReport {
  const char* name;
  void (*prepare)(SpreadsheetReportTest&, std::string& templatePath, std::string& target);
  const char* message;  // the start of the message
};

void PrintTo(const BadReport& bad, std::ostream* os) { *os << bad.name; }

class BadReportTest : public SpreadsheetReportTest, public ::testing::WithParamInterface<BadReport> {
 public:
  using SpreadsheetReportTest::content_;
  using SpreadsheetReportTest::Path;
  using SpreadsheetReportTest::tables_;
};

TEST_P(BadReportTest, IsToldAndLeavesNoReport) {
  std::string templatePath = ShippedTemplate(), target = Path("report.xlsm");
  GetParam().prepare(*this, templatePath, target);
  std::vector<std::string> before = Files();
  std::string oldTarget = std::filesystem::exists(target) ? ReadFile(target) : "";
  notifier_.ExpectContaining(GetParam().message);
  EXPECT_FALSE(Write(templatePath, target));
  ASSERT_EQ(notifier_.messages.size(), 1u) << ::testing::PrintToString(notifier_.messages);
  EXPECT_EQ(notifier_.messages[0].text.rfind(GetParam().message, 0), 0u) << notifier_.messages[0].text;
  EXPECT_EQ(Files(), before);  // nothing new, no temporary file
  if (std::filesystem::exists(target)) {
    EXPECT_EQ(ReadFile(target), oldTarget);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadReportTest,
    ::testing::Values(
        BadReport{"TemplateMissing",
                  [](SpreadsheetReportTest& t, std::string& tp, std::string&) {
                    tp = static_cast<BadReportTest&>(t).Path("none.xlsm");
                  },
                  "Cannot find the report template"},
        BadReport{"TemplateNotAZip",
                  [](SpreadsheetReportTest& t, std::string& tp, std::string&) {
                    tp = static_cast<BadReportTest&>(t).Path("template.xlsm");
                    WriteFile(tp, "PK but not really");
                  },
                  kLoadingWorkbookFailed},
        BadReport{"TemplateZipNotAWorkbook",
                  [](SpreadsheetReportTest& t, std::string& tp, std::string&) {
                    tp = static_cast<BadReportTest&>(t).Path("template.xlsm");
                    WriteZip(tp, {{"mimetype", "application/zip"}});
                  },
                  kLoadingWorkbookFailed},
        BadReport{"TemplateSheetInLowerCase",
                  [](SpreadsheetReportTest& t, std::string& tp, std::string&) {
                    tp = static_cast<BadReportTest&>(t).Path("template.xlsm");
                    WriteZip(tp, WorkbookParts({{"ems_data", SheetXml("")}}));
                  },
                  kLoadingWorkbookFailed},
        BadReport{"TemplateLayoutNotUnderstood",
                  [](SpreadsheetReportTest& t, std::string& tp, std::string&) {
                    tp = static_cast<BadReportTest&>(t).Path("template.xlsm");
                    WriteWorkbookWithNames(
                        tp, "<definedName name=\"QuorvanReportLayout\">\"sheet Report; area J1\"</definedName>");
                  },
                  "The report template's printable sheet cannot be laid out: sheet, area, pages"},
        BadReport{
            "TemplateLayoutWithoutPrintArea",
            [](SpreadsheetReportTest& t, std::string& tp, std::string&) {
              tp = static_cast<BadReportTest&>(t).Path("template.xlsm");
              WriteWorkbookWithNames(tp,
                                     "<definedName name=\"QuorvanReportLayout\">\"sheet Report; area J1; "
                                     "pages 10 12; capacity 40; lines 3 3 1; panel 0\"</definedName>");
            },
            "The report template's printable sheet cannot be laid out: there is no print area on the sheet Report."},
        BadReport{"TargetReadOnly",
                  [](SpreadsheetReportTest&, std::string&, std::string& target) {
                    WriteFile(target, "kept");
                    chmod(target.c_str(), 0444);
                  },
                  "Cannot write the report file"},
        BadReport{"TargetIsADirectory",
                  [](SpreadsheetReportTest&, std::string&, std::string& target) {
                    std::filesystem::create_directory(target);
                  },
                  "Cannot write the report file"},
        BadReport{"TargetDirectoryMissing",
                  [](SpreadsheetReportTest& t, std::string&, std::string& target) {
                    target = static_cast<BadReportTest&>(t).Path("missing/report.xlsm");
                  },
                  "Cannot write the report file"},
        BadReport{"ReportNumberTooLong",
                  [](SpreadsheetReportTest& t, std::string&, std::string&) {
                    static_cast<BadReportTest&>(t).content_.form.reportNumber = "W202612140001";
                  },
                  "Report number:"},
        BadReport{"MoreRowsThanASheetHolds",
                  [](SpreadsheetReportTest& t, std::string&, std::string&) {
                    static GeneratedTable huge(kSheetRowLimit, 3);
                    static_cast<BadReportTest&>(t).content_.tables[6] = &huge;
                  },
                  "The report needs"},
        BadReport{"MoreColumnsThanASheetHolds",
                  [](SpreadsheetReportTest& t, std::string&, std::string&) {
                    static GeneratedTable wide(3, kSheetColumnLimit + 1);
                    static_cast<BadReportTest&>(t).content_.tables[1] = &wide;
                  },
                  "A report table has"}),
    [](const ::testing::TestParamInfo<BadReport>& info) { return info.param.name; });

// A report longer than the printable sheet has lines for is printed up to
// there, and the user is told; the data sheet holds every row.
TEST_F(SpreadsheetReportTest, AReportLongerThanThePrintableSheetIsToldAndPrintedUpToItsEnd) {
  GeneratedTable drive(1202, 4);  // a header row, 1200 rows, the total row
  content_.tables[0] = &drive;
  const std::string told =
      "The printable sheet Report holds 1121 lines and this report needs 1311: the printed report stops there. The "
      "sheet EMS_DATA holds every row.";
  notifier_.Expect(told);
  ASSERT_TRUE(Write(ShippedTemplate(), Path("long.xlsm"))) << ::testing::PrintToString(notifier_.messages);
  ASSERT_EQ(notifier_.messages.size(), 1u);
  // 41 lines on page 1 and 45 on each of the 24 later pages. The drive
  // section's 1201 lines take 38 on page 1 and 42 on each later page: 27
  // pages and 29 lines on the 28th (ending with line 1288); parking ends on
  // 1294, acceleration on 1299, braking starts page 29 (1301) and
  // over-speed ends with line 1311.
  EXPECT_EQ(notifier_.messages[0].text, told);
  EXPECT_NE(ReadZipEntry(Path("long.xlsm"), "xl/workbook.xml").find("Report!$A$1:$P$1127<"), std::string::npos);
  EXPECT_NE(ReadZipEntry(Path("long.xlsm"), "xl/worksheets/sheet2.xml").find("<t>row 1200</t>"), std::string::npos);
}

TEST_F(SpreadsheetReportTest, LargeTableIsWrittenInFull) {
  GeneratedTable large(100001, 8);  // one header row and 100,000 rows
  content_.tables[6] = &large;
  notifier_.ExpectContaining("the printed report stops there");  // the data sheet holds it all
  ASSERT_TRUE(Write(ShippedTemplate(), Path("large.xlsm"))) << ::testing::PrintToString(notifier_.messages);
  std::string sheet = ReadZipEntry(Path("large.xlsm"), "xl/worksheets/sheet2.xml");
  // The speed block's title row follows the blocks before it; its rows follow.
  int titleRow = 31;
  std::string lastRow = std::to_string(titleRow + 100000);
  EXPECT_NE(sheet.find("<row r=\"" + lastRow + "\"><c r=\"A" + lastRow +
                       "\" t=\"inlineStr\"><is><t>row 100000</t></is></c><c r=\"B" + lastRow + "\"><v>1000001</v></c>"),
            std::string::npos);
  size_t rows = 0;
  for (size_t at = sheet.find("<row "); at != std::string::npos; at = sheet.find("<row ", at + 1)) ++rows;
  // The header block's ten rows, eight titles, and the tables' rows.
  EXPECT_EQ(rows, 10u + 8 + (2 + 2 + 0 + 0 + 2 + 1 + 100000 + 3));
}

// Printed with LibreOffice, a long drive table runs over pages: each page
// repeats the section's title and column headers above its rows, no row is
// lost, and no page is empty.
TEST_F(SpreadsheetReportTest, ALongTablePrintsItsHeadersOnEveryPage) {
  if (!printed_pages::CanPrint()) GTEST_SKIP() << "LibreOffice or the PDF tools are not installed";
  GridTable drive = NamedTable(0, 1, 302, 4);  // a header row, 300 rows, the total row
  content_.tables[0] = &drive;
  ASSERT_TRUE(Write(ShippedTemplate(), Path("long.xlsm"))) << ::testing::PrintToString(notifier_.messages);
  std::optional<std::vector<std::string>> pages = printed_pages::PrintedPages(Path("long.xlsm"), Path("print"));
  ASSERT_TRUE(pages);
  // Page 1 has 41 lines: title and headers, rows 1-38. Each later page has
  // 45: title and headers again, 42 rows. Rows 291-300 and the total on page 8.
  ASSERT_EQ(pages->size(), 8u);
  for (size_t page = 0; page < pages->size(); ++page) {
    const std::string& text = (*pages)[page];
    int first = page == 0 ? 1 : 39 + int(page - 1) * 42, last = std::min(300, first + (page == 0 ? 37 : 41));
    EXPECT_NE(text.find(page == 0 ? "Drive report\n" : "Drive report (continued)"), std::string::npos) << page;
    EXPECT_NE(text.find("t0r0c2"), std::string::npos) << page;  // the place column's header
    EXPECT_NE(text.find("t0r" + std::to_string(first) + "c2"), std::string::npos) << page;
    EXPECT_NE(text.find("t0r" + std::to_string(last) + "c2"), std::string::npos) << page;
    EXPECT_NE(text.find("W20261214001"), std::string::npos) << page;  // the title bar
    std::string compact = text;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    EXPECT_NE(compact.find("\n" + std::to_string(page + 1) + "/8\n"), std::string::npos) << page;  // the footer
  }
  EXPECT_NE(pages->back().find("t0r301c2"), std::string::npos);  // the total row
  EXPECT_NE(pages->back().find("Over-speed report"), std::string::npos);
}

TEST_F(SpreadsheetReportTest, LibreOfficeOpensTheReportAndComputesTheReportSheet) {
  if (RunCommand("command -v soffice").status != 0) GTEST_SKIP() << "LibreOffice is not installed";
  // Texts that need the format's own escapes: a control character, and a
  // text that looks like such an escape.
  content_.form.passengerFirstName = "_x0041_ and \x01";
  ASSERT_TRUE(Write(ShippedTemplate(), Path("report.xlsm"))) << ::testing::PrintToString(notifier_.messages);
  std::filesystem::create_directory(Path("out"));
  std::filesystem::create_directory(Path("home"));
  // Every sheet to its own CSV file, in UTF-8.
  CommandResult converted =
      RunCommand("cd " + Quoted(Path("out")) + " && HOME=" + Quoted(Path("home")) +
                 " timeout 120 soffice --headless --norestore --convert-to "
                 "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' " +
                 Quoted(Path("report.xlsm")));
  ASSERT_EQ(converted.status, 0) << converted.output << converted.errors;
  std::string data = ReadFile(Path("out/report-EMS_DATA.csv"));
  std::string report = ReadFile(Path("out/report-Report.csv"));
  ASSERT_FALSE(data.empty()) << converted.output << converted.errors;
  EXPECT_NE(data.find("7:5"), std::string::npos) << data;
  EXPECT_NE(data.find("t7r3c1"), std::string::npos);
  EXPECT_NE(data.find("Smith,_x0041_ and \x01,"), std::string::npos) << data;
  // The summary's last row is left out of its block; only the printable
  // sheet's helper row beside the header block holds it.
  EXPECT_NE(data.find("t7r4c1"), std::string::npos);
  EXPECT_EQ(data.find("t7r4c1"), data.rfind("t7r4c1"));
  // The report sheet's formulas show the written values.
  EXPECT_NE(report.find("W20261214001"), std::string::npos) << report;
  EXPECT_NE(report.find("\"Kanto <Fleet> & \"\"Sons\"\" 'Ltd'\""), std::string::npos) << report;
  EXPECT_NE(report.find("2026/12/14 07:05"), std::string::npos) << report;
  EXPECT_NE(report.find("\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E"), std::string::npos) << report;
  EXPECT_NE(report.find("t0r1c0 t0r1c1"), std::string::npos) << report;
}

}  // namespace

namespace {

// The shipped templates are what their script makes (compared part by part: the
// compressed bytes depend on the zlib at hand).
TEST_F(WorkbookTest, ShippedTemplatesAreWhatTheirScriptMakes) {
  if (RunCommand("test -x /usr/bin/python3").status != 0) GTEST_SKIP() << "no /usr/bin/python3";
  CommandResult made =
      RunCommand("/usr/bin/python3 " + Quoted(std::string(QUORVAN_SOURCE_DIR) + "/scripts/make_report_template.py") +
                 " " + Quoted(dir_));
  ASSERT_EQ(made.status, 0) << made.output << made.errors;
  for (const char* name : {"report_template.xlsm", "report_template_Japanese.xlsm"}) {
    std::string shippedPath = std::string(QUORVAN_SOURCE_DIR) + "/data/template/" + name;
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                             "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                             "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/vbaProject.bin"}) {
      std::string shipped = ReadZipEntry(shippedPath, part);
      EXPECT_FALSE(shipped.empty()) << name << " " << part;
      EXPECT_EQ(ReadZipEntry(Path(name), part), shipped) << name << " " << part;
    }
  }
}

}  // namespace
