// The workbook package editor: cell names, how texts are stored, writing into
// an existing sheet, and packages that are no usable workbook.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/cell_reference.h"
#include "export/cell_text.h"
#include "export/workbook_package.h"
#include "tests/export/export_test_support.h"

using namespace quorvan;

namespace {

TEST(CellReference, ColumnNamesRunPastZ) {
  // Names have no digit for zero, so they run in blocks: 26 of one letter (0 to 25), 676 of two
  // (26 to 701), then three letters from 702. 16383 is the last column a sheet has; a column on
  // either side of the range gives an empty name.
  const std::pair<int, const char*> cases[] = {{0, "A"},       {25, "Z"},   {26, "AA"},  {27, "AB"},
                                               {51, "AZ"},     {52, "BA"},  {701, "ZZ"}, {702, "AAA"},
                                               {16383, "XFD"}, {16384, ""}, {-1, ""}};
  for (const auto& [column, name] : cases) {
    EXPECT_EQ(ColumnName(column), name) << column;
    if (*name) {
      // The way back: the row in the text counts from 1 and the parsed row from 0, so 7 comes back
      // as 6.
      int row = -1, parsed = -1;
      ASSERT_TRUE(ParseCellReference(std::string(name) + "7", row, parsed)) << name;
      EXPECT_EQ(parsed, column);
      EXPECT_EQ(row, 6);
    }
  }
  EXPECT_EQ(CellReference(0, 1), "B1");
  EXPECT_EQ(CellReference(1048575, 16383), "XFD1048576");
  EXPECT_EQ(CellReference(1048576, 0), "");
  int row, column;
  // A reference needs letters, then digits, with nothing before, between or after them; the row
  // runs from 1 to 1048576 and the column no further than XFD.
  for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "AAAA1", "A1B", "A-1"})
    EXPECT_FALSE(ParseCellReference(bad, row, column)) << bad;
}

TEST(CellText, OnlyPlainDecimalsBecomeNumbers) {
  // A text becomes a number only in a form that loses nothing: 0012 would lose its zeros. 15
  // digits pass and 16 fail, as a double keeps 15 decimal digits for certain; 0.000000000000001
  // passes with 16 written, since leading zeros are not significant. The full-width digits at the
  // end show that digits beyond ASCII stay text.
  const std::pair<const char*, bool> cases[] = {{"0", true},
                                                {"12345", true},
                                                {"-3", true},
                                                {"12.30", true},
                                                {"0.5", true},
                                                {"-0.25", true},
                                                {"123456789012345", true},
                                                {"0.000000000000001", true},
                                                {"1234567890123456", false},
                                                {"0012", false},
                                                {"-0", false},
                                                {"1e5", false},
                                                {"1,234", false},
                                                {"7:5", false},
                                                {" 12", false},
                                                {"12 ", false},
                                                {"+1", false},
                                                {"", false},
                                                {"-", false},
                                                {"1.", false},
                                                {".5", false},
                                                {"2026/12/14", false},
                                                {"W20261214001", false},
                                                {"0x10", false},
                                                {"１２", false}};
  for (const auto& [text, number] : cases) EXPECT_EQ(IsPlainDecimalNumber(text), number) << '"' << text << '"';
}

