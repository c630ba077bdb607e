#pragma once
// The fleet report as data for scripts and spreadsheets. CSV: one header row
// of the columns' names, one row per vehicle (best to worst), the range as
// the last two columns; the fleet's totals are apart, in a file of their own
// with one row per total (column, value, unit), and so is what each column
// is (its kind, unit and heading). JSON: the columns, the rows and the totals
// apart, and the score's weights. An unknown value is an empty field (CSV) or
// null (JSON); texts stay texts.
#include <string>
#include <vector>

#include "export/table_files.h"
#include "fleet/fleet_table.h"

namespace quorvan {

inline constexpr char kFleetTableName[] = "fleet";

std::string FleetCsv(const FleetTable& table, const FleetReport& report);
std::string FleetTotalsCsv(const FleetTable& table, const FleetReport& report);
std::string FleetColumnsCsv(const FleetTable& table);
std::string FleetJson(const FleetTable& table, const FleetReport& report);

// The files of --format csv written to path: path itself, and beside it the
// totals and the columns, named after it ("fleet.csv": "fleet.totals.csv",
// "fleet.columns.csv").
std::vector<std::string> FleetCsvFileNames(const std::string& path);

}  // namespace quorvan
