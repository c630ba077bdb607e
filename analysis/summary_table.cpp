// The summary table: one row per drive with its distance, times, average
// speed, sudden changes recounted from the speeds, over-speed distance and
// mean fuel economy, and a total row.
#include <cstdint>

#include "analysis/fuel_table.h"
#include "analysis/report_frame.h"
#include "analysis/time_difference.h"
#include "base/number_text.h"
#include "config/skin_manager.h"

namespace quorvan {

// Key marks are paired in track order, and each pair gives one row. A start whose end is not in
// the walk gives none. The sums run from the start to the sample before the end, so the end
// sample's own distance and fuel economy stay out, while its speed still serves for the last
// comparison.
std::vector<SummaryRow> SummaryRows(const ReportInputs& in) {
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  const double factor = settings.unitFactor;
  auto speedOf = [&](int k) { return static_cast<double>(track[k].speed) * factor; };
  std::vector<SummaryRow> rows;
  const SampleWalk walk = WalkRange(in);
  int s = -1;
  for (int e = walk.first; e <= walk.last; ++e) {
    if (!(track[e].flags & GPS_FLAG_KEY)) continue;
    if (s < 0) {
      s = e;
      continue;
    }
    SummaryRow row;
    row.first = s;
    row.last = e;
    float economy = 0;
    int overSpeedStart = -1;
    for (int L = s; L < e; ++L) {
      economy += track[L].fuelEconomy;
      // One non-zero value is enough to make the economy known; a drive with zeros throughout
      // keeps the flag as it was and is shown without a figure.
      if (track[L].fuelEconomy != 0) row.economyKnown = true;
      row.distance += track[L].distance;
      // Only samples exactly one second apart are compared, so the difference is a change per
      // second and can be held against the thresholds. Reaching the threshold is enough: with a
      // factor of 1 and a limit of 10, going from 42 to 52 counts. L + 1 never passes the end
      // sample, because L stays below it.
      if (track[L + 1].time - track[L].time == 1) {
        // The recount subtracts the products without rounding them first.
        if (settings.accelSpeed <= speedOf(L + 1) - speedOf(L)) ++row.accelerations;
        if (settings.brakeSpeed <= speedOf(L) - speedOf(L + 1)) ++row.brakings;
      }
      // Over-speed marks are paired anew within each drive. The second mark adds the distances
      // from the first up to the sample before itself; a stretch still open when the loop ends
      // adds nothing.
      if (track[L].flags & GPS_FLAG_OVERSPEED) {
        if (overSpeedStart < 0) {
          overSpeedStart = L;
        } else {
          for (int k = overSpeedStart; k < L; ++k) row.overSpeedDistance += track[k].distance;
          overSpeedStart = -1;
        }
      }
    }
    row.duration = LowTimeDifference(track[e].time, track[s].time);
    // This is the mean over samples, zeros included, and not weighted by distance. The end always
    // comes after the start, so the divisor is at least 1.
    row.economy = economy / static_cast<float>(e - s);
    rows.push_back(row);
    s = -1;
  }
  return rows;
}

// Economy is not summed, since the rows' means cannot be added up; the total row leaves that
// column empty. Without rows the total keeps its default values.
SummaryRow SummaryTotal(const std::vector<SummaryRow>& rows) {
  SummaryRow total;
  for (const SummaryRow& row : rows) {
    total.duration += row.duration;
    total.accelerations += row.accelerations;
    total.brakings += row.brakings;
    total.distance += row.distance;
    total.overSpeedDistance += row.overSpeedDistance;
  }
  return total;
}

void BuildSummaryTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  SetupReportGrid(grid, skin, 1, TXT_SummaryColCount, TXT_SummaryCol1);
  StyleHeaderRow(grid, 0);
  SetHeaderTexts(grid, skin, TXT_SummaryCol1);
  const std::string distanceUnit = DistanceUnitLabel(settings.unitText);
  // These headers carry a unit, so they are written after SetHeaderTexts, over the plain texts of
  // the same columns.
  grid.SetItemText(0, 1, UnitHeader(skin, TXT_SummaryCol2, distanceUnit));
  grid.SetItemText(0, 4, UnitHeader(skin, TXT_SummaryCol5, settings.unitText));
  grid.SetItemText(0, 7, UnitHeader(skin, TXT_SummaryCol8, distanceUnit));
  grid.SetItemText(0, 8, UnitHeader(skin, TXT_SummaryCol9, distanceUnit));

  const std::vector<SummaryRow> rows = SummaryRows(in);
  for (const SummaryRow& row : rows) {
    const int r = grid.InsertRow("", -1);
    if (r % 2 == 0) ShadeRow(grid, r);
    CentreRow(grid, r);
    AlignNumbers(grid, r, {1, 4, 5, 6, 7, 8});
    grid.SetItemText(r, 0, SampleDateText(track[row.first], in.style));
    grid.SetItemText(r, 1, DistanceText(row.distance));
    grid.SetItemText(r, 2, SampleTimeText(track[row.first], in.style));
    grid.SetItemText(r, 3, SampleTimeText(track[row.last], in.style));
    grid.SetItemText(r, 4, quorvan::FixedText(row.MeanSpeed(), 2));
    grid.SetItemText(r, 5, quorvan::IntegerText(row.accelerations));
    grid.SetItemText(r, 6, quorvan::IntegerText(row.brakings));
    grid.SetItemText(r, 7, DistanceText(row.overSpeedDistance));
    // No fill-up before the drive gives no economy at all: "-", as the fuel table says it.
    grid.SetItemText(r, 8, row.economyKnown ? quorvan::FixedText(row.economy, 2) : kNoEconomyText);
  }

  const SummaryRow total = SummaryTotal(rows);
  const int r = grid.InsertRow("", -1);
  SetCentredText(grid, r, 0, skin.GetText(TXT_SummaryRow1));
  SetNumberText(grid, r, 1, DistanceText(total.distance));
  // The mean is worked out from the summed row, not by averaging the means of the drives.
  SetNumberText(grid, r, 4, quorvan::FixedText(total.MeanSpeed(), 2));
  SetNumberText(grid, r, 5, quorvan::IntegerText(total.accelerations));
  SetNumberText(grid, r, 6, quorvan::IntegerText(total.brakings));
  SetNumberText(grid, r, 7, DistanceText(total.overSpeedDistance));
}

}  // namespace quorvan
