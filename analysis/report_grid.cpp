/*
 * Stores a report table row by row in one flat vector, with the row count taken from the row
 * heights. Cell reads and writes go through At, which turns a position outside the table into
 * null, and styles are small indexes into shared pools. Numbers and calendar values sit in a
 * second vector of the same layout, created by the first write that needs it. Resize and InsertRow
 * must keep cells, values, sizes and merges in step, because lookups compute indexes without
 * further checks. Cell setters leave the revision alone, so a view that compares revisions notices
 * their changes only after Invalidate.
 */
#include "analysis/report_grid.h"

#include <algorithm>

namespace quorvan {

// Index 0 in each pool is the default style, so a value-initialised cell is already valid. The
// one-byte indexes are what limits a pool to 256 entries.
struct ReportGrid::Cell {
  std::string text;
  int32_t itemData = 0;
  uint8_t format = 0;  // index into formats_
  uint8_t font = 0;    // index into fonts_
  uint8_t colour = 0;  // index into colours_
  // Bit 6 is used as well: kValueSetBit records that SetItemDateTime has run on the cell.
  uint8_t kind = 0;    // GridCellKind in the low bits, read-only in bit 7
};

// Kept apart from Cell so that a table of plain text pays nothing for it. Entry i belongs to
// cells_[i].
struct ReportGrid::CellValue {
  double number = 0;
  GridDateTime dateTime;
};

namespace {
constexpr uint8_t kReadOnlyBit = 0x80;
constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kValueSetBit = 0x40;
// Indexes 0 to 255 fit the uint8_t fields of Cell; a larger limit would make the casts in the
// style setters wrap round.
constexpr size_t kPoolLimit = 256;
// ItemTextRef returns a reference, so it needs a string that outlives the call when the cell
// doesn't exist.
const std::string kEmpty;

// A text that reads completely as a finite decimal number of at least 0.
bool ReadNonNegativeNumber(const std::string& text, double& value) {
  size_t pos = 0, end = text.size();
  while (pos < end && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  while (end > pos && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  // Blank text is refused, not read as 0.
  if (pos == end) return false;
  if (text[pos] == '+') ++pos;
  bool digits = false, point = false;
  double result = 0, scale = 1;
  for (size_t i = pos; i < end; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      // Each digit after the point weighs a tenth of the one before: "12.5" gives 12, then scale
      // 0.1 adds 0.5. A second point, a minus sign or an exponent ends in the refusal below.
      if (point) {
        scale /= 10;
        result += (c - '0') * scale;
      } else {
        result = result * 10 + (c - '0');
      }
    } else if ((c == '.') && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A lone "+" or "." has no digits and is refused. A very long run of digits can reach infinity,
  // which fails the comparison too. The caller's value is written only on success.
  if (!digits || !(result <= 1e300)) return false;
  value = result;
  return true;
}
}  // namespace

// Each pool starts with its default at index 0, the index every new cell carries; an empty pool
// would make the style getters read past its end.
ReportGrid::ReportGrid() : formats_{kDefaultCellFormat}, fonts_{GridFont{}}, colours_{kDefaultColour} {
  // A text and eight bytes: 100,000 rows of nine columns stay near 36 MB.
  static_assert(sizeof(Cell) <= sizeof(std::string) + 8);
}
// The destructor and the moves are defined here because Cell and CellValue are incomplete types in
// the header.
ReportGrid::~ReportGrid() = default;
ReportGrid::ReportGrid(ReportGrid&&) noexcept = default;
ReportGrid& ReportGrid::operator=(ReportGrid&&) noexcept = default;

// Written out because values_ is a unique_ptr and needs a deep copy. A new member has to be added
// to this list by hand, or copies silently lose it.
ReportGrid::ReportGrid(const ReportGrid& other)
    : columns_(other.columns_),
      fixedRows_(other.fixedRows_),
      fixedColumns_(other.fixedColumns_),
      rowHeights_(other.rowHeights_),
      columnWidths_(other.columnWidths_),
      cells_(other.cells_),
      values_(other.values_ ? std::make_unique<std::vector<CellValue>>(*other.values_) : nullptr),
      formats_(other.formats_),
      fonts_(other.fonts_),
      colours_(other.colours_),
      merges_(other.merges_),
      longestMerge_(other.longestMerge_),
      editable_(other.editable_),
      revision_(other.revision_) {}

// Copies first and then moves, so an exception while copying leaves this table untouched. The
// revision comes from the other table and may be lower than before; ReplaceWith avoids that.
ReportGrid& ReportGrid::operator=(const ReportGrid& other) {
  if (this != &other) {
    ReportGrid copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void ReportGrid::ReplaceWith(ReportGrid&& other) {
  const uint64_t drawn = revision_;
  *this = std::move(other);
  // The move brought in the other table's revision. With 5 drawn here and 3 there the result is 6,
  // a number this table has not had before.
  revision_ = std::max(revision_, drawn) + 1;
}

// The pointer is good only until cells_ is resized, inserted into or replaced.
ReportGrid::Cell* ReportGrid::At(int row, int column) {
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= columns_) return nullptr;
  return &cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

const ReportGrid::Cell* ReportGrid::At(int row, int column) const {
  return const_cast<ReportGrid*>(this)->At(row, column);
}

ReportGrid::CellValue* ReportGrid::ValueAt(int row, int column) {
  if (!At(row, column)) return nullptr;
  // The first call allocates values for the whole table, not just for this cell. The const
  // overload never allocates and returns null instead, so merely reading costs no memory.
  if (!values_) values_ = std::make_unique<std::vector<CellValue>>(cells_.size());
  return &(*values_)[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

const ReportGrid::CellValue* ReportGrid::ValueAt(int row, int column) const {
  if (!At(row, column) || !values_) return nullptr;
  return &(*values_)[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

// Negative sizes count as 0. A new column count changes every cell's index, so cells are moved
// into fresh vectors; with the same column count the indexes hold and rows are added or cut at the
// end.
void ReportGrid::Resize(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  const int oldRows = GetRowCount();
  if (columns != columns_) {
    std::vector<Cell> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    std::unique_ptr<std::vector<CellValue>> values;
    if (values_) values = std::make_unique<std::vector<CellValue>>(cells.size());
    const int keepRows = std::min(rows, oldRows), keepColumns = std::min(columns, columns_);
    for (int r = 0; r < keepRows; ++r) {
      for (int c = 0; c < keepColumns; ++c) {
        // Going from 3 to 5 columns, cell (2, 1) moves from index 2 * 3 + 1 = 7 to 2 * 5 + 1 = 11.
        const size_t from = static_cast<size_t>(r) * columns_ + c, to = static_cast<size_t>(r) * columns + c;
        cells[to] = std::move(cells_[from]);
        if (values) (*values)[to] = (*values_)[from];
      }
    }
    cells_ = std::move(cells);
    values_ = std::move(values);
    columnWidths_.resize(static_cast<size_t>(columns), kDefaultColumnWidth);
    // Changed only after the copy loop, which still needs the old count to find the source cells.
    columns_ = columns;
  } else {
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    if (values_) values_->resize(cells_.size());
  }
  rowHeights_.resize(static_cast<size_t>(rows), kDefaultRowHeight);
  fixedRows_ = std::min(fixedRows_, rows);
  fixedColumns_ = std::min(fixedColumns_, columns);
  // Merges keep only the part that still lies in the table.
  std::vector<GridMerge> kept;
  for (GridMerge m : merges_) {
    if (m.firstRow >= rows || m.firstColumn >= columns) continue;
    m.lastRow = std::min(m.lastRow, rows - 1);
    m.lastColumn = std::min(m.lastColumn, columns - 1);
    // A merge clipped down to one cell merges nothing and is dropped, the same rule as in
    // MergeCells.
    if (m.lastRow > m.firstRow || m.lastColumn > m.firstColumn) kept.push_back(m);
  }
  merges_ = std::move(kept);
  RebuildMergeIndex();
}

void ReportGrid::SetColumnCount(int count) { Resize(GetRowCount(), count); }
void ReportGrid::SetRowCount(int count) { Resize(count, columns_); }
void ReportGrid::SetFixedRowCount(int count) { fixedRows_ = std::clamp(count, 0, GetRowCount()); }
void ReportGrid::SetFixedColumnCount(int count) { fixedColumns_ = std::clamp(count, 0, columns_); }

void ReportGrid::SetRowHeight(int row, int pixels) {
  if (row >= 0 && row < GetRowCount()) rowHeights_[static_cast<size_t>(row)] = std::max(pixels, 0);
}
void ReportGrid::SetColumnWidth(int column, int pixels) {
  if (column >= 0 && column < columns_) columnWidths_[static_cast<size_t>(column)] = std::max(pixels, 0);
}
int ReportGrid::GetRowHeight(int row) const {
  return row >= 0 && row < GetRowCount() ? rowHeights_[static_cast<size_t>(row)] : 0;
}
int ReportGrid::GetColumnWidth(int column) const {
  return column >= 0 && column < columns_ ? columnWidths_[static_cast<size_t>(column)] : 0;
}
// Summed in 64 bits and capped at INT32_MAX, so very wide columns can't overflow the result.
int ReportGrid::GetVirtualWidth() const {
  long long sum = 0;
  for (int w : columnWidths_) sum += w;
  return static_cast<int>(std::min<long long>(sum, INT32_MAX));
}

// Returns the index of an equal entry, or appends one; -1 means the pool is full. Entries stay
// when no cell uses them any more, so the limit counts every different value set since the last
// DeleteAllItems.
int ReportGrid::PoolIndex(std::vector<uint32_t>& pool, uint32_t value) {
  auto it = std::find(pool.begin(), pool.end(), value);
  if (it != pool.end()) return static_cast<int>(it - pool.begin());
  if (pool.size() >= kPoolLimit) return -1;
  pool.push_back(value);
  return static_cast<int>(pool.size() - 1);
}

GridFont ReportGrid::GetItemFont(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? fonts_[cell->font] : GridFont{};
}

// Does what PoolIndex does, for the pool of fonts. Fonts are compared by all their fields, so a
// difference in height alone takes another entry.
bool ReportGrid::SetItemFont(int row, int column, const GridFont& font) {
  Cell* cell = At(row, column);
  if (!cell) return false;
  auto it = std::find(fonts_.begin(), fonts_.end(), font);
  if (it == fonts_.end()) {
    if (fonts_.size() >= kPoolLimit) return false;
    fonts_.push_back(font);
    it = fonts_.end() - 1;
  }
  cell->font = static_cast<uint8_t>(it - fonts_.begin());
  return true;
}

uint32_t ReportGrid::GetItemFormat(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? formats_[cell->format] : kDefaultCellFormat;
}

bool ReportGrid::SetItemFormat(int row, int column, uint32_t format) {
  Cell* cell = At(row, column);
  if (!cell) return false;
  const int index = PoolIndex(formats_, format);
  if (index < 0) return false;
  cell->format = static_cast<uint8_t>(index);
  return true;
}

uint32_t ReportGrid::GetItemBkColour(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? colours_[cell->colour] : kDefaultColour;
}

bool ReportGrid::SetItemBkColour(int row, int column, uint32_t colour) {
  Cell* cell = At(row, column);
  if (!cell) return false;
  const int index = PoolIndex(colours_, colour);
  if (index < 0) return false;
  cell->colour = static_cast<uint8_t>(index);
  return true;
}

bool ReportGrid::SetItemText(int row, int column, const std::string& text) {
  Cell* cell = At(row, column);
  if (!cell) return false;
  if (static_cast<GridCellKind>(cell->kind & kKindMask) == GridCellKind::Numeric) {
    double number = 0;
    // Checked before anything is written, so a refused text leaves both the old text and the old
    // number. Accepted text is stored as typed, including surrounding blanks.
    if (!ReadNonNegativeNumber(text, number)) return false;
    ValueAt(row, column)->number = number;
  }
  cell->text = text;
  return true;
}

std::string ReportGrid::GetItemText(int row, int column) const { return ItemTextRef(row, column); }

// The reference points into cells_, so resizing, inserting a row or clearing the table ends its
// life. GetItemText returns a copy that can be kept.
const std::string& ReportGrid::ItemTextRef(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? cell->text : kEmpty;
}

void ReportGrid::SetItemData(int row, int column, int32_t data) {
  if (Cell* cell = At(row, column)) cell->itemData = data;
}

int32_t ReportGrid::GetItemData(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? cell->itemData : 0;
}

// Drops the old number, calendar value and value-set bit, but keeps the read-only bit. The kept
// text isn't parsed, so a cell turned Numeric has the number 0 until a number or text is set.
void ReportGrid::SetCellKind(int row, int column, GridCellKind kind, const GridDateTime& created) {
  Cell* cell = At(row, column);
  if (!cell) return;
  cell->kind = static_cast<uint8_t>((cell->kind & kReadOnlyBit) | static_cast<uint8_t>(kind));  // value not set
  CellValue* value = ValueAt(row, column);
  *value = CellValue{};
  if (kind == GridCellKind::Date || kind == GridCellKind::Time) value->dateTime = created;
}

GridCellKind ReportGrid::GetCellKind(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? static_cast<GridCellKind>(cell->kind & kKindMask) : GridCellKind::Text;
}

void ReportGrid::SetItemReadOnly(int row, int column, bool readOnly) {
  if (Cell* cell = At(row, column)) {
    cell->kind = static_cast<uint8_t>(readOnly ? (cell->kind | kReadOnlyBit) : (cell->kind & ~kReadOnlyBit));
  }
}

bool ReportGrid::IsItemReadOnly(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell && (cell->kind & kReadOnlyBit) != 0;
}

// Stores number and text as given, without parsing or comparing them. The kind isn't changed, and
// GetItemNumber returns the number only for a Numeric cell.
void ReportGrid::SetItemNumber(int row, int column, double value, const std::string& text) {
  Cell* cell = At(row, column);
  if (!cell) return;
  cell->text = text;
  ValueAt(row, column)->number = value;
}

double ReportGrid::GetItemNumber(int row, int column) const {
  const CellValue* value = ValueAt(row, column);
  return value && GetCellKind(row, column) == GridCellKind::Numeric ? value->number : 0;
}

void ReportGrid::SetItemDateTime(int row, int column, const GridDateTime& value, const std::string& text) {
  Cell* cell = At(row, column);
  if (!cell) return;
  cell->text = text;
  // Stays set until SetCellKind clears it; this is how HasItemDateTime tells a set value from the
  // one given at creation.
  cell->kind |= kValueSetBit;
  ValueAt(row, column)->dateTime = value;
}

bool ReportGrid::HasItemDateTime(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell && (cell->kind & kValueSetBit) != 0;
}

GridDateTime ReportGrid::GetItemDateTime(int row, int column) const {
  const CellValue* value = ValueAt(row, column);
  return value ? value->dateTime : GridDateTime{};
}

int ReportGrid::InsertRow(const std::string& heading, int position) {
  const int rows = GetRowCount();
  if (position == -1) position = rows;
  if (position < 0 || position > rows) return -1;
  // For an append this equals cells_.size(), so the insert lands at the end.
  const size_t at = static_cast<size_t>(position) * static_cast<size_t>(columns_);
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(columns_), Cell{});
  if (values_)
    values_->insert(values_->begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(columns_), CellValue{});
  rowHeights_.insert(rowHeights_.begin() + position, kDefaultRowHeight);
  // An appended row lies below every merge, so rows added one by one skip this work.
  if (position < rows) {
    for (GridMerge& m : merges_) {
      // With a merge over rows 2 to 4, inserting at 2 moves it to 3 to 5, while inserting at 3
      // stretches it to 2 to 5.
      if (m.firstRow >= position) {
        ++m.firstRow;
        ++m.lastRow;
      } else if (m.lastRow >= position) {
        ++m.lastRow;
      }
    }
    RebuildMergeIndex();
  }
  if (columns_ > 0) cells_[at].text = heading;
  return position;
}

// Restores what the binary searches rely on: merges ordered by first row, and longestMerge_ no
// smaller than any merge's height. Needed after changes that clip, move or stretch merges.
void ReportGrid::RebuildMergeIndex() {
  std::stable_sort(merges_.begin(), merges_.end(),
                   [](const GridMerge& a, const GridMerge& b) { return a.firstRow < b.firstRow; });
  longestMerge_ = 0;
  for (const GridMerge& m : merges_) longestMerge_ = std::max(longestMerge_, m.lastRow - m.firstRow + 1);
}

// Drops the merges that overlap the block before adding it, so no two merges ever share a cell.
// GetMergedRange can therefore stop at its first hit.
void ReportGrid::MergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  firstRow = std::max(firstRow, 0);
  firstColumn = std::max(firstColumn, 0);
  lastRow = std::min(lastRow, GetRowCount() - 1);
  lastColumn = std::min(lastColumn, columns_ - 1);
  if (lastRow < firstRow || lastColumn < firstColumn) return;
  if (lastRow == firstRow && lastColumn == firstColumn) return;
  const GridMerge block{firstRow, firstColumn, lastRow, lastColumn};
  auto overlaps = [&](const GridMerge& m) {
    return m.firstRow <= block.lastRow && block.firstRow <= m.lastRow && m.firstColumn <= block.lastColumn &&
           block.firstColumn <= m.lastColumn;
  };
  // Only merges starting from longestMerge_ rows above the block down to its
  // last row can overlap it; merges are ordered by their first row.
  auto byFirstRow = [](const GridMerge& m, int r) { return m.firstRow < r; };
  // With longestMerge_ 3 and a block starting at row 10, the search starts at merges with first
  // row 8: one from row 7 ends at row 9 at the latest.
  auto from = std::lower_bound(merges_.begin(), merges_.end(), firstRow - longestMerge_ + 1, byFirstRow);
  auto to = std::lower_bound(from, merges_.end(), lastRow + 1, byFirstRow);
  merges_.erase(std::remove_if(from, to, overlaps), to);
  // Builders merge from the top down, so the block usually goes at the end.
  auto at = std::upper_bound(merges_.begin(), merges_.end(), block,
                             [](const GridMerge& a, const GridMerge& b) { return a.firstRow < b.firstRow; });
  merges_.insert(at, block);
  // Only ever raised here, even if the tallest merge was just erased. A value that is too large
  // makes searches start earlier but can't make them miss a merge.
  longestMerge_ = std::max(longestMerge_, lastRow - firstRow + 1);
}

bool ReportGrid::GetMergedRange(int row, int column, GridMerge& merge) const {
  if (!At(row, column) || merges_.empty()) return false;
  // Only merges starting at most longestMerge_ rows above can hold the cell.
  const int from = row - longestMerge_ + 1;
  auto it =
      std::lower_bound(merges_.begin(), merges_.end(), from, [](const GridMerge& m, int r) { return m.firstRow < r; });
  // The order by first row lets the scan stop at the first merge that starts below the cell.
  for (; it != merges_.end() && it->firstRow <= row; ++it) {
    if (it->Contains(row, column)) {
      merge = *it;
      return true;
    }
  }
  return false;
}

// Positions outside the table or any merge come back unchanged, so the result isn't proof that the
// cell exists.
void ReportGrid::GetMergeOrigin(int row, int column, int& originRow, int& originColumn) const {
  GridMerge merge;
  if (GetMergedRange(row, column, merge)) {
    originRow = merge.firstRow;
    originColumn = merge.firstColumn;
  } else {
    originRow = row;
    originColumn = column;
  }
}

std::vector<GridMerge> ReportGrid::GetMerges() const { return merges_; }

void ReportGrid::ExpandColumnsToFit(int clientWidth, bool includeHeaderColumns) {
  if (clientWidth <= 0) return;
  const int first = includeHeaderColumns ? 0 : fixedColumns_;
  int affected = 0;
  // Columns of width 0 take no share and stay at 0.
  for (int c = first; c < columns_; ++c) affected += columnWidths_[static_cast<size_t>(c)] > 0 ? 1 : 0;
  if (affected == 0) return;
  // Measured against all columns, even when the fixed ones keep their widths, so the others absorb
  // the whole difference.
  const long long difference = static_cast<long long>(clientWidth) - GetVirtualWidth();
  const long long share = difference / affected;
  // Three columns of 64 make 192. For a client width of 200 the difference is 8, share 2 and
  // remainder 2, giving 67, 67 and 66. For 190 the share is 0 and the remainder -2, giving 63, 63
  // and 64.
  long long remainder = difference % affected;  // same sign as the difference
  for (int c = first; c < columns_; ++c) {
    int& width = columnWidths_[static_cast<size_t>(c)];
    if (width <= 0) continue;
    long long w = width + share;
    if (remainder > 0) {
      ++w;
      --remainder;
    } else if (remainder < 0) {
      --w;
      ++remainder;
    }
    // When columns hit the minimum of 1, the pixels they couldn't give up aren't passed on, so the
    // total can stay above clientWidth.
    width = static_cast<int>(std::clamp<long long>(w, 1, INT32_MAX));
  }
  Invalidate();
}

// Also gives back the memory of cells, values and row heights. The editable flag is kept.
void ReportGrid::DeleteAllItems() {
  cells_.clear();
  cells_.shrink_to_fit();
  values_.reset();
  rowHeights_.clear();
  rowHeights_.shrink_to_fit();
  columnWidths_.clear();
  merges_.clear();
  longestMerge_ = 0;
  columns_ = 0;
  fixedRows_ = 0;
  fixedColumns_ = 0;
  // The pools are cut back to their default entry, not emptied, because cells added later start at
  // index 0. This also frees the places taken by styles no longer used.
  formats_.assign(1, kDefaultCellFormat);
  fonts_.assign(1, GridFont{});
  colours_.assign(1, kDefaultColour);
  Invalidate();
}

}  // namespace quorvan
