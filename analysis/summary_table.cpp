// The summary table: one row per drive with its distance, times, average
// speed, sudden changes recounted from the speeds, over-speed distance and
// mean fuel economy, and a total row.
#include <cstdint>

#include "analysis/fuel_table.h"
#include "analysis/report_frame.h"
#include "analysis/time_difference.h"
#include "base/number_text.h"
#include "config/skin_manager.h"

void BuildSummaryTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  SetupReportGrid(grid, skin, 1, TXT_SummaryColCount, TXT_SummaryCol1);
  StyleHeaderRow(grid, 0);
  SetHeaderTexts(grid, skin, TXT_SummaryCol1);
  const std::string distanceUnit = DistanceUnitLabel(settings.unitText);
  grid.SetItemText(0, 1, UnitHeader(skin, TXT_SummaryCol2, distanceUnit));
  grid.SetItemText(0, 4, UnitHeader(skin, TXT_SummaryCol5, settings.unitText));
  grid.SetItemText(0, 7, UnitHeader(skin, TXT_SummaryCol8, distanceUnit));
  grid.SetItemText(0, 8, UnitHeader(skin, TXT_SummaryCol9, distanceUnit));

  const double factor = settings.unitFactor;
  auto speedOf = [&](int k) { return static_cast<double>(track[k].speed) * factor; };
  const SampleWalk walk = WalkRange(in);
  int s = -1;
  int64_t totalDuration = 0;
  int totalAccel = 0, totalBrake = 0;
  float totalDistance = 0, totalOverSpeed = 0;
  for (int e = walk.first; e <= walk.last; ++e) {
    if (!(track[e].flags & GPS_FLAG_KEY)) continue;
    if (s < 0) {
      s = e;
      continue;
    }
    const int r = grid.InsertRow("", -1);
    if (r % 2 == 0) ShadeRow(grid, r);
    CentreRow(grid, r);
    AlignNumbers(grid, r, {1, 4, 5, 6, 7, 8});
    float distance = 0, economy = 0, overSpeed = 0;
    int accel = 0, brake = 0;
    int overSpeedStart = -1;
    for (int L = s; L < e; ++L) {
      economy += track[L].fuelEconomy;
      distance += track[L].distance;
      if (track[L + 1].time - track[L].time == 1) {
        // The recount subtracts the products without rounding them first.
        if (settings.accelSpeed <= speedOf(L + 1) - speedOf(L)) ++accel;
        if (settings.brakeSpeed <= speedOf(L) - speedOf(L + 1)) ++brake;
      }
      if (track[L].flags & GPS_FLAG_OVERSPEED) {
        if (overSpeedStart < 0) {
          overSpeedStart = L;
        } else {
          for (int k = overSpeedStart; k < L; ++k) overSpeed += track[k].distance;
          overSpeedStart = -1;
        }
      }
    }
    const int32_t duration = LowTimeDifference(track[e].time, track[s].time);
    grid.SetItemText(r, 0, SampleDateText(track[s], in.style));
    grid.SetItemText(r, 1, DistanceText(distance));
    grid.SetItemText(r, 2, SampleTimeText(track[s], in.style));
    grid.SetItemText(r, 3, SampleTimeText(track[e], in.style));
    grid.SetItemText(r, 4, quorvan::FixedText(AverageSpeed(distance, duration), 2));
    grid.SetItemText(r, 5, quorvan::IntegerText(accel));
    grid.SetItemText(r, 6, quorvan::IntegerText(brake));
    grid.SetItemText(r, 7, DistanceText(overSpeed));
    // No fill-up before the drive gives no economy at all: "-", as the fuel table says it.
    grid.SetItemText(r, 8, economy == 0 ? kNoEconomyText : quorvan::FixedText(economy / static_cast<float>(e - s), 2));
    totalDuration += duration;
    totalAccel += accel;
    totalBrake += brake;
    totalDistance += distance;
    totalOverSpeed += overSpeed;
    s = -1;
  }

  const int r = grid.InsertRow("", -1);
  SetCentredText(grid, r, 0, skin.GetText(TXT_SummaryRow1));
  SetNumberText(grid, r, 1, DistanceText(totalDistance));
  SetNumberText(grid, r, 4, quorvan::FixedText(AverageSpeed(totalDistance, static_cast<double>(totalDuration)), 2));
  SetNumberText(grid, r, 5, quorvan::IntegerText(totalAccel));
  SetNumberText(grid, r, 6, quorvan::IntegerText(totalBrake));
  SetNumberText(grid, r, 7, DistanceText(totalOverSpeed));
}
