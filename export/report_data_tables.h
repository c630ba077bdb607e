#pragma once
// The eight report tables as data for scripts and spreadsheets: one row per
// item (a drive, a stop, an over-speed stretch is one row with its start and
// end), local ISO 8601 date-times, durations in seconds, quantities in the
// configured unit named beside the column, an unknown value left empty
// (never 0), and the total rows of the drive, fuel and summary tables as the
// table's totals instead of a row among the data. The values are those the
// report tables show; the column names are the same under every skin and
// unit, the skin's headings go into the labels.
#include <array>
#include <string>

#include "analysis/data_table.h"
#include "analysis/report_frame.h"

namespace quorvan {

// "drive", "parking", "acceleration", "braking", "overspeed", "fuel", "speed",
// "summary" for tabs 0-7; empty for any other tab.
std::string ReportTableName(int tab);
// The file of tab's table in dir: dir/NAME.extension.
std::string ReportTableFile(const std::string& dir, int tab, const std::string& extension);

// The eight tables, in tab order, from the run's inputs (track, settings,
// skin, range, fuel records); the skin's headings of the report tables give
// the labels. Without track, settings or skin the tables have no columns.
std::array<DataTable, kReportTabCount> ReportDataTables(const ReportInputs& in);

}  // namespace quorvan
