/*
 * Pins down the behaviour of ReportGrid, an in-memory table whose cells hold text, style, kind and
 * value and which the report builders fill. The tests size a grid first, because cells exist only
 * inside the row and column counts, then write and read back with the row given before the column.
 * They cover bad indices, the limited style pools, merged blocks that move with inserted rows, the
 * sharing out of column widths, and number and date cells.
 */
#include "analysis/report_grid.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

TEST(ReportGrid, SizesAndDefaults) {
  ReportGrid grid;
  grid.SetColumnCount(3);
  grid.SetRowCount(4);
  grid.SetFixedRowCount(2);
  EXPECT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetFixedRowCount(), 2);
  EXPECT_EQ(grid.GetItemFormat(3, 2), kDefaultCellFormat);
  EXPECT_EQ(grid.GetItemBkColour(3, 2), kDefaultColour);
  EXPECT_EQ(grid.GetItemFont(3, 2).weight, 400);
  EXPECT_EQ(grid.GetRowHeight(0), ReportGrid::kDefaultRowHeight);
  // Cells outside the table are ignored and read empty.
  EXPECT_FALSE(grid.SetItemText(4, 0, "x"));
  EXPECT_FALSE(grid.SetItemText(0, -1, "x"));
  EXPECT_EQ(grid.GetItemText(9, 9), "");
  EXPECT_EQ(grid.GetItemData(-1, 0), 0);
  // A fixed count above the table's size is cut to its 4 rows.
  grid.SetFixedRowCount(10);
  EXPECT_EQ(grid.GetFixedRowCount(), 4);
}

TEST(ReportGrid, CellsKeepTextStyleAndDataThroughResizes) {
  ReportGrid grid;
  grid.SetColumnCount(2);
  grid.SetRowCount(2);
  grid.SetItemText(1, 1, "b");
  grid.SetItemData(1, 1, 123456);
  grid.SetItemFormat(1, 1, kCentredFormat);
  grid.SetItemBkColour(1, 1, GridRgb(240, 240, 240));
  // A font is set whole: read it, change a field, write it back. The neighbour in column 0 must
  // keep weight 400, so the write may not reach into a font that both cells use.
  GridFont bold = grid.GetItemFont(1, 1);
  bold.weight = 700;
  grid.SetItemFont(1, 1, bold);
  grid.SetColumnCount(4);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.GetItemText(1, 1), "b");
  EXPECT_EQ(grid.GetItemData(1, 1), 123456);
  EXPECT_EQ(grid.GetItemFormat(1, 1), 37u);
  EXPECT_EQ(grid.GetItemBkColour(1, 1), 0xF0F0F0u);
  EXPECT_EQ(grid.GetItemFont(1, 1).weight, 700);
  EXPECT_EQ(grid.GetItemFont(1, 0).weight, 400);
  // Dropping column 1 puts the cell outside the table, so its text reads empty from here on.
  grid.SetColumnCount(1);
  EXPECT_EQ(grid.GetItemText(1, 1), "");
}

TEST(ReportGrid, StylePoolsRefuseTheTwoHundredFiftySeventhColour) {
  ReportGrid grid;
  grid.SetColumnCount(1);
  grid.SetRowCount(300);
  // Together with the default colour these 255 make 256 entries. The next new colour is refused
  // and its cell keeps the default, while a colour already in the pool needs no further place.
  for (int r = 0; r < 255; ++r) ASSERT_TRUE(grid.SetItemBkColour(r, 0, GridRgb(r, 1, 2)));
  EXPECT_FALSE(grid.SetItemBkColour(299, 0, GridRgb(1, 2, 3)));
  EXPECT_EQ(grid.GetItemBkColour(299, 0), kDefaultColour);
  EXPECT_TRUE(grid.SetItemBkColour(299, 0, GridRgb(5, 1, 2)));  // an existing colour still fits
}

TEST(ReportGrid, InsertRowAppendsOrInsertsAndMovesMerges) {
  ReportGrid grid;
  grid.SetColumnCount(2);
  grid.SetRowCount(1);
  // As an argument -1 means append; as a result it means the row was refused, as for 99 and -2
  // below. On success the new row's index is returned.
  EXPECT_EQ(grid.InsertRow("", -1), 1);
  EXPECT_EQ(grid.InsertRow("", -1), 2);
  grid.SetItemText(1, 1, "one");
  grid.SetItemText(2, 1, "two");
  grid.MergeCells(1, 1, 2, 1);
  // Inserting at the block's first row pushes the whole block down, from rows 1-2 to 2-3. The
  // later insertion at row 3 lands behind its first row and stretches it to 2-4.
  EXPECT_EQ(grid.InsertRow("head", 1), 1);
  EXPECT_EQ(grid.GetItemText(1, 0), "head");
  EXPECT_EQ(grid.GetItemText(2, 1), "one");
  GridMerge merge;
  ASSERT_TRUE(grid.GetMergedRange(3, 1, merge));
  EXPECT_EQ(merge.firstRow, 2);
  EXPECT_EQ(merge.lastRow, 3);
  // A row inserted inside a merge makes it taller.
  grid.InsertRow("", 3);
  ASSERT_TRUE(grid.GetMergedRange(4, 1, merge));
  EXPECT_EQ(merge.lastRow, 4);
  EXPECT_EQ(grid.InsertRow("", 99), -1);
  EXPECT_EQ(grid.InsertRow("", -2), -1);
}

