#pragma once
// Tables as one workbook (Office Open XML) that spreadsheet programs and
// data tools read as it is: a sheet per table with the columns and rows of
// its CSV file, as typed cells (numbers as numbers, date-times as the
// spreadsheet's dates with a date-time format, texts as texts, an unknown
// value as an empty cell), the header row frozen and the columns as wide as
// their texts; then a sheet of the totals, one of what each column is, and
// one of the run's range and settings.
#include <string>
#include <vector>

#include "analysis/data_table.h"
#include "export/table_files.h"

namespace quorvan {

// The names of the sheets after the tables'.
inline constexpr char kTotalsSheet[] = "totals";
inline constexpr char kColumnsSheet[] = "columns";
inline constexpr char kSettingsSheet[] = "settings";

// The workbook's bytes; false, with why in error, when it cannot be made.
bool TableWorkbook(const std::vector<DataTable>& tables, const ExportContext& context, std::string& bytes,
                   std::string* error);

// The spreadsheet's serial day number of a local date and time
// "YYYY-MM-DDTHH:MM:SS" (days since 1899-12-30, the time of day as the
// fraction); false for a text of another form.
bool SpreadsheetDate(const std::string& isoDateTime, double& serial);

}  // namespace quorvan
