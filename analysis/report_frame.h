#pragma once
// What every report table shares: its inputs, the registry of the eight tabs
// with their built marks, the grid set-up, header cells, shading, address
// cells and the range of samples a table walks.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "acquisition/gps_records.h"
#include "analysis/analysis_settings.h"
#include "analysis/date_time_text.h"
#include "analysis/mark_events.h"
#include "analysis/report_grid.h"
#include "fuel/oil_info.h"

namespace quorvan {

class CSkinManager;

// Tabs 0-7: drive, parking, acceleration, braking, over-speed, fuel, speed
// (the Excel form's hidden table), summary.
constexpr int kReportTabCount = 8;

enum ReportTab : int {
  TAB_DRIVE = 0,
  TAB_PARK = 1,
  TAB_ACCEL = 2,
  TAB_BRAKE = 3,
  TAB_OVERSPEED = 4,
  TAB_FUEL = 5,
  TAB_SPEED = 6,  // the spreadsheet form; its hidden grid holds the speed table
  TAB_SUMMARY = 7
};

// A cell that shows the place of a sample: its row, column and sample.
struct PlaceCell {
  int row = 0, column = 0, sample = 0;
};

struct ReportInputs {
  const CSortGpsArray* track = nullptr;
  const AnalysisSettings* settings = nullptr;
  const CSkinManager* skin = nullptr;
  DateTimeStyle style;
  RangeIndices range;
  const std::vector<COilInfo>* oilInfos = nullptr;  // the fuel table's records; none when null
  bool* ecoStart = nullptr;                         // set when a fuel row is filled; may be null
  int gridWidths[kReportTabCount] = {};  // client width of each tab's grid for ExpandColumnsToFit; 0 = leave widths
  bool addressesToCome = true;           // false: places without an address stay empty instead of waiting for one
  // Set by the registry while the addresses are still being looked up: place
  // cells are noted here, and no sample's address is read, until FillPlaces.
  std::vector<PlaceCell>* placesToFill = nullptr;
};

// The inputs of the tables of one track; every pointer refers to the
// arguments, which must outlive the inputs.
ReportInputs MakeReportInputs(const CSortGpsArray& track, const AnalysisSettings& settings, const CSkinManager& skin,
                              const DateTimeStyle& style, const RangeIndices& range,
                              const std::vector<COilInfo>& oilInfos, bool* ecoStart,
                              const int (&gridWidths)[kReportTabCount], bool addressesToCome);

class ReportRegistry {
 public:
  ReportGrid grids[kReportTabCount];
  bool reportBuilt[kReportTabCount] = {};

  // Builds the tab's table unless it is built already. The grid is left
  // hidden: showing it is the tab switch's work. A tab outside 0-7, or
  // inputs without track, settings or skin, build nothing.
  void BuildReport(int tab, const ReportInputs& inputs);
  // BuildReport for all eight tabs; for a track of at least
  // samplesWorthHelpers samples several tables side by side on helper
  // threads (each table on one thread; the inputs are only read). Between
  // tables it looks for a cancel of the run: false when one stopped it,
  // with some tables unbuilt.
  static constexpr int kSamplesWorthHelpers = 200000;
  bool BuildAllReports(const ReportInputs& inputs, int samplesWorthHelpers = kSamplesWorthHelpers);
  // The same while the addresses of the track are still being looked up on
  // other threads: the tables read no address, and FillPlaces, once every
  // address is in, writes the place cells as BuildAllReports would have.
  bool BuildAllReportsBeforePlaces(const ReportInputs& inputs, int samplesWorthHelpers = kSamplesWorthHelpers);
  void FillPlaces(const ReportInputs& inputs);
  // Empties all eight tables and marks them unbuilt.
  void ClearReports();
  // Takes over the tables and built marks of a registry filled elsewhere
  // (each grid as ReportGrid::ReplaceWith does).
  void ReplaceWith(ReportRegistry&& built);

 private:
  void Build(int tab, const ReportInputs& inputs, bool placesLater);
  bool BuildReports(const ReportInputs& inputs, int samplesWorthHelpers, bool placesLater);

