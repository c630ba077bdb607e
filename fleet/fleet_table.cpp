/*
 * Turns a FleetReport into a DataTable of texts and derives the terminal's rows from it.
 * MakeFleetTable sets the columns, and RowTexts fills the vehicles' rows and the totals in the
 * same order, so the two lists must change together. The table holds plain values, with durations
 * in seconds and ranks as bare numbers. FleetTextRows makes them readable afterwards with
 * IsDuration and RankText, as the web page does.
 */
#include "fleet/fleet_table.h"

#include <filesystem>

#include "analysis/date_time_text.h"
#include "analysis/track_events.h"
#include "base/number_text.h"

namespace quorvan {
namespace {

constexpr char kFleetRowName[] = "Fleet";

// No value gives an empty text, which keeps "unknown" apart from a real "0.00".
std::string Fixed(const std::optional<double>& value, int decimals) {
  return value ? FixedText(*value, decimals) : std::string();
}
std::string Count(long long value) { return IntegerText(value); }

// The texts of one row; a vehicle without figures has only its name and why.
std::vector<std::string> RowTexts(const VehicleFigures& v, const FleetReport& report, bool total, size_t columns) {
  const double factor = report.unitFactor;
  // These are the first three columns. A rank of 0 means unranked and leaves its cell empty, and
  // the totals leave the name to whoever shows them.
  std::vector<std::string> texts = {total ? std::string() : v.vehicle, v.rank > 0 ? Count(v.rank) : std::string(),
                                    Fixed(v.score, 1)};
  // resize fills the row with empty texts up to the last column, which is the note, so the reason
  // lands there. This holds only while note stays last.
  if (!v.problem.empty()) {
    texts.resize(columns);
    texts.back() = v.problem;
    return texts;
  }
  const bool fuel = v.fuelDrives > 0;
  // One text for each column from days_driven to note, in that order. The idle share is part of
  // the driving time: 600 of 2400 seconds gives "25.0". Fuel cells stay empty unless some drive
  // had fuel figures, and the economy also needs fuel used above zero: 300 over 25 gives "12.00".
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

std::string RankText(const VehicleFigures& figures) {
  if (figures.rank <= 0) return {};
  return Count(figures.rank) + (figures.tied ? " (tied)" : "");
}

DataTable MakeFleetTable(const FleetReport& report) {
  const DataUnits& units = report.units;
  const std::string per100 = "per 100 km";
  using K = ColumnKind;
  DataTable table;
  table.name = kFleetTableName;
  // The order is fixed by RowTexts, and FleetTextRows counts on rank being at index 1. The web
  // page finds its charts by these keys.
  table.columns = {
      {"vehicle", K::Text, "", "Vehicle"},
      {"rank", K::Integer, "", "Rank"},
      {"score", K::Number, "", "Safety score"},
      {"days_driven", K::Integer, "", "Days driven"},
      {"drives", K::Integer, "", "Drives"},
      {"distance", K::Number, units.distance, "Distance"},
      {"driving_time", K::Integer, kSecondsUnit, "Driving time"},
      {"idle_time", K::Integer, kSecondsUnit, "Idle time"},
      {"idle_share", K::Number, "%", "Idle share"},
      {"top_speed", K::Number, units.speed, "Top speed"},
      {"overspeed_stretches", K::Integer, "", "Over-speed stretches"},
      {"overspeed_distance", K::Number, units.distance, "Over-speed distance"},
      {"overspeed_share", K::Number, "%", "Over-speed share"},
      {"sudden_accelerations", K::Integer, "", "Sudden accelerations"},
      {"accelerations_per_100km", K::Number, per100, "Accelerations"},
      {"sudden_brakings", K::Integer, "", "Sudden brakings"},
      {"brakings_per_100km", K::Number, per100, "Brakings"},
      {"fuel_used", K::Number, kLitresUnit, "Fuel used"},
      {"fuel_distance", K::Number, units.distance, "Distance with known fuel"},
      {"fuel_economy", K::Number, units.economy, "Fuel economy"},
      {"note", K::Text, "", "Note"},
  };
  for (const VehicleFigures& v : report.vehicles)
    table.rows.push_back(RowTexts(v, report, false, table.columns.size()));
  table.totals = RowTexts(report.total, report, true, table.columns.size());
  return table;
}

// Goes by the unit and not the key, so another column in kSecondsUnit is treated as a duration too
// and must hold whole seconds or an empty text.
bool IsDuration(const DataColumn& column) { return column.unit == kSecondsUnit; }

ExportContext FleetExportContext(const FleetReport& report) {
  ExportContext context;
  context.rangeFrom = IsoDateTimeText(report.from);
  context.rangeTo = IsoDateTimeText(report.to);
  const ScoreWeights& w = report.weights;
  context.settings = {{"score_event_weight", FixedText(w.eventWeight, 2), "", true},
                      {"score_overspeed_weight", FixedText(w.overSpeedWeight, 2), "", true},
                      {"score_least_distance", FixedText(w.leastKm, 2), "km", true}};
  return context;
}

// An unknown key gives 0, which can't be told from the vehicle column.
size_t FleetColumnIndex(const DataTable& table, const std::string& key) {
  for (size_t c = 0; c < table.columns.size(); ++c)
    if (table.columns[c].key == key) return c;
  return 0;
}

std::vector<std::vector<std::string>> FleetTextRows(const FleetReport& report) {
  const DataTable table = MakeFleetTable(report);
  std::vector<std::vector<std::string>> rows(1);
  // Durations get no unit in their heading, because their cells no longer show seconds.
  for (const DataColumn& c : table.columns)
    rows[0].push_back(c.unit.empty() || IsDuration(c) ? c.label : c.label + " (" + c.unit + ")");
  auto add = [&](const std::vector<std::string>& texts, const VehicleFigures* v) {
    std::vector<std::string> row = texts;
    for (size_t c = 0; c < table.columns.size() && c < row.size(); ++c)
      if (IsDuration(table.columns[c]) && !row[c].empty()) row[c] = DurationText(std::stoll(row[c]));
    // Puts the rank with its tie in place of the bare number. The totals come with a null pointer
    // and keep their cell.
    if (v) row[1] = RankText(*v);
    rows.push_back(row);
  };
  for (size_t i = 0; i < table.rows.size(); ++i) add(table.rows[i], &report.vehicles[i]);
  add(table.totals, nullptr);
  // Names the last row, which is the fleet's only because the totals were added after the
  // vehicles.
  rows.back()[0] = kFleetRowName;
  return rows;
}

std::vector<std::string> FleetCsvFileNames(const std::string& path) {
  const std::filesystem::path file(path);
  // Only the last extension is dropped and the folder is kept: "out/fleet.2.csv" gives
  // "out/fleet.2.totals.csv".
  const std::string stem = (file.parent_path() / file.stem()).string();
  return {path, stem + ".totals.csv", stem + ".columns.csv"};
}

}  // namespace quorvan
