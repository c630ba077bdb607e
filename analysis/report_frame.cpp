/*
 * Builds the eight report tables and supplies the cell helpers their builders share. A build
 * checks the inputs, hands the tab's grid to its builder through a function table, then fits the
 * columns; the built mark keeps a finished tab from being built twice. Several threads can share
 * the work because each takes a different tab and touches only that tab's grid, mark and list of
 * noted cells. When addresses are still being looked up, place cells are only noted, and
 * FillPlaces must run later on the same registry to write them.
 */
#include "analysis/report_frame.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "analysis/safe_format.h"
#include "base/helper_threads.h"
#include "base/local_time.h"
#include "base/number_text.h"
#include "base/run_control.h"
#include "config/config_setup.h"
#include "config/skin_manager.h"

namespace quorvan {

namespace {
constexpr int kHeaderRowHeight = 25;
constexpr int kBoldWeight = 700;

using Builder = void (*)(ReportGrid&, const ReportInputs&);
// Indexed by tab number, so the order must follow ReportTab.
constexpr Builder kBuilders[kReportTabCount] = {BuildDriveTable, BuildParkTable,      BuildAccelTable,
                                                BuildBrakeTable, BuildOverSpeedTable, BuildFuelTable,
                                                BuildSpeedTable, BuildSummaryTable};
}  // namespace

ReportInputs MakeReportInputs(const CSortGpsArray& track, const AnalysisSettings& settings, const CSkinManager& skin,
                              const DateTimeStyle& style, const RangeIndices& range,
                              const std::vector<COilInfo>& oilInfos, bool* ecoStart,
                              const int (&gridWidths)[kReportTabCount], bool addressesToCome) {
  ReportInputs inputs;
  inputs.track = &track;
  inputs.settings = &settings;
  inputs.skin = &skin;
  inputs.style = style;
  inputs.range = range;
  inputs.oilInfos = &oilInfos;
  inputs.ecoStart = ecoStart;
  for (int t = 0; t < kReportTabCount; ++t) inputs.gridWidths[t] = gridWidths[t];
  inputs.addressesToCome = addressesToCome;
  return inputs;
}

void ReportRegistry::BuildReport(int tab, const ReportInputs& inputs) { Build(tab, inputs, false); }

void ReportRegistry::Build(int tab, const ReportInputs& inputs, bool placesLater) {
  if (tab < 0 || tab >= kReportTabCount) return;
  if (reportBuilt[tab]) return;
  if (!inputs.track || !inputs.settings || !inputs.skin) return;
  // Set only after the checks, so a call with missing inputs leaves the tab free for a later
  // build. From here on, further calls do nothing until the mark is cleared.
  reportBuilt[tab] = true;
  ReportGrid& grid = grids[tab];
  const CachedLocalCalendar calendar;  // a table's rows ask for the dates of many times in a row
  // The inputs are shared between threads, so the pointer to this tab's own list goes into a
  // private copy.
  ReportInputs own = inputs;
  own.placesToFill = placesLater ? &placesToFill_[tab] : nullptr;
  kBuilders[tab](grid, own);
  grid.ExpandColumnsToFit(inputs.gridWidths[tab], true);
  grid.Invalidate();
}

bool ReportRegistry::BuildReports(const ReportInputs& inputs, int samplesWorthHelpers, bool placesLater) {
  // The longest tables first, so that the helpers end at about one time.
  static constexpr int kLongestFirst[kReportTabCount] = {TAB_SPEED,     TAB_DRIVE, TAB_SUMMARY, TAB_PARK,
                                                         TAB_OVERSPEED, TAB_ACCEL, TAB_BRAKE,   TAB_FUEL};
  // Each k is handed out once, so no two threads build the same tab and no lock is needed. The
  // cancel is checked after taking a number: that table is then skipped, while tables already
  // begun are finished.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int k = next++; k < kReportTabCount && !CancelRequested(); k = next++)
      Build(kLongestFirst[k], inputs, placesLater);
  };
  // None for a short track, where starting them costs more than they save.
  const unsigned helpers = !inputs.track || inputs.track->GetSize() < samplesWorthHelpers ? 0 : RunPassThreads() - 1;
  quorvan::HelperThreads threads;
  for (unsigned h = 0; h < helpers; ++h) threads.Start(work);
  // The calling thread works too, hence one helper fewer than the thread count; with no helpers it
  // builds every table itself.
  work();
  // The helpers use next and inputs by reference, so they must end before this function returns.
  threads.Join();
  return !CancelRequested();
}

bool ReportRegistry::BuildAllReports(const ReportInputs& inputs, int samplesWorthHelpers) {
  return BuildReports(inputs, samplesWorthHelpers, false);
}

bool ReportRegistry::BuildAllReportsBeforePlaces(const ReportInputs& inputs, int samplesWorthHelpers) {
  return BuildReports(inputs, samplesWorthHelpers, true);
}

void ReportRegistry::FillPlaces(const ReportInputs& inputs) {
  ReportInputs filling = inputs;
  // With no list set, SetAddressCell writes the cell; otherwise it would only note it again.
  filling.placesToFill = nullptr;
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    for (const PlaceCell& cell : placesToFill_[tab])
      SetAddressCell(grids[tab], cell.row, cell.column, filling, cell.sample);
    // Emptied so that a second call does not write the same cells again.
    placesToFill_[tab].clear();
  }
}

// The noted place cells are not taken over, so FillPlaces has to run on the built registry before
// this.
void ReportRegistry::ReplaceWith(ReportRegistry&& built) {
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    grids[tab].ReplaceWith(std::move(built.grids[tab]));
    reportBuilt[tab] = built.reportBuilt[tab];
  }
}

