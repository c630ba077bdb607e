/*
 * Shows a report table in two pieces that scroll apart: ReportHeaderView paints the header rows
 * itself, and the QTableView shows the body through the model. ApplyGeometry carries column
 * widths, row heights and merges from the table to Qt after each SetGrid or Reload. Header heights
 * depend on the font and the column widths, so a change of either ends in FitHeader, which
 * measures again and resizes the header. Signals and selection calls add or subtract the header
 * row count at the border, so callers deal in table rows alone.
 */
#include "app/report_grid_view.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "app/skin_ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvan {

namespace {
// The same colour as the style sheet's gridline-color, so header and body lines match.
const QColor kLineColour(0xC8, 0xCE, 0xD6);

// Fitting, the test for a whole text and painting all lay a heading out through here, so they
// agree on where it breaks.
GridHeadingLayout LayOutHeading(const QFontMetrics& metrics, const QString& text, int width, Qt::Alignment alignment) {
  return LayOutGridHeading(metrics, text, width, alignment, ReportHeaderView::kMaxHeadingLines);
}

}  // namespace

ReportHeaderView::ReportHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
}

// A row that FitRows has not measured has the table's own height.
int ReportHeaderView::RowHeight(int row) const {
  if (row >= 0 && row < static_cast<int>(rowHeights_.size())) return rowHeights_[static_cast<size_t>(row)];
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  return grid ? grid->GetRowHeight(row) : 0;
}

// The top of the row after the last is the height of the whole header: rows of 20 and 34 give
// RowTop(2) = 54.
int ReportHeaderView::RowTop(int row) const {
  int top = 0;
  for (int r = 0; r < row; ++r) top += RowHeight(r);
  return top;
}

QSize ReportHeaderView::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  const int rows = gridModel_ ? gridModel_->HeaderRows() : 0;
  size.setHeight(rows > 0 ? RowTop(rows) : 0);
  return size;
}

QString ReportHeaderView::CellText(int row, int column) const {
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  return grid ? QString::fromStdString(grid->ItemTextRef(row, column)) : QString();
}

QFont ReportHeaderView::CellFont(int row, int column) const {
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  return grid ? ReportGridModel::CellFont(grid->GetItemFont(row, column), font()) : font();
}

// The wrapped text must fit both the width inside the margins and the height of the cell. Painting
// and the tooltip share this test, so a heading drawn with an ellipsis is also one that gets a
// tooltip.
bool ReportHeaderView::TextIsWhole(int row, int column, const QRect& cell) const {
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  if (!grid) return true;
  const GridHeadingLayout layout =
      LayOutHeading(QFontMetrics(CellFont(row, column)), CellText(row, column), cell.width() - 2 * kGridTextMargin,
                    ReportGridModel::CellAlignment(grid->GetItemFormat(row, column)));
  return layout.fits && GridHeadingHeight(layout) <= cell.height();
}

// A heading that wraps makes the last row of its cell taller; cells ending
// in the upper rows are fitted first, so a cell over two rows counts what
// the upper row already gained.
void ReportHeaderView::FitRows() {
  rowHeights_.clear();
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  if (!grid) return;
  std::vector<double> heights;
  for (int r = 0; r < grid->GetFixedRowCount(); ++r) heights.push_back(grid->GetRowHeight(r));
  FitGridHeadingRows(*grid, heights, [&](const GridMerge& block) {
    // A block has the width of all its columns as they are now on screen, not as the table states
    // them, so a column dragged narrower wraps its heading.
    int width = 0;
    for (int k = block.firstColumn; k <= block.lastColumn; ++k) width += sectionSize(k);
    return LayOutHeading(QFontMetrics(CellFont(block.firstRow, block.firstColumn)),
                         CellText(block.firstRow, block.firstColumn), width - 2 * kGridTextMargin,
                         ReportGridModel::CellAlignment(grid->GetItemFormat(block.firstRow, block.firstColumn)));
  });
  // Rounded up, as 33.2 cut to 33 could leave the last line without room.
  for (double height : heights) rowHeights_.push_back(static_cast<int>(std::ceil(height)));
}

