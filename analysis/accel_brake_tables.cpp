// The tables of sudden acceleration and sudden braking: one row per marked
// sample with the change of speed within the second before it.
#include <algorithm>

#include "analysis/report_frame.h"
#include "base/number_text.h"
#include "config/skin_manager.h"

namespace quorvan {

namespace {
void BuildChangeTable(ReportGrid& grid, const ReportInputs& in, uint32_t mark, int countKey, int firstKey, bool gain) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  SetupReportGrid(grid, skin, 1, countKey, firstKey);
  StyleHeaderRow(grid, 0);
  SetHeaderTexts(grid, skin, firstKey);
  grid.SetItemText(0, 3, UnitHeader(skin, firstKey + 3, in.settings->unitText));

  // Sample 0 has no sample before it and never carries these marks.
  const SampleWalk walk = WalkRange(in, 1);
  for (int i = std::max(walk.first, 1); i <= walk.last; ++i) {
    const CGps& sample = track[i];
    if (!(sample.flags & mark)) continue;
    const float v = ConvertedSpeed(sample, *in.settings);
    const float vp = ConvertedSpeed(track[i - 1], *in.settings);
    const int r = grid.InsertRow("", -1);
    if (r % 2 == 0) ShadeRow(grid, r);
    grid.SetItemText(r, 0, SampleDateText(sample, in.style));
    grid.SetItemText(r, 1, SampleTimeText(sample, in.style));
    SetAddressCell(grid, r, 2, in, i);
    grid.SetItemText(r, 3, quorvan::FixedText(gain ? v - vp : vp - v, 2));
    CentreRow(grid, r, 2);
    AlignNumbers(grid, r, {3});
  }
}
}  // namespace

void BuildAccelTable(ReportGrid& grid, const ReportInputs& in) {
  BuildChangeTable(grid, in, GPS_FLAG_ACCEL, TXT_ACCColCount, TXT_AccCol1, true);
}

void BuildBrakeTable(ReportGrid& grid, const ReportInputs& in) {
  BuildChangeTable(grid, in, GPS_FLAG_BRAKE, TXT_BrakeColCount, TXT_BrakeCol1, false);
}

}  // namespace quorvan