void ReportRegistry::ClearReports() {
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    grids[tab].DeleteAllItems();
    reportBuilt[tab] = false;
  }
}

void SetupReportGrid(ReportGrid& grid, const CSkinManager& skin, int headerRows, int countKey, int firstHeaderKey) {
  grid.DeleteAllItems();
  // Kept at 0 or more because std::clamp needs an upper bound not below its lower one. With 4 keys
  // left, a skin count of 10 gives 4 columns.
  const int keysLeft = std::max(0, TXT_KEY_COUNT - firstHeaderKey);
  const int columns = std::clamp(LeadingInteger(skin.GetText(countKey)), 0, keysLeft);
  grid.SetColumnCount(columns);
  for (int i = 0; i < columns; ++i) grid.SetColumnWidth(i, skin.GetWidth(SKIN_TEXT, firstHeaderKey + i));
  grid.SetRowCount(headerRows);
  grid.SetFixedRowCount(headerRows);
  grid.SetEditable(false);
  for (int r = 0; r < headerRows; ++r) grid.SetRowHeight(r, kHeaderRowHeight);
}

void StyleHeaderCell(ReportGrid& grid, int row, int column) {
  // Starts from the cell's present font, so only the weight changes.
  GridFont font = grid.GetItemFont(row, column);
  font.weight = kBoldWeight;
  grid.SetItemFont(row, column, font);
  grid.SetItemFormat(row, column, kCentredFormat);
}

void StyleHeaderRow(ReportGrid& grid, int row) {
  for (int c = 0; c < grid.GetColumnCount(); ++c) StyleHeaderCell(grid, row, c);
}

void ShadeRow(ReportGrid& grid, int row) {
  for (int c = 0; c < grid.GetColumnCount(); ++c) grid.SetItemBkColour(row, c, kShadeColour);
}

// The default exceptColumn of -1 matches no column, so the whole row is centred.
void CentreRow(ReportGrid& grid, int row, int exceptColumn) {
  for (int c = 0; c < grid.GetColumnCount(); ++c) {
    if (c != exceptColumn) grid.SetItemFormat(row, c, kCentredFormat);
  }
}

void SetCentredText(ReportGrid& grid, int row, int column, const std::string& text) {
  grid.SetItemText(row, column, text);
  grid.SetItemFormat(row, column, kCentredFormat);
}

void SetNumberText(ReportGrid& grid, int row, int column, const std::string& text) {
  grid.SetItemText(row, column, text);
  grid.SetItemFormat(row, column, kNumberFormat);
}

void AlignNumbers(ReportGrid& grid, int row, std::initializer_list<int> columns) {
  for (int c : columns) grid.SetItemFormat(row, c, kNumberFormat);
}

void SetAddressCell(ReportGrid& grid, int row, int column, const ReportInputs& in, int index) {
  // Returns before touching the sample, whose address another thread may be writing at this
  // moment. Text and item data both wait for FillPlaces.
  if (in.placesToFill) {
    in.placesToFill->push_back({row, column, index});
    return;
  }
  const CGps& sample = (*in.track)[index];
  grid.SetItemText(row, column,
                   sample.addressSet == 1 ? sample.address
                   : in.addressesToCome   ? in.skin->GetText(TXT_WaitForAddress)
                                          : std::string());
  grid.SetItemData(row, column, index);
}

SampleWalk WalkRange(const ReportInputs& in, int firstDefault) {
  // A missing track counts as one without samples.
  return WalkRange(in.range, in.track ? in.track->GetSize() : 0, firstDefault);
}

// For example, 12340 thousandths become "12.34".
std::string DistanceText(float thousandths) { return quorvan::FixedText(thousandths / 1000.0f, 2); }

std::string TableDurationText(int64_t seconds, const CSkinManager& skin) {
  // A negative span is shown as zero. As an example, 90061 seconds give 25 hours, 01 minute and 01
  // second.
  const int64_t s = std::max<int64_t>(seconds, 0);
  // Capped before the cast, so that a huge span still fits an int.
  const int hours = static_cast<int>(std::min<int64_t>(s / 3600, INT32_MAX));
  const int minutes = static_cast<int>(s % 3600 / 60), rest = static_cast<int>(s % 60);
  return SafeFormat("%02d%s%02d%s%02d%s", {hours, skin.GetText(TXT_TimeHour), minutes, skin.GetText(TXT_TimeMinute),
                                           rest, skin.GetText(TXT_TimeSecond)});
}

double AverageSpeed(float distanceThousandths, double seconds) {
  // Avoids dividing by zero. Otherwise 30000 thousandths in 1800 seconds give 30 / 0.5 = 60.
  if (seconds == 0) return 0;
  return static_cast<double>(distanceThousandths / 1000.0f) / (seconds / 3600.0);
}

float ConvertedSpeed(const CGps& sample, const AnalysisSettings& settings) {
  return sample.speed * settings.unitFactor;
}

std::string UnitHeader(const CSkinManager& skin, int key, const std::string& unit) {
  return SafeFormat(skin.GetText(key), {unit});
}

void SetHeaderTexts(ReportGrid& grid, const CSkinManager& skin, int firstKey) {
  // Needs the column count already set by SetupReportGrid, whose cap keeps firstKey + c inside the
  // key list when both get the same first key.
  for (int c = 0; c < grid.GetColumnCount(); ++c) grid.SetItemText(0, c, skin.GetText(firstKey + c));
}

}  // namespace quorvan