  std::vector<PlaceCell> placesToFill_[kReportTabCount];
};

// The builders: each empties its grid and fills it from the marks of the
// samples in range. BuildReport calls them; they do not look at reportBuilt.
void BuildDriveTable(ReportGrid& grid, const ReportInputs& in);
void BuildParkTable(ReportGrid& grid, const ReportInputs& in);
void BuildAccelTable(ReportGrid& grid, const ReportInputs& in);
void BuildBrakeTable(ReportGrid& grid, const ReportInputs& in);
void BuildOverSpeedTable(ReportGrid& grid, const ReportInputs& in);
void BuildFuelTable(ReportGrid& grid, const ReportInputs& in);
void BuildSpeedTable(ReportGrid& grid, const ReportInputs& in);
void BuildSummaryTable(ReportGrid& grid, const ReportInputs& in);

// The common set-up: column count from the skin text of countKey (its leading
// integer; negative counts give 0 and no table has more columns than there
// are keys from firstHeaderKey to the end of the key list), column widths from
// the width fields of the header keys, the header rows (height 25), selection
// and sorting switches off, editing off.
void SetupReportGrid(ReportGrid& grid, const CSkinManager& skin, int headerRows, int countKey, int firstHeaderKey);

// Bold, centred header cells of header row 0 (and of any row asked for).
void StyleHeaderCell(ReportGrid& grid, int row, int column);
void StyleHeaderRow(ReportGrid& grid, int row);

// Data rows are shaded this colour or left in the grid's own.
constexpr uint32_t kShadeColour = GridRgb(240, 240, 240);
void ShadeRow(ReportGrid& grid, int row);
// Tables of two rows per record shade both rows alike; the first record
// (rows 2 and 3) is unshaded.
inline bool TwoRowRecordShaded(int row) { return (row / 2) % 2 == 0; }
void CentreRow(ReportGrid& grid, int row, int exceptColumn = -1);
void SetCentredText(ReportGrid& grid, int row, int column, const std::string& text);
// A number's cell, right-aligned; and numbers' cells of a row made so.
void SetNumberText(ReportGrid& grid, int row, int column, const std::string& text);
void AlignNumbers(ReportGrid& grid, int row, std::initializer_list<int> columns);

// The place of a sample: its address once looked up, else the skin's
// WaitForAddress text, or nothing when no lookup is to come; the item data is
// the sample's index in the track.
void SetAddressCell(ReportGrid& grid, int row, int column, const ReportInputs& in, int index);

// The samples a table walks (see the WalkRange of the marking pass).
SampleWalk WalkRange(const ReportInputs& in, int firstDefault = 0);

// "%.2f" of a sum of distances (thousandths of the unit) in whole units.
std::string DistanceText(float thousandths);
// A span of seconds as the parking table writes it: hours (not cut at a
// day), minutes and seconds of two digits each, each followed by the
// skin's TimeHour, TimeMinute and TimeSecond text.
std::string TableDurationText(int64_t seconds, const CSkinManager& skin);
// Distance (thousandths of the unit) over seconds in the speed unit; 0 for no time.
double AverageSpeed(float distanceThousandths, double seconds);
// The converted speed of a sample as a 32-bit float.
float ConvertedSpeed(const CGps& sample, const AnalysisSettings& settings);
// A skin header text with one "%s" filled (shown as it is when it does not fit).
std::string UnitHeader(const CSkinManager& skin, int key, const std::string& unit);
// Header texts from the key i places after firstKey for every column i.
void SetHeaderTexts(ReportGrid& grid, const CSkinManager& skin, int firstKey);

// What the summary table shows of one drive (the drive table's pairs of drive
// marks): its distance and time, the sudden changes recounted from the speeds,
// the over-speed distance and the mean of the samples' fuel economies, which
// is known only when a sample of the drive has one.
struct SummaryRow {
  int first = 0, last = 0;  // the drive's marked samples
  float distance = 0;       // thousandths of the distance unit
  int64_t duration = 0;     // seconds
  int accelerations = 0, brakings = 0;
  float overSpeedDistance = 0;  // thousandths of the distance unit
  float economy = 0;
  bool economyKnown = false;
  double MeanSpeed() const { return AverageSpeed(distance, static_cast<double>(duration)); }
};
std::vector<SummaryRow> SummaryRows(const ReportInputs& in);
// The total row: sums of the rows, its mean speed over the summed time.
SummaryRow SummaryTotal(const std::vector<SummaryRow>& rows);

// One row of the speed table: the samples of a speed-mark interval and the
// mean of their stored km/h speeds.
struct SpeedInterval {
  int first = 0, last = 0;
  float meanSpeed = 0;
};
std::vector<SpeedInterval> SpeedIntervals(const ReportInputs& in);

}  // namespace quorvan
