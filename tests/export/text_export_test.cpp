/*
 * Pins down the text export of a report grid: three heading lines, then a line for each grid row,
 * stored as UTF-16. The content tests compare the string that TextExportContent builds, with no
 * file involved. The file tests run WriteTextExport in a scratch directory and read the bytes
 * back, and the failure tests also look through the directory for leftovers.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "analysis/report_grid.h"
#include "export/text_export.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

// Takes the column count apart from the rows, so that a case can have a row without cells in a
// grid of no columns. The counts are set before the cells are filled in.
ReportGrid Grid(int columns, std::vector<std::vector<std::string>> rows, int headerRows = 1) {
  ReportGrid grid;
  grid.SetColumnCount(columns);
  grid.SetRowCount(static_cast<int>(rows.size()));
  grid.SetFixedRowCount(headerRows);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) grid.SetItemText(static_cast<int>(r), static_cast<int>(c), rows[r][c]);
  return grid;
}

TEST(TextExport, HeadingsPadToTheColumnsAndEveryCellEndsInATab) {
  struct Case {
    const char* name;
    ReportGrid grid;
    std::u16string expected;
  };
  // A heading gets one tab fewer than there are columns, a grid row one tab after each cell: with
  // 4 columns that is 3 tabs after T and 4 in the Date line. With 0 columns the row is a bare line
  // end.
  const Case cases[] = {
      {"four columns, header only", Grid(4, {{"Date", "Time", "Place", "Km"}}),
       u"T\t\t\t\r\nC1\t\t\t\r\nC2\t\t\t\r\nDate\tTime\tPlace\tKm\t\r\n"},
      {"one column", Grid(1, {{"A"}, {"b"}}), u"T\r\nC1\r\nC2\r\nA\t\r\nb\t\r\n"},
      {"a tab inside a cell shifts its line", Grid(2, {{"x\ty", "z"}}), u"T\t\r\nC1\t\r\nC2\t\r\nx\ty\tz\t\r\n"},
      {"no columns", Grid(0, {{}}), u"T\r\nC1\r\nC2\r\n\r\n"},
      {"texts beyond ASCII", Grid(1, {{"東京都港区芝公園4丁目付近"}}),
       u"T\r\nC1\r\nC2\r\n東京都港区芝公園4丁目付近\t\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextExportContent(c.grid, "T", "C1", "C2"), c.expected) << c.name;
}

// A cell a spreadsheet would take for a formula shows as text; numbers and
// the lone "-" of no value are no formulas, and stay as they are.
TEST(TextExport, TextThatWouldReadAsAFormulaGetsALeadingApostrophe) {
  // The whole form decides, not the sign alone: -12 and -3.50 stay, -1e5 and -A1 get the
  // apostrophe.
  const struct {
    const char* cell;
    const char16_t* written;
  } cases[] = {
      {"=1+2", u"'=1+2"},   {"=HYPERLINK(\"x\")", u"'=HYPERLINK(\"x\")"},
      {"+81 3", u"'+81 3"}, {"@SUM(A1)", u"'@SUM(A1)"},
      {"-A1", u"'-A1"},     {"\r=1", u"'\r=1"},
      {"\t=1", u"'\t=1"},   {"-1e5", u"'-1e5"},
      {"-", u"-"},          {"-12", u"-12"},
      {"-3.50", u"-3.50"},  {"12.00", u"12.00"},
      {"a=b", u"a=b"},      {"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextExportContent(Grid(1, {{c.cell}}), "T", "", ""),
              std::u16string(u"T\r\n\r\n\r\n") + c.written + u"\t\r\n")
        << c.cell;
  EXPECT_EQ(TextExportContent(Grid(1, {{"x"}}), "=T", "", ""), u"'=T\r\n\r\n\r\nx\t\r\n");
}

TEST(TextExport, TheFileIsUtf16LittleEndianWithAByteOrderMark) {
  ScratchDirectory dir;
  const std::string path = dir.File("drive.csv");
  ASSERT_TRUE(WriteTextExport(path, Grid(1, {{"é"}}), "T", "", ""));
  // The length is given because the text holds zero bytes and would otherwise end after the T: 2
  // bytes of mark, 2 for T, 12 for three line ends, 2 for é, 2 for the tab and 4 for the last line
  // end make 24.
  EXPECT_EQ(ReadWholeFile(path), std::string("\xFF\xFET\0\r\0\n\0\r\0\n\0\r\0\n\0\xE9\0\t\0\r\0\n\0", 24));
}

TEST(TextExport, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
  ScratchDirectory dir;
  std::string error;
  EXPECT_FALSE(WriteTextExport(dir.File("missing/drive.csv"), Grid(1, {{"a"}}), "T", "", "", &error));
  EXPECT_NE(error.find("missing/drive.csv"), std::string::npos) << error;
  EXPECT_FALSE(WriteTextExport(dir.Path(), Grid(1, {{"a"}}), "T", "", "", &error));  // a directory
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
  // No temporary file beside the directory either.
  const std::string name = std::filesystem::path(dir.Path()).filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir.Path()).parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind(name + ".", 0), 0u) << entry.path();
}

// A small file reaches the disk only when it is closed, so a full disk shows
// there; the message must still name the cause and the old file stay.
TEST(TextExport, AFullDiskAtTheEndIsReportedWithItsCause) {
  ScratchDirectory dir;
  const std::string path = dir.File("drive.csv");
  ASSERT_TRUE(WriteTextExport(path, Grid(1, {{"old"}}), "T", "", ""));
  const std::string before = ReadWholeFile(path);
  std::string error;
  {
    // The old file is written before the limit applies, and the braces end the limit object before
    // the checks. The new content would take 90 bytes.
    FileSizeLimit limit(16);
    EXPECT_FALSE(WriteTextExport(path, Grid(1, {{"a longer table than the disk holds"}}), "T", "", "", &error));
  }
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(path), before);
  // Nothing but the old file is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