TEST(ReportGrid, MergesAnswerForEveryCellOfTheBlock) {
  ReportGrid grid;
  grid.SetColumnCount(4);
  grid.SetRowCount(6);
  // The arguments are first row, first column, last row and last column, both ends included.
  grid.MergeCells(0, 0, 1, 0);
  grid.MergeCells(2, 1, 3, 3);
  GridMerge m;
  EXPECT_TRUE(grid.GetMergedRange(1, 0, m));
  EXPECT_TRUE(grid.GetMergedRange(3, 3, m));
  EXPECT_EQ(m.firstColumn, 1);
  EXPECT_FALSE(grid.GetMergedRange(2, 0, m));
  EXPECT_FALSE(grid.GetMergedRange(4, 1, m));
  int r, c;
  grid.GetMergeOrigin(3, 2, r, c);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(c, 1);
  // A new block replaces the ones it overlaps; blocks are clipped to the table.
  grid.MergeCells(3, 0, 9, 0);
  EXPECT_EQ(grid.GetMerges().size(), 3u);
  // Cell (2, 2) belongs to the block on rows 2-3, which is dropped whole, so the count stays 3 and
  // (3, 3) is no longer merged.
  grid.MergeCells(1, 2, 2, 2);
  EXPECT_EQ(grid.GetMerges().size(), 3u);
  EXPECT_FALSE(grid.GetMergedRange(3, 3, m));
  ASSERT_TRUE(grid.GetMergedRange(5, 0, m));
  EXPECT_EQ(m.lastRow, 5);
  grid.MergeCells(4, 3, 4, 3);  // one cell: nothing to merge
  EXPECT_FALSE(grid.GetMergedRange(4, 3, m));
}

TEST(ReportGrid, ManyMergesStayQuickToQuery) {
  ReportGrid grid;
  grid.SetColumnCount(6);
  grid.SetRowCount(2);
  // Two rows exist already, so pass i merges rows 2 + 2i and 3 + 2i. Row 99999 belongs to i =
  // 49998, whose block starts at 99998. No time is asserted: a scan over all blocks at each merge
  // would show only as a slow run.
  for (int i = 0; i < 50000; ++i) {
    const int r = grid.InsertRow("", -1);
    grid.InsertRow("", -1);
    grid.MergeCells(r, 3, r + 1, 3);
  }
  GridMerge m;
  ASSERT_TRUE(grid.GetMergedRange(99999, 3, m));
  EXPECT_EQ(m.firstRow, 99998);
  EXPECT_FALSE(grid.GetMergedRange(99999, 2, m));
}

