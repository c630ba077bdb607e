#pragma once
// The view of one report table: the header rows drawn in a header that stays
// in view while the body scrolls, merged cells, fonts, alignment, shading,
// the table's column widths and row heights. Clicks and vertical scrolling
// are told in table rows (header rows included), as the window expects them.
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

#include "app/print/grid_cell_style.h"
#include "app/report_grid_model.h"

namespace quorvan {

// Draws the table's header rows, with their merges, above the columns.
class ReportHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  explicit ReportHeaderView(QWidget* parent = nullptr);
  void SetModelOf(const ReportGridModel* model) { gridModel_ = model; }
  QSize sizeHint() const override;

  static QColor HeaderColour() { return QColor(0xE4, 0xE8, 0xEE); }

  // A heading needing more lines than this is cut to one line, its whole
  // text in a tooltip.
  static constexpr int kMaxHeadingLines = kGridHeadingLines;

  // The header cell (its merge's top-left cell) at a point of the viewport;
  // false outside every cell.
  bool CellAt(const QPoint& at, int& row, int& column, QRect& rect) const;
  // The text of a header cell as drawn, and whether it shows whole there.
  QString CellText(int row, int column) const;
  QFont CellFont(int row, int column) const;
  bool TextIsWhole(int row, int column, const QRect& cell) const;

  // Header rows take the table's heights, and a row grows where a heading
  // too long for its column's width wraps onto more lines. Call after the
  // table or the column widths changed.
  void FitRows();
  int RowHeight(int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  int RowTop(int row) const;
  QRect BlockRect(const GridMerge& block) const;
  const ReportGridModel* gridModel_ = nullptr;
  std::vector<int> rowHeights_;  // of the header rows, as drawn
};

// Shows the whole text of a cell in a tooltip when the cell cuts it.
class ReportCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  static bool TextIsCut(const QStyleOptionViewItem& option, const QString& text);
};

class ReportGridView : public QTableView {
  Q_OBJECT
 public:
  explicit ReportGridView(QWidget* parent = nullptr);

  // Shows the table (or none). Call Reload after the table was rebuilt.
  void SetGrid(const ReportGrid* grid);
  void Reload();
  // Reloads when the table changed since it was last shown.
  void Refresh();
  const ReportGridModel& GridModel() const { return model_; }
  ReportHeaderView& Header() { return header_; }

  // Lets the user edit the table's editable cells through editor (double
  // click, a key, or a click on the chosen cell); null makes it read-only.
  void SetCellEditor(ReportGridModel::CellEditor editor);
  // Writes an editor that is still open into the table and closes it, so a
  // command that reads the table sees the edit.
  void CommitEdit();

  // Selects a cell of a body row (table coordinates) and scrolls it into
  // view, without telling it as a click.
  void SelectTableCell(int row, int column);
  // The table row of the selected cell; -1 when none is.
  int SelectedTableRow() const;

  // The table row of the first body row in view.
  int TopRow() const;
  // The width the table's columns are fitted to: the view's inside less a
  // vertical scroll bar, so that fitted columns never need a horizontal one.
  int FitWidth() const;

 signals:
  void CellClicked(int row, int column);  // table coordinates; never a header row
  // The arrow keys (or Page Up and Down, Home and End) moved the chosen cell
  // to another row; table coordinates.
  void RowChosenByKey(int row);
  void TopRowChanged(int row);

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyGeometry();
  void TakeFont();
  void FitHeader();

  ReportGridModel model_;
  uint64_t shownRevision_ = 0;
  ReportHeaderView header_;
  ReportCellDelegate delegate_;
};

}  // namespace quorvan
