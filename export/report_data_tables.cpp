/*
 * Turns the samples, events and fuel records of a report into eight plain tables, one per report
 * tab, whose columns carry a fixed key, a kind, a unit and a label for people. ReportDataTables
 * first builds the report grids without samples, only to take their headings, then makes one Run
 * that the table functions share, so the events are worked out once. Each function takes the
 * labels from its grid and the values from the Run. Cells are texts, and an empty one means that
 * the value is not known or does not apply. Rows and totals must follow the order of the columns,
 * since nothing but position ties them together.
 */
#include "export/report_data_tables.h"

#include <cmath>

#include "analysis/date_time_text.h"
#include "analysis/fuel_table.h"
#include "analysis/track_events.h"
#include "analysis/trip_details.h"
#include "base/number_text.h"

namespace quorvan {
namespace {

using K = ColumnKind;

// A heading of the grid for people: its header row text, with the unit
// added when it names none.
std::string Heading(const ReportGrid& grid, int column, const std::string& unit = {}) {
  // A grid without a header row gives an empty text, and a unit then stands alone as "(Km)";
  // otherwise "Distance" becomes "Distance (Km)".
  std::string text = grid.GetFixedRowCount() > 0 ? grid.GetItemText(0, column) : std::string();
  if (!unit.empty() && text.find('(') == std::string::npos && text.find("\xEF\xBC\x88") == std::string::npos)
    text += (text.empty() ? "(" : " (") + unit + ")";
  return text;
}

// The units as the tables' headings write them ("Km", "Km/h").
struct HeadingUnits {
  std::string distance, speed, economy, speedChange;
};
// These are the labels for people; the unit field of most columns comes from DataUnits instead.
// With the text "Km/h" and the distance label "Km", economy reads "Km/L" and the speed change
// "Km/h per s".
HeadingUnits HeadingUnitsOf(const AnalysisSettings& settings) {
  const std::string distance = DistanceUnitLabel(settings.unitText);
  return {distance, settings.unitText, distance + "/L", settings.unitText + " per s"};
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The two words of a second header row such as "Start / End", for the start
// and end columns that a record's two grid rows become.
std::array<std::string, 2> StartEndWords(const ReportGrid& grid, int column, const char* start, const char* end) {
  const std::string text = grid.GetFixedRowCount() > 1 ? grid.GetItemText(1, column) : std::string();
  const size_t slash = text.find('/');
  // Exactly one slash is needed to tell the two words apart. A heading with none, or with two as
  // in "A / B / C", falls back to the given words.
  if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos) return {start, end};
  return {Trimmed(text.substr(0, slash)), Trimmed(text.substr(slash + 1))};
}

// "Place" and "Start" give "Place (Start)"; without a heading the word stands alone.
std::string Qualified(const std::string& heading, const std::string& word) {
  return heading.empty() ? word : heading + " (" + word + ")";
}

// The start and end of a record of two grid rows (time in column 1, place
// in column 2), each with its place.
std::vector<DataColumn> StartEndColumns(const ReportGrid& grid) {
  // The words come from the heading of the time column and also mark the two place columns. Tables
  // that begin with these columns must begin each row with the same four cells: start, its place,
  // end, its place.
  const auto [start, end] = StartEndWords(grid, 1, "Start", "End");
  const std::string place = Heading(grid, 2);
  return {{"start", K::DateTime, "", start},
          {"start_place", K::Text, "", Qualified(place, start)},
          {"end", K::DateTime, "", end},
          {"end_place", K::Text, "", Qualified(place, end)}};
}

// The address text counts only while addressSet is 1; in any other state the cell stays empty.
std::string Place(const CGps& sample) { return sample.addressSet == 1 ? sample.address : std::string(); }

// Does not check the index, so callers must pass samples of this same track.
std::string Moment(const CSortGpsArray& track, int sample) { return IsoDateTimeText(track[sample].time); }

std::string Fixed(double value) { return FixedText(value, 2); }

// Passes on only the track, the settings and the range. The fuel records are not handed over;
// FuelTable reads them from the inputs itself.
EventInputs EventInputsOf(const ReportInputs& in) {
  EventInputs events;
  events.track = in.track;
  events.settings = in.settings;
  events.range = in.range;
  return events;
}

// What every table of a run reads: its inputs, its events once, and the
// units of its columns and headings.
struct Run {
  // Dereferences the settings, so it must be built after the check for null inputs. It keeps a
  // reference to the inputs, which have to outlive it.
  explicit Run(const ReportInputs& inputs)
      : in(inputs),
        events(BuildTrackEvents(EventInputsOf(inputs))),
        units(DataUnitsOf(*inputs.settings)),
        shown(HeadingUnitsOf(*inputs.settings)) {}
  const ReportInputs& in;
  const std::vector<TrackEvent> events;
  const DataUnits units;
  const HeadingUnits shown;
};

// Finished trips come from BuildTripDetails, and at most one unfinished drive follows them as the
// last row.
DataTable DriveTable(const Run& run, const ReportGrid& grid) {
  const ReportInputs& in = run.in;
  const DataUnits& units = run.units;
  const HeadingUnits& shown = run.shown;
  const CSortGpsArray& track = *in.track;
  DataTable t;
  t.columns = StartEndColumns(grid);
  t.columns.push_back({"distance", K::Number, units.distance, Heading(grid, 3, shown.distance)});
  const std::vector<TrackEvent>& events = run.events;
  float total = 0;
  for (const TripDetail& trip : BuildTripDetails(EventInputsOf(in), events)) {
    t.rows.push_back({Moment(track, trip.firstSample), Place(track[trip.firstSample]), Moment(track, trip.lastSample),
                      Place(track[trip.lastSample]), DistanceText(trip.distance)});
    // Adds the distances before they are turned into text, so the total can differ slightly from
    // the sum of the cells shown.
    total += trip.distance;
  }
  // A last start without its end is a drive still going when the range ends.
  for (auto e = events.rbegin(); e != events.rend(); ++e) {
    // Going backwards, whichever of the two kinds is met first decides. After start, end, start,
    // stop the scan passes the stop, meets the second start and adds its row; after start, end it
    // breaks with nothing to add.
    if (e->kind == EventKind::DriveEnd) break;
    if (e->kind != EventKind::DriveStart) continue;
    // The end, its place and the distance stay empty, and the total does not include this drive.
    t.rows.push_back({Moment(track, e->sample), Place(track[e->sample]), "", "", ""});
    break;
  }
  t.totals = {"", "", "", "", DistanceText(total)};
  return t;
}

// One row for each Stop event of the run, with its length in seconds and no totals.
DataTable ParkTable(const Run& run, const ReportGrid& grid) {
  const ReportInputs& in = run.in;
  const CSortGpsArray& track = *in.track;
  DataTable t;
  t.columns = {{"start", K::DateTime, "", Heading(grid, 1)},
               {"end", K::DateTime, "", Heading(grid, 2)},
               {"place", K::Text, "", Heading(grid, 3)},
               {"duration", K::Integer, kSecondsUnit, Heading(grid, 4, kSecondsUnit)}};
  for (const TrackEvent& e : run.events) {
    if (e.kind != EventKind::Stop) continue;
    // The table gives a stop the place where it ended.
    t.rows.push_back({Moment(track, e.firstSample), Moment(track, e.lastSample), Place(track[e.lastSample]),
                      IntegerText(e.durationSeconds)});
  }
  return t;
}

// Serves both sudden accelerations and sudden brakings: the kind picks the events, and the key
// names the third column so that the two tables can be told apart by it.
DataTable ChangeTable(const Run& run, const ReportGrid& grid, EventKind kind, const char* key) {
  const ReportInputs& in = run.in;
  const DataUnits& units = run.units;
  const HeadingUnits& shown = run.shown;
  const CSortGpsArray& track = *in.track;
  DataTable t;
  t.columns = {{"time", K::DateTime, "", Heading(grid, 1)},
               {"place", K::Text, "", Heading(grid, 2)},
               {key, K::Number, units.speedChange, Heading(grid, 3, shown.speedChange)}};
  for (const TrackEvent& e : run.events)
    if (e.kind == kind) t.rows.push_back({Moment(track, e.sample), Place(track[e.sample]), Fixed(e.speedChange)});
  return t;
}

DataTable OverSpeedTable(const Run& run, const ReportGrid& grid) {
  const ReportInputs& in = run.in;
  const DataUnits& units = run.units;
  const HeadingUnits& shown = run.shown;
  const CSortGpsArray& track = *in.track;
  DataTable t;
  t.columns = StartEndColumns(grid);
  // Three more columns after the shared four, so each row below has seven cells.
  t.columns.insert(t.columns.end(), {{"distance", K::Number, units.distance, Heading(grid, 3, shown.distance)},
                                     {"duration", K::Integer, kSecondsUnit, Heading(grid, 4, kSecondsUnit)},
                                     {"top_speed", K::Number, units.speed, Heading(grid, 5, shown.speed)}});
  for (const TrackEvent& e : run.events) {
    // The start event carries the first and last sample, the duration and the top speed of the
    // whole stretch, so one event is enough for a row.
    if (e.kind != EventKind::OverSpeedStart) continue;
    // The end sample's own distance belongs to the stretch after it.
    float distance = 0;
    // For a stretch from sample 10 to 13 this adds samples 10, 11 and 12; a stretch of a single
    // sample has distance 0.
    for (int k = e.firstSample; k < e.lastSample; ++k) distance += track[k].distance;
    t.rows.push_back({Moment(track, e.firstSample), Place(track[e.firstSample]), Moment(track, e.lastSample),
                      Place(track[e.lastSample]), DistanceText(distance), IntegerText(e.durationSeconds),
                      Fixed(e.topSpeed)});
  }
  return t;
}

// A fill-up's stored date and time as one; empty when either does not read.
std::string FillUpMoment(const COilInfo& record) {
  // Both readers fill the same value, the date first and then the time, so a record with only one
  // of them readable gives no moment at all.
  GridDateTime value;
  if (!ReadDateFields(record.fillDate, "-", value) || !ReadTimeFields(record.fillTime, ":", value)) return {};
  return IsoDateTimeText(value);
}

// Lists every fuel record given, in its stored order and without looking at the range. A record
// with unreadable or non-finite values keeps its row, with those cells empty.
DataTable FuelTable(const Run& run, const ReportGrid& grid) {
  const ReportInputs& in = run.in;
  const DataUnits& units = run.units;
  const HeadingUnits& shown = run.shown;
  DataTable t;
  t.columns = {{"time", K::DateTime, "", Heading(grid, 1)},
               {"quantity", K::Number, kLitresUnit, Heading(grid, 2, kLitresUnit)},
               {"economy", K::Number, units.economy, Heading(grid, 3, shown.economy)}};
  static const std::vector<COilInfo> kNone;
  // A missing list is treated as an empty one; the table then has its columns but no rows.
  const std::vector<COilInfo>& records = in.oilInfos ? *in.oilInfos : kNone;
  for (size_t i = 0; i < records.size(); ++i) {
    const COilInfo& r = records[i];
    // The first fill-up has nothing before it to measure from.
    const bool economy = i > 0 && std::isfinite(r.rate);
    t.rows.push_back(
        {FillUpMoment(r), std::isfinite(r.quantity) ? Fixed(r.quantity) : "", economy ? Fixed(r.rate) : ""});
  }
  // The mean comes from the records themselves and not from the rounded cells, and its cell stays
  // empty when there is no mean to give.
  t.totals = {"", "", WeightedMeanEconomyKnown(records) ? Fixed(WeightedMeanEconomy(records)) : ""};
  return t;
}

// One row per interval that SpeedIntervals returns, without totals. Its unit is written out here
// because, unlike the other speed columns, it does not follow the settings.
DataTable SpeedTable(const Run& run, const ReportGrid& grid) {
  const ReportInputs& in = run.in;
  const CSortGpsArray& track = *in.track;
  // The table averages the stored km/h whatever the unit.
  DataTable t;
  t.columns = {{"start", K::DateTime, "", Heading(grid, 1)},
               {"end", K::DateTime, "", Heading(grid, 2)},
               {"mean_speed", K::Number, "km/h", Heading(grid, 3, "km/h")}};
  for (const SpeedInterval& interval : SpeedIntervals(in))
    t.rows.push_back({Moment(track, interval.first), Moment(track, interval.last), Fixed(interval.meanSpeed)});
  return t;
}

// The columns are not in the grid's order: start and end come first although the grid has the
// distance in column 1. The numbers passed to Heading are therefore grid columns and not positions
// in this table.
DataTable SummaryTable(const Run& run, const ReportGrid& grid) {
  const ReportInputs& in = run.in;
  const DataUnits& units = run.units;
  const HeadingUnits& shown = run.shown;
  const CSortGpsArray& track = *in.track;
  DataTable t;
  t.columns = {{"start", K::DateTime, "", Heading(grid, 2)},
               {"end", K::DateTime, "", Heading(grid, 3)},
               {"distance", K::Number, units.distance, Heading(grid, 1, shown.distance)},
               {"mean_speed", K::Number, units.speed, Heading(grid, 4, shown.speed)},
               {"sudden_accelerations", K::Integer, "", Heading(grid, 5)},
               {"sudden_brakings", K::Integer, "", Heading(grid, 6)},
               {"overspeed_distance", K::Number, units.distance, Heading(grid, 7, shown.distance)},
               {"economy", K::Number, units.economy, Heading(grid, 8, shown.economy)}};
  const std::vector<SummaryRow> rows = SummaryRows(in);
  for (const SummaryRow& r : rows)
    t.rows.push_back({Moment(track, r.first), Moment(track, r.last), DistanceText(r.distance), Fixed(r.MeanSpeed()),
                      IntegerText(r.accelerations), IntegerText(r.brakings), DistanceText(r.overSpeedDistance),
                      r.economyKnown ? Fixed(r.economy) : ""});
  // The total row works out its own mean speed instead of averaging the cells above. Its economy
  // stays empty, as do its start and end.
  const SummaryRow total = SummaryTotal(rows);
  t.totals = {"",
              "",
              DistanceText(total.distance),
              Fixed(total.MeanSpeed()),
              IntegerText(total.accelerations),
              IntegerText(total.brakings),
              DistanceText(total.overSpeedDistance),
              ""};
  return t;
}

}  // namespace

// The names are in tab order, and ReportDataTables lists its tables in that order too; a change to
// one must be made in both. A tab out of range gives an empty name.
std::string ReportTableName(int tab) {
  static const char* const kNames[kReportTabCount] = {"drive",     "parking", "acceleration", "braking",
                                                      "overspeed", "fuel",    "speed",        "summary"};
  return tab >= 0 && tab < kReportTabCount ? kNames[tab] : "";
}

// Directory "out", tab 1 and extension "csv" give "out/parking.csv". The tab is not checked here,
// so one out of range leaves only the dot and the extension after the slash.
std::string ReportTableFile(const std::string& dir, int tab, const std::string& extension) {
  return dir + "/" + ReportTableName(tab) + "." + extension;
}

std::array<DataTable, kReportTabCount> ReportDataTables(const ReportInputs& in) {
  std::array<DataTable, kReportTabCount> tables;
  // Named before the check below, so that even missing inputs give eight named tables, though
  // without columns or rows.
  for (int tab = 0; tab < kReportTabCount; ++tab) tables[static_cast<size_t>(tab)].name = ReportTableName(tab);
  if (!in.track || !in.settings || !in.skin) return tables;
  // The labels are the grids' headings, which do not depend on the samples:
  // grids built without any are enough.
  static const CSortGpsArray kNoSamples;
  // A copy, so that emptying its track, range and optional pointers leaves the caller's inputs as
  // they were. The settings and the skin stay, as the grids are still built with them.
  ReportInputs headings = in;
  headings.track = &kNoSamples;
  headings.range = {};
  headings.oilInfos = nullptr;
  headings.ecoStart = nullptr;
  headings.placesToFill = nullptr;
  ReportRegistry grids;
  for (int tab = 0; tab < kReportTabCount; ++tab) grids.BuildReport(tab, headings);
  // Reads the real inputs again, not the emptied copy that served for the headings.
  const Run run(in);
  tables = {DriveTable(run, grids.grids[TAB_DRIVE]),
            ParkTable(run, grids.grids[TAB_PARK]),
            ChangeTable(run, grids.grids[TAB_ACCEL], EventKind::Acceleration, "speed_gain"),
            ChangeTable(run, grids.grids[TAB_BRAKE], EventKind::Braking, "speed_drop"),
            OverSpeedTable(run, grids.grids[TAB_OVERSPEED]),
            FuelTable(run, grids.grids[TAB_FUEL]),
            SpeedTable(run, grids.grids[TAB_SPEED]),
            SummaryTable(run, grids.grids[TAB_SUMMARY])};
  // The assignment above replaced the whole array, names included, and the table functions set
  // none, so they are given again.
  for (int tab = 0; tab < kReportTabCount; ++tab) tables[static_cast<size_t>(tab)].name = ReportTableName(tab);
  return tables;
}

}  // namespace quorvan