void ReportHeaderView::paintEvent(QPaintEvent*) {
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  if (!grid) return;
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), HeaderColour());
  for (const GridMerge& block : GridHeaderBlocks(*grid)) {
    const QRect cell = BlockRect(block);
    // Columns scrolled out of view cost no text layout.
    if (!cell.intersects(viewport()->rect())) continue;
    const int row = block.firstRow, column = block.firstColumn;
    const uint32_t colour = grid->GetItemBkColour(row, column);
    if (colour != kDefaultColour) painter.fillRect(cell, GridCellColour(colour));
    painter.setPen(kLineColour);
    // QRect's right and bottom are the last pixels inside the cell, so these lines do not spill
    // into the neighbouring block.
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(CellFont(row, column));
    const QRect textRect = cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0);
    const QString text = CellText(row, column);
    const Qt::Alignment alignment = ReportGridModel::CellAlignment(grid->GetItemFormat(row, column));
    if (TextIsWhole(row, column, cell)) {
      const GridHeadingLayout layout = LayOutHeading(painter.fontMetrics(), text, textRect.width(), alignment);
      painter.drawText(textRect, layout.flags, layout.text);
    } else {
      painter.drawText(textRect, int(alignment) | Qt::TextSingleLine,
                       painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
  }
}

// The left edge follows horizontal scrolling, since it is taken in viewport coordinates. A merge
// reaching into the body is cut at the last header row: with 2 header rows, one over rows 1 to 3
// ends here at row 1, and ApplyGeometry spans the rest in the body.
QRect ReportHeaderView::BlockRect(const GridMerge& block) const {
  const int rows = gridModel_ ? gridModel_->HeaderRows() : 0;
  const int lastRow = std::min(block.lastRow, rows - 1);
  const int left = sectionViewportPosition(block.firstColumn);
  int right = left;
  for (int k = block.firstColumn; k <= block.lastColumn; ++k) right += sectionSize(k);
  return QRect(left, RowTop(block.firstRow), right - left, RowTop(lastRow + 1) - RowTop(block.firstRow));
}

bool ReportHeaderView::CellAt(const QPoint& at, int& row, int& column, QRect& rect) const {
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  const int c = logicalIndexAt(at.x());
  if (!grid || c < 0) return false;
  for (int r = 0; r < grid->GetFixedRowCount(); ++r) {
    // The lower edge belongs to the next row: with a first row 20 high, y = 20 is in row 1.
    if (at.y() < RowTop(r) || at.y() >= RowTop(r + 1)) continue;
    // Starts as the cell alone, which is the block to report where no merge covers it.
    GridMerge block{r, c, r, c};
    grid->GetMergedRange(r, c, block);
    row = block.firstRow;
    column = block.firstColumn;
    rect = BlockRect(block);
    return true;
  }
  return false;
}

// A heading cut to its cell shows whole in a tooltip.
bool ReportHeaderView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QHeaderView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  int row = 0, column = 0;
  QRect cell;
  if (CellAt(help->pos(), row, column, cell) && !TextIsWhole(row, column, cell)) {
    QToolTip::showText(help->globalPos(), PlainTip(CellText(row, column)), viewport(), cell);
    return true;
  }
  // Takes away a tip left from another heading; the event counts as handled either way, so Qt's
  // own header tip does not appear.
  QToolTip::hideText();
  return true;
}

bool ReportCellDelegate::TextIsCut(const QStyleOptionViewItem& option, const QString& text) {
  const int room = option.rect.width() - 2 * kGridTextMargin;
  return option.fontMetrics.horizontalAdvance(text) > room;
}

bool ReportCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem opt = option;
  // Fills in the cell's own font, without which a bold text would be measured with the view's font
  // and might seem to fit.
  initStyleOption(&opt, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty() && TextIsCut(opt, text)) {
    QToolTip::showText(event->globalPos(), PlainTip(text), view, option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

// model_ is declared before header_ and so destroyed after it, which keeps the header's pointer to
// it valid.
ReportGridView::ReportGridView(QWidget* parent) : QTableView(parent), header_(this), delegate_(this) {
  setHorizontalHeader(&header_);
  header_.SetModelOf(&model_);
  header_.setSectionResizeMode(QHeaderView::Interactive);
  header_.setStretchLastSection(true);
  // Qt's style sets a larger minimum, which would widen narrow columns beyond the table's widths.
  header_.setMinimumSectionSize(1);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  setItemDelegate(&delegate_);
  setModel(&model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setCornerButtonEnabled(false);
  // The chosen cell in the window's one accent, focused or not.
  setStyleSheet(
      QStringLiteral("QTableView { gridline-color: #C8CED6; selection-background-color: #1D5FD1; "
                     "selection-color: #FFFFFF; }"));
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit CellClicked(index.row() + model_.HeaderRows(), index.column());
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit TopRowChanged(TopRow()); });
  // A column made narrower or wider (the last one follows the view's width)
  // may wrap its heading onto another number of lines.
  connect(&header_, &QHeaderView::sectionResized, this, &ReportGridView::FitHeader);
}

// The view's style sheet keeps its font from reaching the header, which
// draws the headings: it is handed on.
void ReportGridView::TakeFont() {
  model_.SetBaseFont(font());
  header_.setFont(font());
}

void ReportGridView::keyPressEvent(QKeyEvent* event) {
  // -1 stands for no current cell, so the first row chosen by key is told too. Left and Right keep
  // the row and tell nothing.
  const int before = currentIndex().isValid() ? currentIndex().row() : -1;
  QTableView::keyPressEvent(event);
  const QModelIndex now = currentIndex();
  if (now.isValid() && now.row() != before && state() != QAbstractItemView::EditingState)
    emit RowChosenByKey(now.row() + model_.HeaderRows());
}

void ReportGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // The base class has handled the event by now; the new font is then handed on before the
  // headings are measured with it.
  if (event->type() != QEvent::FontChange) return;
  TakeFont();
  FitHeader();
}

