#pragma once
// A table as the exports for data tools write it: one row per item, columns
// with machine names that never change with the skin or the unit, the unit
// of each quantity beside its name, the skin's words for people apart, and
// the totals apart from the rows. The CSV, JSON and workbook writers and the
// terminal print all take this one form.
#include <string>
#include <vector>

#include "analysis/analysis_settings.h"

namespace quorvan {

enum class ColumnKind {
  Text,
  DateTime,  // local date and time, YYYY-MM-DDTHH:MM:SS
  Number,    // a decimal number
  Integer,   // a whole number (counts, seconds)
};

struct DataColumn {
  std::string key;  // English snake_case: "start", "distance", "top_speed"
  ColumnKind kind = ColumnKind::Text;
  std::string unit;   // of a quantity ("km", "mph", "s", "L"); empty for none
  std::string label;  // the column's heading for people, in the skin's words; may be empty
};

struct DataTable {
  std::string name;  // the file's base name: "drive", "trips", ...
  std::vector<DataColumn> columns;
  // One text per column; an empty text is an unknown value.
  std::vector<std::vector<std::string>> rows;
  // The table's totals, one text per column (empty where a column has
  // none); no totals at all when empty.
  std::vector<std::string> totals;
};

// The units of the exported quantities under the configured speed unit:
// "km", "km/h", "km/L", "km/h/s", or the same in miles.
struct DataUnits {
  std::string distance, speed, economy, speedChange;
};
DataUnits DataUnitsOf(const AnalysisSettings& settings);

// The fixed units.
inline constexpr char kSecondsUnit[] = "s";
inline constexpr char kLitresUnit[] = "L";

}  // namespace quorvan
