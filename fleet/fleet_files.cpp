#include "fleet/fleet_files.h"

#include <filesystem>

#include "base/number_text.h"
#include "export/json_writer.h"

namespace quorvan {
namespace {

const std::vector<std::string> kRangeColumns = {"range_from", "range_to"};

std::vector<std::string> RangeFields(const FleetReport& report) {
  return {RangeTimeText(report.from), RangeTimeText(report.to)};
}

const std::string& CellOf(const std::vector<std::string>& row, size_t column) {
  static const std::string kEmpty;
  return column < row.size() ? row[column] : kEmpty;
}

}  // namespace

std::string FleetCsv(const FleetTable& table, const FleetReport& report) {
  std::vector<std::string> fields;
  for (const FleetColumn& c : table.columns) fields.push_back(c.key);
  fields.insert(fields.end(), kRangeColumns.begin(), kRangeColumns.end());
  std::string out = CsvRecord(fields);
  const std::vector<std::string> range = RangeFields(report);
  for (const std::vector<std::string>& row : table.rows) {
    fields = row;
    fields.resize(table.columns.size());
    fields.insert(fields.end(), range.begin(), range.end());
    out += CsvRecord(fields);
  }
  return out;
}

std::string FleetTotalsCsv(const FleetTable& table, const FleetReport& report) {
  std::vector<std::string> fields = {"table", "column", "value", "unit"};
  fields.insert(fields.end(), kRangeColumns.begin(), kRangeColumns.end());
  std::string out = CsvRecord(fields);
  const std::vector<std::string> range = RangeFields(report);
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (CellOf(table.totals, c).empty()) continue;
    fields = {kFleetTableName, table.columns[c].key, table.totals[c], table.columns[c].unit};
    fields.insert(fields.end(), range.begin(), range.end());
    out += CsvRecord(fields);
  }
  return out;
}

std::string FleetColumnsCsv(const FleetTable& table) {
  std::string out = CsvRecord({"table", "column", "kind", "unit", "label"});
  for (const FleetColumn& c : table.columns)
    out += CsvRecord({kFleetTableName, c.key, ColumnKindName(c.kind), c.unit, c.label});
  return out;
}

std::string FleetJson(const FleetTable& table, const FleetReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Member("table", kFleetTableName);
  json.Key("range");
  json.BeginObject();
  json.Member("from", RangeTimeText(report.from));
  json.Member("to", RangeTimeText(report.to));
  json.EndObject();
  json.Key("score");
  json.BeginObject();
  json.Member("event_weight", report.weights.eventWeight, 2);
  json.Member("overspeed_weight", report.weights.overSpeedWeight, 2);
  json.Member("least_distance_km", report.weights.leastKm, 2);
  json.EndObject();
  json.Key("columns");
  json.BeginArray();
  for (const FleetColumn& c : table.columns) {
    json.BeginObject();
    json.Member("name", c.key);
    json.Member("kind", ColumnKindName(c.kind));
    json.Key("unit");
    if (c.unit.empty())
      json.Null();
    else
      json.String(c.unit);
    json.Member("label", c.label);
    json.EndObject();
  }
  json.EndArray();
  auto object = [&](const std::vector<std::string>& row, bool skipUnknown) {
    json.BeginObject();
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (skipUnknown && CellOf(row, c).empty()) continue;
      json.Key(table.columns[c].key);
      WriteJsonCell(json, table.columns[c].kind, CellOf(row, c));
    }
    json.EndObject();
  };
  json.Key("rows");
  json.BeginArray();
  for (const std::vector<std::string>& row : table.rows) object(row, false);
  json.EndArray();
  // The totals apart from the rows: only the columns that have one.
  json.Key("totals");
  object(table.totals, true);
  json.EndObject();
  json.Text() += '\n';
  return json.Text();
}

std::vector<std::string> FleetCsvFileNames(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string stem = (file.parent_path() / file.stem()).string();
  return {path, stem + ".totals.csv", stem + ".columns.csv"};
}

}  // namespace quorvan