// The order matters: sizeHint adds up the heights that FitRows has just computed. The repaint is
// asked for because a heading may break differently at an unchanged height.
void ReportGridView::FitHeader() {
  header_.FitRows();
  header_.setFixedHeight(header_.sizeHint().height());
  header_.viewport()->update();
}

void ReportGridView::SetGrid(const ReportGrid* grid) {
  model_.SetGrid(grid);
  ApplyGeometry();
}

void ReportGridView::Reload() {
  model_.Reload();
  ApplyGeometry();
}

void ReportGridView::Refresh() {
  // A needless reload would reset the model, and with it lose the selection and any open editor.
  if (model_.Grid() && model_.Grid()->Revision() != shownRevision_) Reload();
}

void ReportGridView::SetCellEditor(ReportGridModel::CellEditor editor) {
  // Read before the move below, after which editor may no longer tell whether it was set.
  const bool editable = static_cast<bool>(editor);
  model_.SetCellEditor(std::move(editor));
  setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

void ReportGridView::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    // Committed before closing, since closing alone would drop the typed value. NoHint keeps Qt
    // from opening an editor on the next cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void ReportGridView::SelectTableCell(int row, int column) {
  // A header row gives a negative model row and so an invalid index, and nothing is selected.
  const QModelIndex index = model_.index(row - model_.HeaderRows(), column);
  if (!index.isValid()) return;
  setCurrentIndex(index);
  scrollTo(index, QAbstractItemView::PositionAtCenter);
}

int ReportGridView::SelectedTableRow() const {
  const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  return selected.isEmpty() ? -1 : selected.front().row() + model_.HeaderRows();
}

// An empty body has no row at 0, and the first row below the header is given instead.
int ReportGridView::TopRow() const {
  const int row = rowAt(0);
  return (row < 0 ? 0 : row) + model_.HeaderRows();
}

// The scroll bar's width is taken off even while it is hidden, so its appearing does not upset
// fitted columns.
int ReportGridView::FitWidth() const {
  return std::max(0, width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Sizes, merges and the header's height come from the table.
void ReportGridView::ApplyGeometry() {
  // Spans of the table shown before would otherwise stay over the new cells.
  clearSpans();
  const ReportGrid* grid = model_.Grid();
  shownRevision_ = grid ? grid->Revision() : 0;
  if (!grid) {
    header_.FitRows();
    header_.setVisible(false);
    return;
  }
  TakeFont();
  const int header = grid->GetFixedRowCount();
  for (int c = 0; c < grid->GetColumnCount(); ++c) header_.resizeSection(c, grid->GetColumnWidth(c));
  const int rows = grid->GetRowCount();
  // The first body row's height becomes the default, and just the rows that differ are sized one
  // by one.
  const int usual = rows > header ? grid->GetRowHeight(header) : ReportGrid::kDefaultRowHeight;
  verticalHeader()->setDefaultSectionSize(usual);
  for (int r = header; r < rows; ++r)
    if (grid->GetRowHeight(r) != usual) verticalHeader()->resizeSection(r - header, grid->GetRowHeight(r));
  for (const GridMerge& m : grid->GetMerges()) {
    // A merge that starts in the header is spanned from the first body row: with 2 header rows,
    // rows 1 to 4 become a span of 3 from model row 0. One that ends in the header is skipped.
    const int first = std::max(m.firstRow, header);
    if (m.lastRow < first) continue;
    setSpan(first - header, m.firstColumn, m.lastRow - first + 1, m.lastColumn - m.firstColumn + 1);
  }
  // Needed even though resizing a column already fits the header, because a table with unchanged
  // widths sends no such signal.
  FitHeader();
  header_.setVisible(header > 0);
}

}  // namespace quorvan
