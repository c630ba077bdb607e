// The drive table (two rows per drive, with its distance) and the parking
// table (one row per stop, with its duration).
#include <cstdint>

#include "analysis/report_frame.h"
#include "analysis/safe_format.h"
#include "analysis/time_difference.h"
#include "config/skin_manager.h"

namespace quorvan {

// Pairs the samples that carry GPS_FLAG_KEY in the order of the walk: the first starts a drive,
// the next ends it. Key samples at 10, 50, 60 and 90 give the drives 10-50 and 60-90; the distance
// from 50 to 60 is in neither. A start whose end is not in the range keeps its row, but shows no
// distance and adds nothing to the total.
void BuildDriveTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  SetupReportGrid(grid, skin, 2, TXT_DriveColCount, TXT_DriveCol1);
  const int columns = grid.GetColumnCount();
  StyleHeaderRow(grid, 0);
  StyleHeaderCell(grid, 1, 1);
  for (int c = 0; c < columns; ++c) {
    if (c == 1) {
      grid.SetItemText(0, 1, skin.GetText(TXT_DriveCol2));
      grid.SetItemText(1, 1, skin.GetText(TXT_DriveCol2_2));
      continue;
    }
    if (c == 0) grid.SetItemText(0, 0, skin.GetText(TXT_DriveCol1));
    if (c == 2) grid.SetItemText(0, 2, skin.GetText(TXT_DriveCol3));
    if (c == 3) grid.SetItemText(0, 3, UnitHeader(skin, TXT_DriveCol4, DistanceUnitLabel(in.settings->unitText)));
    grid.MergeCells(0, c, 1, c);
  }

  const SampleWalk walk = WalkRange(in);
  int start = -1;
  float total = 0;
  for (int i = walk.first; i <= walk.last; ++i) {
    const CGps& sample = track[i];
    if (!(sample.flags & GPS_FLAG_KEY)) continue;
    const int r = grid.InsertRow("", -1);
    if (TwoRowRecordShaded(r)) ShadeRow(grid, r);
    SetCentredText(grid, r, 0, SampleDateText(sample, in.style));
    SetCentredText(grid, r, 1, SampleTimeText(sample, in.style));
    SetAddressCell(grid, r, 2, in, i);
    if (start < 0) {
      start = i;
      continue;
    }
    // The end sample's own distance belongs to the stretch after it.
    float sum = 0;
    for (int k = start; k < i; ++k) sum += track[k].distance;
    start = -1;
    // Each key sample adds one row, so the start's row is the one just above; the distance is
    // written there and the merge then spans both.
    SetNumberText(grid, r - 1, 3, DistanceText(sum));
    grid.MergeCells(r - 1, 3, r, 3);
    total += sum;
  }

  const int r = grid.InsertRow("", -1);
  grid.SetItemText(r, 2, skin.GetText(TXT_DriveRow2));
  SetNumberText(grid, r, 3, DistanceText(total));
}

// Pairs the GPS_FLAG_PARK samples the same way, but adds a row only once the end is found, so a
// stop still open at the end of the range leaves none.
void BuildParkTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  const CSortGpsArray& track = *in.track;
  SetupReportGrid(grid, skin, 1, TXT_ParkColCount, TXT_ParkCol1);
  StyleHeaderRow(grid, 0);
  SetHeaderTexts(grid, skin, TXT_ParkCol1);

  const SampleWalk walk = WalkRange(in);
  int start = -1;
  for (int i = walk.first; i <= walk.last; ++i) {
    if (!(track[i].flags & GPS_FLAG_PARK)) continue;
    if (start < 0) {
      start = i;
      continue;
    }
    const CGps& first = track[start];
    const CGps& end = track[i];
    const int r = grid.InsertRow("", -1);
    if (r % 2 == 0) ShadeRow(grid, r);
    SetCentredText(grid, r, 0, SampleDateText(first, in.style));
    SetCentredText(grid, r, 1, SampleTimeText(first, in.style));
    // The only date shown is the start's: a stop from 23:30 to 07:10 stands under the day it
    // began.
    SetCentredText(grid, r, 2, SampleTimeText(end, in.style));
    SetAddressCell(grid, r, 3, in, i);
    // Hours are not cut at a day: a stop of 26 hours shows 26.
    SetNumberText(grid, r, 4, TableDurationText(LowTimeDifference(end.time, first.time), skin));
    start = -1;
  }
}

}  // namespace quorvan
