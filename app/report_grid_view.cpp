#include "app/report_grid_view.h"

#include "app/print/grid_cell_style.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {
constexpr int kTextMargin = 4;
const QColor kLineColour(0xC8, 0xCE, 0xD6);
}  // namespace

ReportHeaderView::ReportHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
}

int ReportHeaderView::RowTop(int row) const {
  int top = 0;
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  for (int r = 0; grid && r < row; ++r) top += grid->GetRowHeight(r);
  return top;
}

QSize ReportHeaderView::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  const int rows = gridModel_ ? gridModel_->HeaderRows() : 0;
  size.setHeight(rows > 0 ? RowTop(rows) : 0);
  return size;
}

void ReportHeaderView::paintEvent(QPaintEvent*) {
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  if (!grid) return;
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), HeaderColour());
  const int rows = grid->GetFixedRowCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
      GridMerge block{r, c, r, c};
      grid->GetMergedRange(r, c, block);
      // A merge is drawn once, from its top-left cell.
      if (block.firstRow != r || block.firstColumn != c) continue;
      const QRect cell = BlockRect(block);
      if (!cell.intersects(viewport()->rect())) continue;
      const uint32_t colour = grid->GetItemBkColour(block.firstRow, block.firstColumn);
      if (colour != kDefaultColour)
        painter.fillRect(cell, GridCellColour(colour));
      painter.setPen(kLineColour);
      painter.drawLine(cell.topRight(), cell.bottomRight());
      painter.drawLine(cell.bottomLeft(), cell.bottomRight());
      painter.setPen(palette().color(QPalette::WindowText));
      painter.setFont(ReportGridModel::CellFont(grid->GetItemFont(block.firstRow, block.firstColumn), font()));
      const QRect textRect = cell.adjusted(kTextMargin, 0, -kTextMargin, 0);
      const QString text = QString::fromStdString(grid->ItemTextRef(block.firstRow, block.firstColumn));
      painter.drawText(textRect,
                       int(ReportGridModel::CellAlignment(grid->GetItemFormat(block.firstRow, block.firstColumn))),
                       painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
  }
}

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
    if (at.y() < RowTop(r) || at.y() >= RowTop(r + 1)) continue;
    GridMerge block{r, c, r, c};
    grid->GetMergedRange(r, c, block);
    row = block.firstRow;
    column = block.firstColumn;
    rect = BlockRect(block);
    return true;
  }
  return false;
}

// A heading cut to its column shows whole in a tooltip.
bool ReportHeaderView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QHeaderView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  int row = 0, column = 0;
  QRect cell;
  const ReportGrid* grid = gridModel_ ? gridModel_->Grid() : nullptr;
  if (grid && CellAt(help->pos(), row, column, cell)) {
    const QString text = QString::fromStdString(grid->ItemTextRef(row, column));
    const QFontMetrics metrics(ReportGridModel::CellFont(grid->GetItemFont(row, column), font()));
    if (metrics.horizontalAdvance(text) > cell.width() - 2 * kTextMargin) {
      QToolTip::showText(help->globalPos(), text, viewport(), cell);
      return true;
    }
  }
  QToolTip::hideText();
  return true;
}

bool ReportCellDelegate::TextIsCut(const QStyleOptionViewItem& option, const QString& text) {
  const int room = option.rect.width() - 2 * kTextMargin;
  return option.fontMetrics.horizontalAdvance(text) > room;
}

bool ReportCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty() && TextIsCut(opt, text)) {
    QToolTip::showText(event->globalPos(), text, view, option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

CReportGridView::CReportGridView(QWidget* parent) : QTableView(parent), header_(this), delegate_(this) {
  setHorizontalHeader(&header_);
  header_.SetModelOf(&model_);
  header_.setSectionResizeMode(QHeaderView::Interactive);
  header_.setStretchLastSection(true);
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
  setStyleSheet(QStringLiteral("QTableView { gridline-color: #C8CED6; }"));
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit CellClicked(index.row() + model_.HeaderRows(), index.column());
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit TopRowChanged(TopRow()); });
}

void CReportGridView::SetGrid(const ReportGrid* grid) {
  model_.SetGrid(grid);
  ApplyGeometry();
}

void CReportGridView::Reload() {
  model_.Reload();
  ApplyGeometry();
}

void CReportGridView::Refresh() {
  if (model_.Grid() && model_.Grid()->Revision() != shownRevision_) Reload();
}

void CReportGridView::SetCellEditor(ReportGridModel::CellEditor editor) {
  const bool editable = static_cast<bool>(editor);
  model_.SetCellEditor(std::move(editor));
  setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

void CReportGridView::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

int CReportGridView::TopRow() const {
  const int row = rowAt(0);
  return (row < 0 ? 0 : row) + model_.HeaderRows();
}

int CReportGridView::FitWidth() const {
  return std::max(0, width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Sizes, merges and the header's height come from the table.
void CReportGridView::ApplyGeometry() {
  clearSpans();
  const ReportGrid* grid = model_.Grid();
  shownRevision_ = grid ? grid->Revision() : 0;
  if (!grid) {
    header_.setVisible(false);
    return;
  }
  model_.SetBaseFont(font());
  const int header = grid->GetFixedRowCount();
  for (int c = 0; c < grid->GetColumnCount(); ++c) header_.resizeSection(c, grid->GetColumnWidth(c));
  const int rows = grid->GetRowCount();
  const int usual = rows > header ? grid->GetRowHeight(header) : ReportGrid::kDefaultRowHeight;
  verticalHeader()->setDefaultSectionSize(usual);
  for (int r = header; r < rows; ++r)
    if (grid->GetRowHeight(r) != usual) verticalHeader()->resizeSection(r - header, grid->GetRowHeight(r));
  for (const GridMerge& m : grid->GetMerges()) {
    const int first = std::max(m.firstRow, header);
    if (m.lastRow < first) continue;
    setSpan(first - header, m.firstColumn, m.lastRow - first + 1, m.lastColumn - m.firstColumn + 1);
  }
  header_.setFixedHeight(header_.sizeHint().height());
  header_.setVisible(header > 0);
  header_.viewport()->update();
}
