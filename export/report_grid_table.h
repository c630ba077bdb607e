/*
 * Forwards each call to the grid, whose fixed rows count as the header rows.
 */
#pragma once
// A report grid as the spreadsheet report reads it.
#include "analysis/report_grid.h"
#include "export/spreadsheet_report.h"

class ReportGridTable : public ReportTable {
 public:
  explicit ReportGridTable(const ReportGrid& grid) : grid_(grid) {}
  int RowCount() const override { return grid_.GetRowCount(); }
  int ColumnCount() const override { return grid_.GetColumnCount(); }
  int HeaderRowCount() const override { return grid_.GetFixedRowCount(); }
  std::string Text(int row, int column) const override { return grid_.GetItemText(row, column); }

 private:
  // Not a copy: the grid must outlive this object, and later changes to it show through.
  const ReportGrid& grid_;
};
