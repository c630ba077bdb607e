#pragma once
// The eight report tables in the export form: one header row (a second
// header row joins the first in parentheses), the rows below it as the grid
// shows them, dates and times as the grid holds them (build the grids in the
// ISO style for ISO 8601 texts), numbers as printed, durations in seconds,
// and a unit in every numeric header. Cells merged over a record's two rows
// hold their value in the first row only, so sums stay right.
#include <string>

#include "analysis/analysis_settings.h"
#include "analysis/data_table.h"
#include "analysis/report_grid.h"

namespace quorvan {

// "drive", "parking", "acceleration", "braking", "overspeed", "fuel", "speed",
// "summary" for tabs 0-7; empty for any other tab.
std::string ReportTableName(int tab);
// The file of tab's table in dir: dir/NAME.extension.
std::string ReportTableFile(const std::string& dir, int tab, const std::string& extension);

DataTable ReportDataTable(int tab, const ReportGrid& grid, const AnalysisSettings& settings);

}  // namespace quorvan
