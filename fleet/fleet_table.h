#pragma once
// The fleet report as a table: one row per vehicle, best to worst, and the
// fleet's totals apart. Every form (the terminal's table, the data files, the
// page) takes its columns and texts from here: machine names in snake_case
// that never change with the skin or the unit, the unit beside each quantity,
// an empty text for an unknown value; the files are written as every data
// table is (export/table_files.h), the vehicle of each row in its own column.
#include <string>
#include <vector>

#include "analysis/data_table.h"
#include "export/table_files.h"
#include "fleet/fleet_job.h"

namespace quorvan {

inline constexpr char kFleetTableName[] = "fleet";

// Columns: vehicle, rank, score, days_driven, drives, distance, driving_time,
// idle_time, idle_share, top_speed, overspeed_stretches, overspeed_distance,
// overspeed_share, sudden_accelerations, accelerations_per_100km,
// sudden_brakings, brakings_per_100km, fuel_used, fuel_distance,
// fuel_economy, note.
DataTable MakeFleetTable(const FleetReport& report);
// The index of the column of that key (every key above is there).
size_t FleetColumnIndex(const DataTable& table, const std::string& key);
// Seconds that people read as H:MM:SS.
bool IsDuration(const DataColumn& column);

// The range of the report and the score's weights, as the files carry them
// (no vehicle: each row names its own).
ExportContext FleetExportContext(const FleetReport& report);

// The rank as people read it: "3", "3 (tied)", or empty.
std::string RankText(const VehicleFigures& figures);

// The terminal's table: a heading row, the vehicles and the fleet's row
// ("Fleet"), durations as H:MM:SS and ranks with their ties.
std::vector<std::vector<std::string>> FleetTextRows(const FleetReport& report);

// The files of --format csv written to path: path itself (the rows), and
// beside it the totals and the columns, named after it ("fleet.csv":
// "fleet.totals.csv", "fleet.columns.csv").
std::vector<std::string> FleetCsvFileNames(const std::string& path);

}  // namespace quorvan
