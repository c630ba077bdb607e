#pragma once
// A report grid as the spreadsheet report reads it, and, for the printable
// sheet, the forms its cells are shown in there: the one date form of the
// sheet (the fuel table's dates follow it too), durations as H:MM:SS, and
// "-" where an economy is not known (the summary's drives without one, the
// fuel table's mean without any).
#include <map>
#include <utility>

#include "analysis/report_frame.h"
#include "analysis/report_grid.h"
#include "export/spreadsheet_report.h"

namespace quorvan {

class ReportGridTable : public ReportTable {
 public:
  explicit ReportGridTable(const ReportGrid& grid) : grid_(grid) {}
  // The tab's grid with the shown forms of its cells, from the inputs it
  // was built from.
  ReportGridTable(const ReportGrid& grid, int tab, const ReportInputs& in);
  int RowCount() const override { return grid_.GetRowCount(); }
  int ColumnCount() const override { return grid_.GetColumnCount(); }
  int HeaderRowCount() const override { return grid_.GetFixedRowCount(); }
  std::string Text(int row, int column) const override { return grid_.GetItemText(row, column); }
  std::string ShownText(int row, int column) const override;

 private:
  const ReportGrid& grid_;
  std::map<std::pair<int, int>, std::string> shown_;
};

}  // namespace quorvan
