#pragma once
// A Qt table model over one report table. The table's header rows are not
// rows of the model: the grid view draws them in its header, so they stay in
// view while the body scrolls. Model row r is table row r + header rows.
#include <QAbstractTableModel>
#include <QFont>

#include <functional>

#include "analysis/report_grid.h"

namespace quorvan {

class ReportGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The sample index an address cell carries (the table's item data).
  static constexpr int ItemDataRole = Qt::UserRole + 1;
  // The cell's kind (GridCellKind as an int): which editor edits it.
  static constexpr int CellKindRole = Qt::UserRole + 2;

  // Writes an edit into the table (table row, column, the editor's value:
  // a QDate, a QTime or a text); false when the table refused it.
  using CellEditor = std::function<bool(int row, int column, const QVariant& value)>;

  explicit ReportGridModel(QObject* parent = nullptr);

  // Shows a table (or none); the table must outlive the model or be replaced
  // first. Call Reload after the table changed.
  void SetGrid(const ReportGrid* grid);
  void Reload();
  const ReportGrid* Grid() const { return grid_; }
  int HeaderRows() const { return grid_ ? grid_->GetFixedRowCount() : 0; }

  // The font the view draws a cell's text with, from the table's font for it.
  static QFont CellFont(const GridFont& font, const QFont& base);
  static Qt::Alignment CellAlignment(uint32_t format);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The view's own font, on which cell fonts are based.
  void SetBaseFont(const QFont& font) { baseFont_ = font; }

  // Cells of an editable table that are not read-only and hold a date, a
  // time or a number become editable through editor; null keeps every cell
  // read-only.
  void SetCellEditor(CellEditor editor) { editor_ = std::move(editor); }
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  const ReportGrid* grid_ = nullptr;
  QFont baseFont_;
  CellEditor editor_;
};

}  // namespace quorvan
