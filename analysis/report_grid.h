#pragma once
// A report table as cells: the table model the report builders fill, the
// desktop program draws and the exports read. Header rows are the first rows
// of the table (drawn as fixed rows). Cells are stored compactly: one text and
// a few small indexes into per-table pools of formats, fonts and colours, so
// that tables of 100,000 rows stay small. Out-of-range cells are ignored by
// the setters and read as empty by the getters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvan {

// Text-format flags of a cell.
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOPREFIX = 0x0800;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
// What every filled report cell but the address cells uses (37).
constexpr uint32_t kCentredFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
// Numbers stand right-aligned, so that their digits line up down a column.
constexpr uint32_t kNumberFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
// The format of a cell nobody set one for.
constexpr uint32_t kDefaultCellFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// Colours as 0x00BBGGRR; kDefaultColour means "the grid's own colour".
constexpr uint32_t GridRgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t kDefaultColour = 0xFF000000u;

struct GridFont {
  std::string faceName;  // empty: the grid's font
  int height = 0;        // pixels; 0: the grid's size
  int weight = 400;      // 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool operator==(const GridFont&) const = default;
};

enum class GridCellKind : uint8_t {
  Text = 0,     // plain text
  Date = 1,     // short-date picker: text and a calendar value
  Time = 2,     // time picker: text and a calendar value
  Numeric = 3,  // non-negative decimal number: text and a number
};

// The calendar value of a date or time cell (no time zone, no daylight saving).
struct GridDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const GridDateTime&) const = default;
};

struct GridMerge {
  int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
  bool Contains(int row, int column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
};

class ReportGrid {
 public:
  ReportGrid();
  ~ReportGrid();
  ReportGrid(const ReportGrid& other);
  ReportGrid& operator=(const ReportGrid& other);
  ReportGrid(ReportGrid&&) noexcept;
  ReportGrid& operator=(ReportGrid&&) noexcept;

  static constexpr int kDefaultRowHeight = 20;
  static constexpr int kDefaultColumnWidth = 64;

  // Size. New cells are empty with the default format, font and colour; rows
  // and columns that go away take their cells and merges with them.
  void SetColumnCount(int count);
  void SetRowCount(int count);
  void SetFixedRowCount(int count);     // header rows (at most the row count)
  void SetFixedColumnCount(int count);  // none in the reports
  int GetColumnCount() const { return columns_; }
  int GetRowCount() const { return static_cast<int>(rowHeights_.size()); }
  int GetFixedRowCount() const { return fixedRows_; }

  void SetRowHeight(int row, int pixels);
  void SetColumnWidth(int column, int pixels);
  int GetRowHeight(int row) const;
  int GetColumnWidth(int column) const;
  int GetVirtualWidth() const;  // all columns together

  // Whether the drawing side lets cells be edited.
  void SetEditable(bool on) { editable_ = on; }
  bool IsEditable() const { return editable_; }

  // Per-cell style. A table holds at most 256 different formats, fonts and
  // colours each; a setter that would need another one changes nothing and
  // returns false.
  GridFont GetItemFont(int row, int column) const;
  bool SetItemFont(int row, int column, const GridFont& font);
  uint32_t GetItemFormat(int row, int column) const;
  bool SetItemFormat(int row, int column, uint32_t format);
  uint32_t GetItemBkColour(int row, int column) const;
  bool SetItemBkColour(int row, int column, uint32_t colour);

  // Text. For a numeric cell the text must be a non-negative decimal number,
  // which also becomes the cell's number; any other text is refused (false)
  // and the cell stays as it was. For date and time cells only the text
  // changes: their value is set with SetItemDateTime.
  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  const std::string& ItemTextRef(int row, int column) const;
  void SetItemData(int row, int column, int32_t data);
  int32_t GetItemData(int row, int column) const;

  // Kinds and read-only state (the fuel table's cells). Changing the kind
  // keeps the text; a date or time cell starts with the value given here.
  void SetCellKind(int row, int column, GridCellKind kind, const GridDateTime& created = {});
  GridCellKind GetCellKind(int row, int column) const;
  void SetItemReadOnly(int row, int column, bool readOnly);
  bool IsItemReadOnly(int row, int column) const;
  void SetItemNumber(int row, int column, double value, const std::string& text);
  double GetItemNumber(int row, int column) const;  // 0 for other cells
  void SetItemDateTime(int row, int column, const GridDateTime& value, const std::string& text);
  GridDateTime GetItemDateTime(int row, int column) const;
  // Whether SetItemDateTime gave the cell a value; until then it holds the
  // value it was created with.
  bool HasItemDateTime(int row, int column) const;

  // Inserts a row at `position` (-1 or the row count appends) and returns its
  // index, or -1 for a position outside the table. The heading text goes into
  // column 0. Merges below move down; a merge that spans the position grows.
  int InsertRow(const std::string& heading, int position = -1);

  // Shows the block as one cell carrying the text of its top-left cell. The
  // block is clipped to the table; merges it overlaps are dropped. A block of
  // one cell merges nothing.
  void MergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn);
  // The merge a cell belongs to; false when it belongs to none.
  bool GetMergedRange(int row, int column, GridMerge& merge) const;
  // The cell whose text a cell shows: the top-left cell of its merge, or itself.
  void GetMergeOrigin(int row, int column, int& originRow, int& originColumn) const;
  std::vector<GridMerge> GetMerges() const;

  // Changes every column of non-zero width (header columns only when asked)
  // by an equal share so that all columns together fill clientWidth; the
  // first columns take the remainder one pixel each. No column is narrowed
  // below one pixel. A width of 0 or less leaves the widths alone.
  void ExpandColumnsToFit(int clientWidth, bool includeHeaderColumns = true);

  void DeleteAllItems();  // no rows, no columns, no merges
  void Invalidate() { ++revision_; }
  uint64_t Revision() const { return revision_; }
  // Takes over the whole table of other, built elsewhere. The revision still
  // moves forward, so a view that remembers the revision it drew redraws.
  void ReplaceWith(ReportGrid&& other);

 private:
  struct Cell;
  struct CellValue;
  Cell* At(int row, int column);
  const Cell* At(int row, int column) const;
  CellValue* ValueAt(int row, int column);
  const CellValue* ValueAt(int row, int column) const;
  void Resize(int rows, int columns);
  int PoolIndex(std::vector<uint32_t>& pool, uint32_t value);
  void RebuildMergeIndex();

  int columns_ = 0;
  int fixedRows_ = 0;
  int fixedColumns_ = 0;
  std::vector<int> rowHeights_;
  std::vector<int> columnWidths_;
  std::vector<Cell> cells_;                         // row by row
  std::unique_ptr<std::vector<CellValue>> values_;  // kinds and values, made when first needed
  std::vector<uint32_t> formats_;
  std::vector<GridFont> fonts_;
  std::vector<uint32_t> colours_;
  std::vector<GridMerge> merges_;  // ordered by first row
  int longestMerge_ = 0;           // rows of the tallest merge
  bool editable_ = false;
  uint64_t revision_ = 0;
};

}  // namespace quorvan
