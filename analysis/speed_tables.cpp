// The over-speed table (two rows per stretch) and the speed table (one row
// per speed-mark interval, for the Excel report).
#include <cstdint>

#include "analysis/report_frame.h"
#include "analysis/safe_format.h"
#include "base/number_text.h"
#include "config/skin_manager.h"

namespace quorvan {

namespace {
// Each field is the count of its whole units less what the next larger unit already holds: 3725
// seconds give 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, shown as 01:02:05.
std::string SpanText(int64_t span) {
  // Whole days are dropped: a span of 25 hours shows 01:00:00.
  const int64_t hours = span / 3600 - (span / 86400) * 24;
  const int64_t minutes = span / 60 - (span / 3600) * 60;
  const int64_t seconds = span - (span / 60) * 60;
  return SafeFormat("%02d:%02d:%02d", {static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds)});
}
}  // namespace

// Over-speed marks are taken in turns: one opens a stretch, the next closes it. Each mark gets its
// row as it is met, with its time and address, but the cells shared by both rows are filled only
// once the closing mark is known. A last mark without a partner therefore keeps a row with those
// two cells alone.
void BuildOverSpeedTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  SetupReportGrid(grid, skin, 2, TXT_OverSpeedColCount, TXT_OverSpeedCol1);
  const int columns = grid.GetColumnCount();
  StyleHeaderRow(grid, 0);
  StyleHeaderCell(grid, 1, 1);
  const int headerKeys[6] = {TXT_OverSpeedCol1, TXT_OverSpeedCol2, TXT_OverSpeedCol3,
                             TXT_OverSpeedCol4, TXT_OverSpeedCol5, TXT_OverSpeedCol6};
  for (int c = 0; c < columns; ++c) {
    // Column 1 has a text of its own in each of the two header rows, so it skips the merge that
    // joins them in the other columns.
    if (c == 1) {
      grid.SetItemText(0, 1, skin.GetText(TXT_OverSpeedCol2));
      grid.SetItemText(1, 1, skin.GetText(TXT_OverSpeedCol2_2));
      continue;
    }
    if (c == 3) {
      grid.SetItemText(0, 3, UnitHeader(skin, TXT_OverSpeedCol4, DistanceUnitLabel(settings.unitText)));
    } else if (c == 5) {
      // The test for c < 6 below keeps the index inside headerKeys when the grid has more columns
      // than there are keys.
      grid.SetItemText(0, 5, UnitHeader(skin, TXT_OverSpeedCol6, settings.unitText));
    } else if (c < 6) {
      grid.SetItemText(0, c, skin.GetText(headerKeys[c]));
    }
    grid.MergeCells(0, c, 1, c);
  }

  const SampleWalk walk = WalkRange(in);
  int start = -1;
  int64_t startTime = 0;
  float highest = 0;
  for (int i = walk.first; i <= walk.last; ++i) {
    const CGps& sample = track[i];
    if (!(sample.flags & GPS_FLAG_OVERSPEED)) continue;
    const int r = grid.InsertRow("", -1);
    if (TwoRowRecordShaded(r)) ShadeRow(grid, r);
    grid.SetItemText(r, 1, SampleTimeText(sample, in.style));
    SetAddressCell(grid, r, 2, in, i);
    CentreRow(grid, r, 2);
    AlignNumbers(grid, r, {3, 4, 5});
    if (start < 0) {
      start = i;
      startTime = sample.time;
      continue;
    }
    // The end sample's own speed and distance belong to the stretch after it.
    float distance = 0;
    // With marks at samples 10 and 14 this covers 10 to 13. The first pass sets the top speed
    // afresh, so nothing carries over from an earlier stretch.
    for (int k = start; k < i; ++k) {
      const float v = ConvertedSpeed(track[k], settings);
      if (k == start) highest = v;
      distance += track[k].distance;
      if (highest < v) highest = v;
    }
    // Clearing the start makes the next mark open a new stretch. No row is added between the two
    // marks of a pair, so r - 1 is the row of the opening mark.
    start = -1;
    grid.MergeCells(r - 1, 0, r, 0);
    // The date is taken from the closing sample.
    grid.SetItemText(r - 1, 0, SampleDateText(sample, in.style));
    grid.MergeCells(r - 1, 3, r, 3);
    grid.SetItemText(r - 1, 3, DistanceText(distance));
    grid.MergeCells(r - 1, 4, r, 4);
    grid.SetItemText(r - 1, 4, SpanText(sample.time - startTime));
    grid.MergeCells(r - 1, 5, r, 5);
    grid.SetItemText(r - 1, 5, quorvan::FixedText(highest, 2));
    highest = 0;
  }
}

// Every interval runs from one speed mark to the sample before the next, and the last one runs to
// the end of the walk. Marks at 0, 60 and 120 in a walk ending at 130 give 0-59, 60-119 and
// 120-130. Samples before the first mark belong to no interval, and without marks the list is
// empty.
std::vector<SpeedInterval> SpeedIntervals(const ReportInputs& in) {
  const CSortGpsArray& track = *in.track;
  std::vector<SpeedInterval> intervals;
  // The stored km/h: this table alone ignores the unit factor.
  auto addInterval = [&](int a, int b) {
    float sum = 0;
    for (int k = a; k <= b; ++k) sum += track[k].speed;
    // Both ends count, hence the + 1; b is never below a here, so the divisor is at least 1.
    intervals.push_back({a, b, sum / static_cast<float>(b - a + 1)});
  };
  const SampleWalk walk = WalkRange(in);
  int previous = -1;
  // The walk's last sample is not tested for a mark: it closes the interval already open instead
  // of starting one of its own.
  for (int i = walk.first; i < walk.last; ++i) {
    if (!(track[i].flags & GPS_FLAG_SPEED_MARK)) continue;
    if (previous != -1) addInterval(previous, i - 1);
    previous = i;
  }
  if (previous != -1) addInterval(previous, walk.last);
  return intervals;
}

void BuildSpeedTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  SetupReportGrid(grid, skin, 1, TXT_SpeedColCount, TXT_SpeedCol1);
  StyleHeaderRow(grid, 0);
  SetHeaderTexts(grid, skin, TXT_SpeedCol1);
  for (const SpeedInterval& interval : SpeedIntervals(in)) {
    const int r = grid.InsertRow("", -1);
    if (r % 2 == 0) ShadeRow(grid, r);
    SetCentredText(grid, r, 0, SampleDateText(track[interval.first], in.style));
    SetCentredText(grid, r, 1, SampleTimeText(track[interval.first], in.style));
    SetCentredText(grid, r, 2, SampleTimeText(track[interval.last], in.style));
    SetNumberText(grid, r, 3, quorvan::FixedText(interval.meanSpeed, 2));
  }
}

}  // namespace quorvan
