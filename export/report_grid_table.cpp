#include "export/report_grid_table.h"

#include "analysis/date_time_text.h"
#include "analysis/fuel_table.h"
#include "analysis/track_events.h"

namespace quorvan {

namespace {

// The seconds of a duration written as hours, minutes and seconds with any
// words or separators between them ("00h05m02s", "00:00:43"); -1 for a text
// of another form.
int64_t DurationSeconds(const std::string& text) {
  int64_t parts[3];
  int found = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    if (found == 3) return -1;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000; ++i) v = v * 10 + (text[i] - '0');
    parts[found++] = v;
  }
  return found == 3 ? parts[0] * 3600 + parts[1] * 60 + parts[2] : -1;
}

constexpr int kDurationColumn = 4;  // of the parking and over-speed tables
constexpr int kEconomyColumn = 8;   // of the summary
constexpr char kNoEconomy[] = "-";

}  // namespace

ReportGridTable::ReportGridTable(const ReportGrid& grid, int tab, const ReportInputs& in) : grid_(grid) {
  const int first = grid.GetFixedRowCount();
  auto show = [&](int row, int column, const std::string& text) {
    if (text != grid.GetItemText(row, column)) shown_[{row, column}] = text;
  };
  if (tab == TAB_PARK || tab == TAB_OVERSPEED) {
    for (int r = first; r < grid.GetRowCount(); ++r) {
      const int64_t seconds = DurationSeconds(grid.GetItemText(r, kDurationColumn));
      if (seconds >= 0) show(r, kDurationColumn, quorvan::DurationText(seconds));
    }
  } else if (tab == TAB_FUEL) {
    // The fuel table writes its stored dates in a form of its own.
    for (int r = first; r + 1 < grid.GetRowCount(); ++r)
      if (grid.GetCellKind(r, FUEL_COL_DATE) == GridCellKind::Date && !grid.GetItemText(r, FUEL_COL_DATE).empty())
        show(r, FUEL_COL_DATE, DateTextOf(grid.GetItemDateTime(r, FUEL_COL_DATE), in.style));
    static const std::vector<COilInfo> kNone;
    if (grid.GetRowCount() > first && !WeightedMeanEconomyKnown(in.oilInfos ? *in.oilInfos : kNone))
      show(grid.GetRowCount() - 1, FUEL_COL_RATE, kNoEconomy);
  } else if (tab == TAB_SUMMARY && in.track && in.settings) {
    const std::vector<SummaryRow> rows = SummaryRows(in);
    for (size_t i = 0; i < rows.size() && first + static_cast<int>(i) + 1 < grid.GetRowCount(); ++i)
      if (!rows[i].economyKnown) show(first + static_cast<int>(i), kEconomyColumn, kNoEconomy);
  }
}

std::string ReportGridTable::ShownText(int row, int column) const {
  const auto found = shown_.find({row, column});
  return found == shown_.end() ? std::string() : found->second;
}

}  // namespace quorvan