TEST(CellText, KeepsWhatXmlCannotCarryReadable) {
  // The literal is split because a hex escape takes in every hex digit after it: \x01b would be
  // the one character 0x1B.
  EXPECT_EQ(CellTextForXml("a\x01"
                           "b"),
            "a_x0001_b");
  EXPECT_EQ(CellTextForXml("tab\tand\nline"), "tab\tand\nline");
  // A text that already looks like an escape has its first underscore escaped, or a spreadsheet
  // program would read it back as A. _x00G1_ is no escape, since G is no hex digit, and stays.
  EXPECT_EQ(CellTextForXml("_x0041_"), "_x005F_x0041_");
  EXPECT_EQ(CellTextForXml("_x00G1_ and _x"), "_x00G1_ and _x");
  // A byte that is not part of valid UTF-8 gives one replacement character, so the three bytes of
  // the lone surrogate below give three.
  EXPECT_EQ(CellTextForXml("bad \xFF byte"), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(CellTextForXml("\xE5\xB1\xB1\xE7\x94\xB0"), "\xE5\xB1\xB1\xE7\x94\xB0");  // 山田
  EXPECT_EQ(CellTextForXml("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a lone surrogate
}

// A workbook whose data sheet already holds cells, styles and formulas.
class ExistingSheetTest : public WorkbookTest {
 protected:
  void SetUp() override {
    WorkbookTest::SetUp();
    // The rows hold what the editor must cope with: styled cells, a formula with a stored result
    // and one without, a row and cells without positions, and a gap at rows 3 and 4. The
    // calculation chain is put in so that the test can see it go.
    std::string rows =
        "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>keep</t></is></c>"
        "<c r=\"B1\" s=\"2\"><f>1+1</f><v>2</v></c><c r=\"C1\" s=\"1\"><v>3.5</v></c></row>"
        "<row><c><v>10</v></c><c><v>11</v></c></row>"  // row 2, positions left out
        "<row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t>five</t></is></c><c r=\"C5\"><f>C1*2</f></c></row>";
    WriteZip(Path("book.xlsx"), WorkbookParts({{"Other", SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                                               {kReportDataSheetName, SheetXml(rows, "A1:C5")}},
                                              /*withCalcChain=*/true));
  }
  RecordingNotifier notifier_;
};

TEST_F(ExistingSheetTest, WritesAmongExistingCellsKeepingTheRest) {
  ExcelAutomation excel(notifier_);
  ASSERT_TRUE(excel.OpenWorkbook(Path("book.xlsx"), false));
  EXPECT_TRUE(excel.WriteCell(0, 1, "replaced"));  // B1: formula cell becomes text, keeps its style
  EXPECT_TRUE(excel.WriteCell(2, 0, "first"));     // A3: a new row between rows 2 and 5
  EXPECT_TRUE(excel.WriteCell(2, 0, "row 3"));     // the last write wins
  EXPECT_TRUE(excel.WriteCell(4, 0, "A5"));        // before B5 in its row
  EXPECT_TRUE(excel.WriteCell(4, 3, "D5"));        // after C5
  EXPECT_TRUE(excel.WriteCell(1, 2, "-4.75"));     // C2 appended to the row without positions
  EXPECT_TRUE(excel.WriteCell(6, 26, "past Z"));   // AA7, after every row
  EXPECT_TRUE(excel.WriteCell(0, 2, ""));          // C1 emptied, style kept
  // Refused at once by the return value, without a message: indexes below 0, and the limits
  // themselves, which are the first indexes outside the sheet.
  EXPECT_FALSE(excel.WriteCell(-1, 0, "x"));
  EXPECT_FALSE(excel.WriteCell(0, kSheetColumnLimit, "x"));
  EXPECT_FALSE(excel.WriteCell(kSheetRowLimit, 0, "x"));
  std::string opened;
  ASSERT_TRUE(excel.SaveAndShow([&](const std::string& path) { opened = path; }));
  EXPECT_EQ(opened, Path("book.xlsx"));
  EXPECT_TRUE(excel.ShowRequested());
  EXPECT_FALSE(excel.SheetFound());
  EXPECT_TRUE(notifier_.messages.empty());
  EXPECT_EQ(Files(), std::vector<std::string>{"book.xlsx"});  // no temporary file left

  // The data sheet is the second one handed to WorkbookParts, hence sheet2.xml.
  std::string sheet = ReadZipEntry(Path("book.xlsx"), "xl/worksheets/sheet2.xml");
  EXPECT_NE(sheet.find("<c r=\"B1\" s=\"2\" t=\"inlineStr\"><is><t>replaced</t></is></c>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"C1\" s=\"1\"/>"), std::string::npos) << sheet;
  // The used range grows from A1:C5 to take in AA7, while the spans hints of the rows are dropped
  // rather than brought up to date.
  EXPECT_NE(sheet.find("<dimension ref=\"A1:AA7\"/>"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("spans="), std::string::npos);
  // Rows in order of their numbers, cells in order of their columns.
  size_t at = 0;
  // Each search starts where the last one matched, so a cell out of order is not found. A2 and B2
  // are in the list although their source cells had no positions: the saved sheet names them.
  for (const char* ref : {"A1", "B1", "C1", "A2", "B2", "C2", "A3", "A5", "B5", "C5", "D5", "AA7"}) {
    size_t found = sheet.find(std::string("r=\"") + ref + "\"", at);
    ASSERT_NE(found, std::string::npos) << ref << " in " << sheet;
    at = found;
  }
  // The formula that is gone leaves the calculation chain with it.
  EXPECT_FALSE(ZipHasEntry(Path("book.xlsx"), "xl/calcChain.xml"));
  // A relationship or content type left behind would name a part that the package no longer has.
  EXPECT_EQ(ReadZipEntry(Path("book.xlsx"), "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
  EXPECT_EQ(ReadZipEntry(Path("book.xlsx"), "[Content_Types].xml").find("calcChain"), std::string::npos);
  // Stored results can be stale or absent, as for C5, which has none and depends on the emptied
  // C1. The flag has the spreadsheet program compute them when it opens the file.
  EXPECT_NE(ReadZipEntry(Path("book.xlsx"), "xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);

  if (!HaveWorkbookReader()) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  EXPECT_EQ(RunCommand("/usr/bin/python3 " + Quoted(QUORVAN_WORKBOOK_READER) + " validate " + Quoted(Path("book.xlsx")))
                .output,
            "valid\n");
  // C1 is not in the list, as a cell with a style and no content has no value to read. The letters
  // are s for text, n for a number and f for a formula.
  std::map<std::string, ReadCell> expected = {{"A1", {'s', "keep"}}, {"B1", {'s', "replaced"}}, {"A2", {'n', "10"}},
                                              {"B2", {'n', "11"}},   {"C2", {'n', "-4.75"}},    {"A3", {'s', "row 3"}},
                                              {"A5", {'s', "A5"}},   {"B5", {'s', "five"}},     {"C5", {'f', "=C1*2"}},
                                              {"D5", {'s', "D5"}},   {"AA7", {'s', "past Z"}}};
  EXPECT_EQ(ReadSheetCells(Path("book.xlsx"), kReportDataSheetName), expected);
  EXPECT_EQ(ReadSheetCells(Path("book.xlsx"), "Other"), (std::map<std::string, ReadCell>{{"A1", {'n', "1"}}}));
}

TEST_F(ExistingSheetTest, ReleasingWithoutSavingChangesNothing) {
  std::string before = ReadFile(Path("book.xlsx"));
  {
    ExcelAutomation excel(notifier_);
    ASSERT_TRUE(excel.OpenWorkbook(Path("book.xlsx"), true));
    // Gives true although the change never reaches the file, which is written only by SaveAndShow.
    // After ReleaseExcel both calls give false.
    EXPECT_TRUE(excel.WriteCell(0, 0, "lost"));
    excel.ReleaseExcel();
    EXPECT_FALSE(excel.WriteCell(0, 0, "after release"));
    EXPECT_FALSE(excel.SaveAndShow());
  }
  EXPECT_EQ(ReadFile(Path("book.xlsx")), before);
}

TEST_F(ExistingSheetTest, FailedSaveIsToldAndLeavesNothing) {
  // The workbook is opened from a directory of its own, which can then be removed without taking
  // the scratch directory along.
  std::filesystem::create_directory(Path("sub"));
  std::filesystem::copy_file(Path("book.xlsx"), Path("sub/book.xlsx"));
  ExcelAutomation excel(notifier_);
  ASSERT_TRUE(excel.OpenWorkbook(Path("sub/book.xlsx"), false));
  EXPECT_TRUE(excel.WriteCell(0, 0, "x"));
  std::filesystem::remove_all(Path("sub"));  // nowhere to write to any more
  notifier_.ExpectContaining("Cannot save the workbook file");
  // The callback must not run after a failure, and the save must not make the directory anew.
  EXPECT_FALSE(excel.SaveAndShow([](const std::string&) { ADD_FAILURE() << "shown after a failed save"; }));
  ASSERT_EQ(notifier_.messages.size(), 1u);
  EXPECT_NE(notifier_.messages[0].text.find("Cannot save the workbook file"), std::string::npos)
      << notifier_.messages[0].text;
  EXPECT_FALSE(std::filesystem::exists(Path("sub")));
}

TEST_F(WorkbookTest, SharedFormulaIsNotTakenFromTheCellsThatShareIt) {
  // A1 holds the text of the shared formula, and A2 only points to it by si 0. A2 can be
  // overwritten alone, but without the text in A1 it would have no formula left.
  std::string rows =
      "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1*2</f><v>0</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>";
  WriteZip(Path("book.xlsx"), WorkbookParts({{kReportDataSheetName, SheetXml(rows, "A1:A2")}}));
  std::string before = ReadFile(Path("book.xlsx"));
  RecordingNotifier notifier;
  notifier.Expect("Cannot write cell A1 of the sheet EMS_DATA: it holds a formula that other cells share.");
  ExcelAutomation excel(notifier);
  ASSERT_TRUE(excel.OpenWorkbook(Path("book.xlsx"), false));
  EXPECT_TRUE(excel.WriteCell(1, 0, "the sharing cell may go"));
  // WriteCell still gives true here. The refusal comes with SaveAndShow, which then writes
  // nothing, so the accepted write to A2 is lost too.
  EXPECT_TRUE(excel.WriteCell(0, 0, "the formula's own cell may not"));
  EXPECT_FALSE(excel.SaveAndShow());
  EXPECT_EQ(notifier.Texts(),
            std::vector<std::string>{
                "Cannot write cell A1 of the sheet EMS_DATA: it holds a formula that other cells share."});
  EXPECT_EQ(ReadFile(Path("book.xlsx")), before);
}

TEST_F(WorkbookTest, TextsAreStoredSoThatTheyReadBackExactly) {
  WriteZip(Path("book.xlsx"), WorkbookParts({{kReportDataSheetName, SheetXml("")}}));
  // Texts that are easily changed on the way: markup characters, outer blanks, which a reader may
  // drop, and a carriage return, which an XML parser turns into a line feed if it is stored raw.
  // 0012 and 7:5 must stay text, while 12.30 becomes a number.
  const std::vector<std::string> texts = {"<b>&amp; \"quoted\" 'single'",
                                          "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E",  // 山田 太郎
                                          "  leading and trailing  ",
                                          "two\nlines",
                                          "with\rreturn",
                                          "tab\there",
                                          "12.30",
                                          "0012",
                                          "7:5",
                                          "\xF0\x9F\x9A\x97 car"};  // a character outside the basic plane
  RecordingNotifier notifier;
  ExcelAutomation excel(notifier);
  ASSERT_TRUE(excel.OpenWorkbook(Path("book.xlsx"), false));
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_TRUE(excel.WriteCell(int(i), 0, texts[i]));
  EXPECT_TRUE(excel.WriteCell(0, 1, "a\x01z"));
  ASSERT_TRUE(excel.SaveAndShow());
  std::string sheet = ReadZipEntry(Path("book.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<t>a_x0001_z</t>"), std::string::npos) << sheet;
  // The stored digits are those of the text. The trailing zero goes only when the reader turns the
  // value into a number, hence the 12.3 expected below.
  EXPECT_NE(sheet.find("<c r=\"A7\"><v>12.30</v></c>"), std::string::npos) << sheet;

  // The format's own escapes ("_x0001_") are read back by spreadsheet
  // programs but not by this reader; the LibreOffice test covers them.
  if (!HaveWorkbookReader()) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  std::map<std::string, ReadCell> cells = ReadSheetCells(Path("book.xlsx"), kReportDataSheetName);
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string ref = "A" + std::to_string(i + 1);
    ReadCell expected = texts[i] == "12.30" ? ReadCell{'n', "12.3"} : ReadCell{'s', texts[i]};
    EXPECT_EQ(cells[ref], expected) << ref << ": " << cells[ref].value;
  }
}

struct BadWorkbook {
  const char* name;
  std::vector<std::pair<std::string, std::string>> entries;  // empty: a text file instead of a zip
  const char* message;
};

void PrintTo(const BadWorkbook& bad, std::ostream* os) { *os << bad.name; }

class BadWorkbookTest : public WorkbookTest, public ::testing::WithParamInterface<BadWorkbook> {};

TEST_P(BadWorkbookTest, IsRefusedWithItsMessage) {
  const BadWorkbook& bad = GetParam();
  if (bad.entries.empty())
    WriteFile(Path("book.xlsm"), "this is not a zip file\n");
  else
    WriteZip(Path("book.xlsm"), bad.entries);
  std::string before = ReadFile(Path("book.xlsm"));
  RecordingNotifier notifier;
  notifier.Expect(bad.message);
  ExcelAutomation excel(notifier);
  EXPECT_FALSE(excel.OpenWorkbook(Path("book.xlsm"), false));
  EXPECT_FALSE(excel.SheetFound());
  EXPECT_FALSE(excel.WriteCell(0, 0, "x"));
  EXPECT_FALSE(excel.SaveAndShow());
  // One message in all: the calls after the failed open are refused silently.
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{bad.message});
  EXPECT_EQ(ReadFile(Path("book.xlsm")), before);
}

// The parts come by value, so the caller's list is not changed. A name that is not in the list
// changes nothing.
std::vector<std::pair<std::string, std::string>> WithPart(std::vector<std::pair<std::string, std::string>> parts,
                                                          const std::string& name, const std::string& content) {
  for (auto& part : parts)
    if (part.first == name) part.second = content;
  return parts;
}

const std::vector<std::pair<std::string, std::string>> kGoodParts =
    WorkbookParts({{kReportDataSheetName, SheetXml("")}});

// The sheet name must match exactly: ems_data and EMS_DATA with a blank at its end are both
// refused. Faults inside the sheet, such as unclosed elements or row 3 before row 2, are found at
// opening and not at saving. The last argument names each test after its case, so the names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Packages, BadWorkbookTest,
    ::testing::Values(
        BadWorkbook{"NotAZip", {}, kLoadingWorkbookFailed},
        BadWorkbook{"ZipWithoutWorkbook", {{"readme.txt", "hello"}}, kLoadingWorkbookFailed},
        BadWorkbook{"SheetNameInLowerCase", WorkbookParts({{"ems_data", SheetXml("")}}), kLoadingWorkbookFailed},
        BadWorkbook{"OnlyOtherSheets", WorkbookParts({{"Sheet1", SheetXml("")}, {"EMS_DATA ", SheetXml("")}}),
                    kLoadingWorkbookFailed},
        BadWorkbook{"SheetPartMissing",
                    [] {
                      // A copy, so the shared list stays whole. The case counts on the sheet part
                      // being the last entry.
                      auto parts = kGoodParts;
                      parts.pop_back();
                      return parts;
                    }(),
                    kLoadingWorkbookFailed},
        BadWorkbook{"SheetIsNoXml", WithPart(kGoodParts, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>"),
                    kLoadingWorkbookFailed},
        BadWorkbook{"RowsOutOfOrder",
                    WithPart(kGoodParts, "xl/worksheets/sheet1.xml", SheetXml("<row r=\"3\"/><row r=\"2\"/>")),
                    kLoadingWorkbookFailed},
        BadWorkbook{"WorkbookIsNoWorkbook", WithPart(kGoodParts, "xl/workbook.xml", "<html/>"),
                    kLoadingWorkbookFailed}),
    [](const ::testing::TestParamInfo<BadWorkbook>& info) { return info.param.name; });

TEST_F(WorkbookTest, MissingFileIsNamedInTheMessage) {
  RecordingNotifier notifier;
  notifier.ExpectContaining("Cannot open the workbook file " + Path("missing.xlsm"));
  ExcelAutomation excel(notifier);
  EXPECT_FALSE(excel.OpenWorkbook(Path("missing.xlsm"), false));
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_NE(notifier.messages[0].text.find("Cannot open the workbook file " + Path("missing.xlsm")), std::string::npos);
}

}  // namespace
