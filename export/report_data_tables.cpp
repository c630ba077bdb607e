#include "export/report_data_tables.h"

#include <set>

#include "analysis/report_frame.h"
#include "export/json_writer.h"

namespace quorvan {
namespace {

// How a column's cells are written. Duration cells hold hours, minutes and
// seconds with any separators; they are written as seconds.
enum class CellForm { Text, Date, Time, Number, Count, Duration, Speed };

std::vector<CellForm> FormsOf(int tab) {
  using F = CellForm;
  switch (tab) {
    case TAB_DRIVE:
      return {F::Date, F::Time, F::Text, F::Number};
    case TAB_PARK:
      return {F::Date, F::Time, F::Time, F::Text, F::Duration};
    case TAB_ACCEL:
    case TAB_BRAKE:
      return {F::Date, F::Time, F::Text, F::Number};
    case TAB_OVERSPEED:
      return {F::Date, F::Time, F::Text, F::Number, F::Duration, F::Speed};
    case TAB_FUEL:
      return {F::Date, F::Time, F::Number, F::Number};
    case TAB_SPEED:
      return {F::Date, F::Time, F::Time, F::Number};
    case TAB_SUMMARY:
      return {F::Date, F::Number, F::Time, F::Time, F::Number, F::Count, F::Count, F::Number, F::Number};
    default:
      return {};
  }
}

ColumnKind KindOf(CellForm form) {
  switch (form) {
    case CellForm::Date:
      return ColumnKind::Date;
    case CellForm::Time:
      return ColumnKind::Time;
    case CellForm::Number:
    case CellForm::Speed:
      return ColumnKind::Number;
    case CellForm::Count:
    case CellForm::Duration:
      return ColumnKind::Integer;
    case CellForm::Text:
      break;
  }
  return ColumnKind::Text;
}

// The unit a numeric header gets when its text names none.
std::string UnitOf(CellForm form, const AnalysisSettings& settings) {
  switch (form) {
    case CellForm::Count:
      return "count";
    case CellForm::Duration:
      return "s";
    case CellForm::Speed:
      return settings.unitText;
    default:
      return "";
  }
}

std::string DurationSeconds(const std::string& text) {
  long long parts[3];
  int found = 0;
  for (size_t i = 0; i < text.size() && found < 3;) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    parts[found++] = v;
  }
  if (found != 3) return "";
  return std::to_string(parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

std::string CellText(CellForm form, const std::string& text) {
  switch (form) {
    case CellForm::Number:
    case CellForm::Count:
    case CellForm::Speed:
      return IsJsonNumber(text) ? text : "";  // "-" and the like: no value
    case CellForm::Duration:
      return DurationSeconds(text);
    default:
      return text;
  }
}

}  // namespace

std::string ReportTableName(int tab) {
  static const char* const kNames[kReportTabCount] = {"drive",     "parking", "acceleration", "braking",
                                                      "overspeed", "fuel",    "speed",        "summary"};
  return tab >= 0 && tab < kReportTabCount ? kNames[tab] : "";
}

std::string ReportTableFile(const std::string& dir, int tab, const std::string& extension) {
  return dir + "/" + ReportTableName(tab) + "." + extension;
}

DataTable ReportDataTable(int tab, const ReportGrid& grid, const AnalysisSettings& settings) {
  DataTable table;
  table.name = ReportTableName(tab);
  const std::vector<CellForm> forms = FormsOf(tab);
  const int headerRows = grid.GetFixedRowCount();
  std::vector<CellForm> columnForms;
  std::set<std::string> headers;
  for (int c = 0; c < grid.GetColumnCount(); ++c) {
    const CellForm form = static_cast<size_t>(c) < forms.size() ? forms[static_cast<size_t>(c)] : CellForm::Text;
    columnForms.push_back(form);
    std::string header = headerRows > 0 ? grid.GetItemText(0, c) : std::string();
    if (headerRows > 1 && !grid.GetItemText(1, c).empty() && grid.GetItemText(1, c) != header)
      header += " (" + grid.GetItemText(1, c) + ")";
    const std::string unit = UnitOf(form, settings);
    if (!unit.empty() && header.find('(') == std::string::npos) header += " (" + unit + ")";
    if (header.empty()) header = "Column " + std::to_string(c + 1);
    // Names are keys of the JSON rows: a repeated one gets its column number.
    if (!headers.insert(header).second) {
      header += " " + std::to_string(c + 1);
      headers.insert(header);
    }
    table.columns.push_back({header, KindOf(form)});
  }
  for (int r = headerRows; r < grid.GetRowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      row.push_back(CellText(columnForms[static_cast<size_t>(c)], grid.GetItemText(r, c)));
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace quorvan
