/*
 * Serves one report table to Qt's views, numbering rows from the first one below the table's
 * header. Each row index coming in is shifted by GetFixedRowCount before it reaches the table, so
 * with 2 header rows model row 1 is table row 3. The model itself just reads the table: an edit
 * goes to editor_, which writes it, and dataChanged follows once it was accepted. Without a table
 * the model is empty.
 */
#include "app/report_grid_model.h"

#include "app/print/grid_cell_style.h"

#include <QColor>
#include <QDate>
#include <QTime>

namespace quorvan {

ReportGridModel::ReportGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportGridModel::SetGrid(const ReportGrid* grid) {
  beginResetModel();
  grid_ = grid;
  endResetModel();
}

void ReportGridModel::Reload() {
  beginResetModel();
  endResetModel();
}

// A valid parent asks for the children of a cell, and a flat table has none.
int ReportGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !grid_) return 0;
  return std::max(0, grid_->GetRowCount() - grid_->GetFixedRowCount());
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !grid_ ? 0 : grid_->GetColumnCount();
}

// An empty face name or a height of 0 keeps what base has; weight, italic and underline always
// replace it. A weight of 650 becomes DemiBold.
QFont ReportGridModel::CellFont(const GridFont& font, const QFont& base) {
  QFont result = base;
  if (!font.faceName.empty()) result.setFamily(QString::fromStdString(font.faceName));
  if (font.height > 0) result.setPixelSize(font.height);
  result.setWeight(font.weight >= 700 ? QFont::Bold : font.weight >= 600 ? QFont::DemiBold : QFont::Normal);
  result.setItalic(font.italic);
  result.setUnderline(font.underline);
  return result;
}

Qt::Alignment ReportGridModel::CellAlignment(uint32_t format) { return GridCellAlignment(format); }

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
  if (!grid_ || !index.isValid()) return {};
  const int row = index.row() + grid_->GetFixedRowCount();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      int originRow = row, originColumn = column;
      // Each cell of a merged block answers with the text of the block's top-left cell.
      grid_->GetMergeOrigin(row, column, originRow, originColumn);
      return QString::fromStdString(grid_->ItemTextRef(originRow, originColumn));
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(CellAlignment(grid_->GetItemFormat(row, column)));
    case Qt::FontRole: {
      const GridFont font = grid_->GetItemFont(row, column);
      // No value here lets the view draw with its own font.
      if (font == GridFont{}) return {};
      return CellFont(font, baseFont_);
    }
    case Qt::BackgroundRole: {
      const uint32_t colour = grid_->GetItemBkColour(row, column);
      if (colour == kDefaultColour) return {};
      return GridCellColour(colour);
    }
    case ItemDataRole:
      return grid_->GetItemData(row, column);
    case CellKindRole:
      return static_cast<int>(grid_->GetCellKind(row, column));
    case Qt::EditRole: {
      const GridDateTime v = grid_->GetItemDateTime(row, column);
      // The type returned decides the editor Qt's default delegate opens: a date, a time or a text
      // field.
      switch (grid_->GetCellKind(row, column)) {
        case GridCellKind::Date:
          return QDate(v.year, v.month, v.day);
        case GridCellKind::Time:
          return QTime(v.hour, v.minute, v.second);
        default:
          return QString::fromStdString(grid_->ItemTextRef(row, column));
      }
    }
    default:
      return {};
  }
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
  if (!grid_ || !index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int row = index.row() + grid_->GetFixedRowCount();
  if (!editor_ || !grid_->IsEditable() || grid_->IsItemReadOnly(row, index.column()) ||
      grid_->GetCellKind(row, index.column()) == GridCellKind::Text)
    return shown;
  return shown | Qt::ItemIsEditable;
}

bool ReportGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // The flags test also guarantees that grid_ and editor_ are set before both are used below.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  if (!editor_(index.row() + grid_->GetFixedRowCount(), index.column(), value)) return false;
  emit dataChanged(index, index);
  return true;
}

}  // namespace quorvan
