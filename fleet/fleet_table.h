#pragma once
// The fleet report as a table: one row per vehicle, best to worst, and the
// fleet's totals apart. Every form (the terminal's table, the data files, the
// page) takes its columns and texts from here: machine names in snake_case
// that never change with the skin or the unit, the unit beside each quantity,
// an empty text for an unknown value.
#include <string>
#include <vector>

#include "analysis/data_table.h"
#include "fleet/fleet_job.h"

namespace quorvan {

struct FleetColumn {
  std::string key;  // "distance", "sudden_brakings", ...
  ColumnKind kind = ColumnKind::Text;
  std::string unit;       // "km", "s", "%", "per 100 km"; empty for none
  std::string label;      // the heading for people, in English
  bool duration = false;  // seconds that people read as H:MM:SS
};

struct FleetTable {
  std::vector<FleetColumn> columns;
  std::vector<std::vector<std::string>> rows;  // per vehicle, in the report's order
  std::vector<std::string> totals;             // the fleet; empty where a column has no total
};

FleetTable MakeFleetTable(const FleetReport& report);
// The index of the column of that key (every key above is there).
size_t FleetColumnIndex(const FleetTable& table, const std::string& key);

// The rank as people read it: "3", "3 (tied)", or empty.
std::string RankText(const VehicleFigures& figures);

// The report's range as local ISO 8601 times, YYYY-MM-DDTHH:MM:SS.
std::string RangeTimeText(int64_t time);

// The terminal's table: a heading row, the vehicles and the fleet's row
// ("Fleet"), durations as H:MM:SS and ranks with their ties.
std::vector<std::vector<std::string>> FleetTextRows(const FleetReport& report);

}  // namespace quorvan
