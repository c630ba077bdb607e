#include "fleet/fleet_table.h"

#include <cstdio>

#include "analysis/date_time_text.h"
#include "analysis/speed_unit.h"
#include "analysis/track_events.h"
#include "base/number_text.h"

namespace quorvan {
namespace {

constexpr char kFleetRowName[] = "Fleet";

std::string Fixed(const std::optional<double>& value, int decimals) {
  return value ? FixedText(*value, decimals) : std::string();
}
std::string Count(long long value) { return IntegerText(value); }

// The texts of one row; a vehicle without figures has only its name and why.
std::vector<std::string> RowTexts(const VehicleFigures& v, const FleetReport& report, bool total, size_t columns) {
  const double factor = report.unitFactor;
  std::vector<std::string> texts = {total ? std::string() : v.vehicle, v.rank > 0 ? Count(v.rank) : std::string(),
                                    Fixed(v.score, 1)};
  if (!v.problem.empty()) {
    texts.resize(columns);
    texts.back() = v.problem;
    return texts;
  }
  const bool fuel = v.fuelDrives > 0;
  const std::vector<std::string> figures = {
      Count(v.daysDriven),
      Count(v.drives),
      FixedText(v.distance, 2),
      Count(v.drivingSeconds),
      Count(v.idleSeconds),
      Fixed(Percent(static_cast<double>(v.idleSeconds), static_cast<double>(v.drivingSeconds)), 1),
      v.drives > 0 ? FixedText(v.topSpeed, 2) : std::string(),
      Count(v.overSpeedStretches),
      FixedText(v.overSpeedDistance, 2),
      Fixed(Percent(v.overSpeedDistance, v.distance), 1),
      Count(v.accelerations),
      Fixed(PerHundredKm(v.accelerations, v.distance, factor), 2),
      Count(v.brakings),
      Fixed(PerHundredKm(v.brakings, v.distance, factor), 2),
      fuel ? FixedText(v.fuelUsed, 2) : std::string(),
      fuel ? FixedText(v.fuelDistance, 2) : std::string(),
      fuel && v.fuelUsed > 0 ? FixedText(v.fuelDistance / v.fuelUsed, 2) : std::string(),
      std::string(),  // note
  };
  texts.insert(texts.end(), figures.begin(), figures.end());
  return texts;
}

}  // namespace

std::string RangeTimeText(int64_t time) {
  GridDateTime f;
  if (!LocalFields(time, f)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

std::string RankText(const VehicleFigures& figures) {
  if (figures.rank <= 0) return {};
  return Count(figures.rank) + (figures.tied ? " (tied)" : "");
}

FleetTable MakeFleetTable(const FleetReport& report) {
  const bool metric = IsMetricUnit(report.speedUnit);
  const std::string distance = metric ? "km" : "mi";
  const std::string speed = metric ? "km/h" : "mph";
  using K = ColumnKind;
  FleetTable table;
  table.columns = {
      {"vehicle", K::Text, "", "Vehicle"},
      {"rank", K::Integer, "", "Rank"},
      {"score", K::Number, "", "Safety score"},
      {"days_driven", K::Integer, "", "Days driven"},
      {"drives", K::Integer, "", "Drives"},
      {"distance", K::Number, distance, "Distance"},
      {"driving_time", K::Integer, "s", "Driving time", true},
      {"idle_time", K::Integer, "s", "Idle time", true},
      {"idle_share", K::Number, "%", "Idle share"},
      {"top_speed", K::Number, speed, "Top speed"},
      {"overspeed_stretches", K::Integer, "", "Over-speed stretches"},
      {"overspeed_distance", K::Number, distance, "Over-speed distance"},
      {"overspeed_share", K::Number, "%", "Over-speed share"},
      {"sudden_accelerations", K::Integer, "", "Sudden accelerations"},
      {"accelerations_per_100km", K::Number, "per 100 km", "Accelerations"},
      {"sudden_brakings", K::Integer, "", "Sudden brakings"},
      {"brakings_per_100km", K::Number, "per 100 km", "Brakings"},
      {"fuel_used", K::Number, "L", "Fuel used"},
      {"fuel_distance", K::Number, distance, "Distance with known fuel"},
      {"fuel_economy", K::Number, distance + "/L", "Fuel economy"},
      {"note", K::Text, "", "Note"},
  };
  for (const VehicleFigures& v : report.vehicles)
    table.rows.push_back(RowTexts(v, report, false, table.columns.size()));
  table.totals = RowTexts(report.total, report, true, table.columns.size());
  return table;
}

size_t FleetColumnIndex(const FleetTable& table, const std::string& key) {
  for (size_t c = 0; c < table.columns.size(); ++c)
    if (table.columns[c].key == key) return c;
  return 0;
}

std::vector<std::vector<std::string>> FleetTextRows(const FleetReport& report) {
  const FleetTable table = MakeFleetTable(report);
  std::vector<std::vector<std::string>> rows(1);
  for (const FleetColumn& c : table.columns)
    rows[0].push_back(c.unit.empty() || c.duration ? c.label : c.label + " (" + c.unit + ")");
  auto add = [&](const std::vector<std::string>& texts, const VehicleFigures* v) {
    std::vector<std::string> row = texts;
    for (size_t c = 0; c < table.columns.size() && c < row.size(); ++c)
      if (table.columns[c].duration && !row[c].empty()) row[c] = DurationText(std::stoll(row[c]));
    if (v) row[1] = RankText(*v);
    rows.push_back(row);
  };
  for (size_t i = 0; i < table.rows.size(); ++i) add(table.rows[i], &report.vehicles[i]);
  add(table.totals, nullptr);
  rows.back()[0] = kFleetRowName;
  return rows;
}

}  // namespace quorvan