struct FitCase {
  const char* name;
  std::vector<int> widths;
  int clientWidth;
  bool includeHeaderColumns;
  int fixedColumns;
  std::vector<int> expected;
  friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

// The difference between client width and column total is split evenly, and an odd pixel goes to
// the first column: 400 - 300 = 100 gives 34, 33, 33, and 290 - 300 = -10 gives -4, -3, -3. A
// header column left alone still takes up room: 300 - 240 = 60 gives 30 to each of the other two.
// In the one-pixel case both columns are to lose 95; the first stops at 1 and the second does not
// make up for it, so the total stays at 106.
const FitCase kFitCases[] = {
    {"WidensEvenly", {100, 100, 100}, 400, true, 0, {134, 133, 133}},
    {"NarrowsEvenly", {100, 100, 100}, 290, true, 0, {96, 97, 97}},
    {"SkipsHiddenColumns", {100, 0, 100}, 301, true, 0, {151, 0, 150}},
    {"AlreadyFits", {50, 70}, 120, true, 0, {50, 70}},
    {"HeaderColumnsLeftAlone", {40, 100, 100}, 300, false, 1, {40, 130, 130}},
    {"NeverBelowOnePixel", {10, 200}, 20, true, 0, {1, 105}},
    {"ZeroWidthLeavesWidths", {10, 20}, 0, true, 0, {10, 20}},
};

class ExpandColumnsToFit : public testing::TestWithParam<FitCase> {};

TEST_P(ExpandColumnsToFit, SharesTheDifference) {
  const FitCase& c = GetParam();
  ReportGrid grid;
  grid.SetColumnCount(static_cast<int>(c.widths.size()));
  grid.SetFixedColumnCount(c.fixedColumns);
  for (size_t i = 0; i < c.widths.size(); ++i) grid.SetColumnWidth(static_cast<int>(i), c.widths[i]);
  grid.ExpandColumnsToFit(c.clientWidth, c.includeHeaderColumns);
  std::vector<int> widths;
  for (int i = 0; i < grid.GetColumnCount(); ++i) widths.push_back(grid.GetColumnWidth(i));
  EXPECT_EQ(widths, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, ExpandColumnsToFit, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(ReportGrid, NumericCellsKeepTheirNumberAndRefuseOtherTexts) {
  ReportGrid grid;
  grid.SetColumnCount(1);
  grid.SetRowCount(1);
  grid.SetCellKind(0, 0, GridCellKind::Numeric);
  // Number and shown text are given separately, so rounding for display leaves the stored 12.345
  // alone.
  grid.SetItemNumber(0, 0, 12.345, "12.35");
  EXPECT_DOUBLE_EQ(grid.GetItemNumber(0, 0), 12.345);
  // Blanks around the number stay in the text but do not count for the value.
  EXPECT_TRUE(grid.SetItemText(0, 0, " 7.5 "));
  EXPECT_DOUBLE_EQ(grid.GetItemNumber(0, 0), 7.5);
  // A sign, an exponent, a second dot, a word or an empty text is refused, and a refusal leaves
  // both the old text and the old number in place.
  for (const char* bad : {"-1", "abc", "", "1e5", "1.2.3", "nan"}) {
    EXPECT_FALSE(grid.SetItemText(0, 0, bad)) << bad;
  }
  EXPECT_EQ(grid.GetItemText(0, 0), " 7.5 ");
  EXPECT_DOUBLE_EQ(grid.GetItemNumber(0, 0), 7.5);
}

TEST(ReportGrid, DateCellsHoldTheirCreationMomentUntilGivenAValue) {
  ReportGrid grid;
  grid.SetColumnCount(2);
  grid.SetRowCount(1);
  const GridDateTime created{2026, 12, 20, 9, 30, 0};
  // The cell answers with this moment until a date is set; HasItemDateTime tells the two states
  // apart.
  grid.SetCellKind(0, 0, GridCellKind::Date, created);
  grid.SetItemReadOnly(0, 1, true);
  EXPECT_EQ(grid.GetCellKind(0, 0), GridCellKind::Date);
  EXPECT_EQ(grid.GetItemDateTime(0, 0), created);
  EXPECT_FALSE(grid.HasItemDateTime(0, 0));
  // Text alone changes what is shown and does not give the cell a date.
  grid.SetItemText(0, 0, "shown");
  EXPECT_EQ(grid.GetItemDateTime(0, 0), created);
  grid.SetItemDateTime(0, 0, GridDateTime{2011, 3, 5}, "2011.03.05");
  EXPECT_TRUE(grid.HasItemDateTime(0, 0));
  EXPECT_EQ(grid.GetItemDateTime(0, 0).year, 2011);
  EXPECT_TRUE(grid.IsItemReadOnly(0, 1));
  EXPECT_FALSE(grid.IsItemReadOnly(0, 0));
  EXPECT_EQ(grid.GetCellKind(0, 1), GridCellKind::Text);
  // Kinds and values move with inserted rows.
  grid.InsertRow("", 0);
  EXPECT_EQ(grid.GetCellKind(1, 0), GridCellKind::Date);
  EXPECT_EQ(grid.GetItemText(1, 0), "2011.03.05");
  EXPECT_TRUE(grid.IsItemReadOnly(1, 1));
}

TEST(ReportGrid, DeleteAllItemsEmptiesEverything) {
  ReportGrid grid;
  grid.SetColumnCount(3);
  grid.SetRowCount(3);
  grid.SetFixedRowCount(1);
  grid.MergeCells(0, 0, 1, 1);
  grid.SetCellKind(2, 2, GridCellKind::Numeric);
  grid.DeleteAllItems();
  EXPECT_EQ(grid.GetRowCount(), 0);
  EXPECT_EQ(grid.GetColumnCount(), 0);
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_TRUE(grid.GetMerges().empty());
  // Growing again must yield plain cells; a kind left from before would make (2, 2) Numeric.
  grid.SetColumnCount(3);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.GetCellKind(2, 2), GridCellKind::Text);
}

TEST(ReportGrid, CopiesAreIndependent) {
  ReportGrid grid;
  grid.SetColumnCount(1);
  grid.SetRowCount(1);
  grid.SetCellKind(0, 0, GridCellKind::Numeric);
  grid.SetItemNumber(0, 0, 1, "1");
  // The copy needs its own number values, or the write to it would change the source as well.
  ReportGrid copy = grid;
  copy.SetItemNumber(0, 0, 2, "2");
  EXPECT_DOUBLE_EQ(grid.GetItemNumber(0, 0), 1);
  EXPECT_DOUBLE_EQ(copy.GetItemNumber(0, 0), 2);
}

}  // namespace
