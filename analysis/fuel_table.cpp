/*
 * Shows fuel records as an editable grid, one row each between a header row and a computed total
 * row, and carries the user's edits back. The date cell's item data holds the record's index,
 * which is how a row finds its record again. SetFuelCellText and SetFuelCellValue change the grid
 * alone; the records stay as they were until ApplyFuelTableEdits copies the cells into them.
 * FindFuelTableProblem compares cells with records, so it has to run before that copy: afterwards
 * a changed quantity equals the record's, and an out-of-range one would pass unless the record is
 * new.
 */
#include "analysis/fuel_table.h"

#include <cmath>
#include <cstdio>

#include "base/local_time.h"
#include "base/number_text.h"
#include "config/skin_manager.h"

namespace quorvan {

namespace {
constexpr int kFuelRowHeight = 20;

std::string DateValueText(const GridDateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", v.year, v.month, v.day);
  return buffer;
}

std::string TimeValueText(const GridDateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", v.hour, v.minute, v.second);
  return buffer;
}

std::string Replace(const std::string& text, char from, const std::string& to) {
  std::string out;
  for (char c : text) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

// A stored "%Y-%m-%d" date or "%H:%M:%S" time as the table shows it.
std::string StyledText(const std::string& stored, bool isTime, const DateTimeStyle& style) {
  // The custom style only swaps separators: "2024-03-05" with "/" becomes "2024/03/05", its year
  // still four digits, and an unreadable text is shown as it stands. The locale's style gives an
  // empty text for an unreadable one.
  if (style.dateTimeMode == 1) return LocaleDateTimeText(stored, isTime);
  return isTime ? Replace(stored, ':', style.timeSeparator) : Replace(stored, '-', style.dateSeparator);
}

std::string NumberText(float value) { return std::isfinite(value) ? quorvan::FixedText(value, 2) : kNoEconomyText; }

// The Text kind keeps ApplyFuelTableEdits off the cell, since it takes rates from Numeric cells
// only; the record's own rate stays as it was.
void MakeNoEconomyCell(ReportGrid& grid, int row) {
  grid.SetCellKind(row, FUEL_COL_RATE, GridCellKind::Text);
  grid.SetItemReadOnly(row, FUEL_COL_RATE, true);
  grid.SetItemText(row, FUEL_COL_RATE, kNoEconomyText);
}

// A float that differs, counting two not-a-numbers as equal.
bool Differs(float cell, float stored) {
  // A not-a-number is unequal even to itself, so the plain comparison below would call such a pair
  // different.
  if (std::isnan(cell) && std::isnan(stored)) return false;
  return cell != stored;
}
}  // namespace

int InsertFuelRow(ReportGrid& grid, int position, const GridDateTime& created) {
  const int r = grid.InsertRow("", position);
  if (r < 0) return r;
  grid.SetRowHeight(r, kFuelRowHeight);
  if (r % 2 == 0) ShadeRow(grid, r);
  CentreRow(grid, r);
  AlignNumbers(grid, r, {FUEL_COL_QUANTITY, FUEL_COL_RATE});
  grid.SetCellKind(r, FUEL_COL_DATE, GridCellKind::Date, created);
  // 0 is also a valid record index: the row is tied to its own record only after FillFuelRow has
  // set the real one.
  grid.SetItemData(r, FUEL_COL_DATE, 0);
  grid.SetCellKind(r, FUEL_COL_TIME, GridCellKind::Time, created);
  grid.SetCellKind(r, FUEL_COL_QUANTITY, GridCellKind::Numeric);
  grid.SetCellKind(r, FUEL_COL_RATE, GridCellKind::Numeric);
  grid.SetItemReadOnly(r, FUEL_COL_RATE, true);
  return r;
}

void FillFuelRow(ReportGrid& grid, int row, int index, const std::vector<COilInfo>& records, const DateTimeStyle& style,
                 bool* ecoStart) {
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return;
  const COilInfo& record = records[static_cast<size_t>(index)];

  // Reading replaces only the year, month and day, so the date cell keeps the time of day it
  // already held; the time cell likewise keeps its date.
  GridDateTime date = grid.GetItemDateTime(row, FUEL_COL_DATE);
  const std::string dateText = StyledText(record.fillDate, false, style);
  if (ReadDateFields(record.fillDate, "-", date)) {
    grid.SetItemDateTime(row, FUEL_COL_DATE, date, dateText);
  } else {
    grid.SetItemText(row, FUEL_COL_DATE, dateText);  // keeps the moment the cell was made
  }
  GridDateTime time = grid.GetItemDateTime(row, FUEL_COL_TIME);
  const std::string timeText = StyledText(record.fillTime, true, style);
  if (ReadTimeFields(record.fillTime, ":", time)) {
    grid.SetItemDateTime(row, FUEL_COL_TIME, time, timeText);
  } else {
    grid.SetItemText(row, FUEL_COL_TIME, timeText);
  }
  grid.SetItemData(row, FUEL_COL_DATE, index);
  grid.SetItemNumber(row, FUEL_COL_QUANTITY, record.quantity, NumberText(record.quantity));
  // The first record's economy is left out throughout: its cell is text here, WeightedMeanEconomy
  // starts at index 1, and ApplyFuelTableEdits skips the rate of row 1.
  if (row == 1 || !std::isfinite(record.rate)) {
    MakeNoEconomyCell(grid, row);
  } else {
    grid.SetItemNumber(row, FUEL_COL_RATE, record.rate, NumberText(record.rate));
  }
  if (ecoStart) *ecoStart = true;
}

// Weights each economy by its quantity: after the first record, 30 at 10 and 10 at 14 give (300 +
// 140) / 40 = 11, where a plain mean would give 12. A quantity sum of 0 gives 0 and avoids the
// division.
float WeightedMeanEconomy(const std::vector<COilInfo>& records) {
  float weighted = 0, quantity = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    const COilInfo& r = records[i];
    if (!std::isfinite(r.quantity) || !std::isfinite(r.rate)) continue;
    weighted += r.quantity * r.rate;
    quantity += r.quantity;
  }
  return quantity == 0 ? 0.0f : weighted / quantity;
}

// Tells a mean of 0 from no mean at all. It sums the same quantities with the same skips as
// WeightedMeanEconomy, so the two must change together.
bool WeightedMeanEconomyKnown(const std::vector<COilInfo>& records) {
  float quantity = 0;
  for (size_t i = 1; i < records.size(); ++i)
    if (std::isfinite(records[i].quantity) && std::isfinite(records[i].rate)) quantity += records[i].quantity;
  return quantity != 0;
}

void BuildFuelTable(ReportGrid& grid, const ReportInputs& in) {
  const CSkinManager& skin = *in.skin;
  SetupReportGrid(grid, skin, 1, TXT_OilColCount, TXT_OilCol1);
  grid.SetEditable(true);
  StyleHeaderRow(grid, 0);
  SetHeaderTexts(grid, skin, TXT_OilCol1);
  grid.SetItemText(0, FUEL_COL_RATE, UnitHeader(skin, TXT_OilCol4, DistanceUnitLabel(in.settings->unitText)));

  static const std::vector<COilInfo> kNone;
  const std::vector<COilInfo>& records = in.oilInfos ? *in.oilInfos : kNone;
  for (size_t i = 0; i < records.size(); ++i) {
    const int r = InsertFuelRow(grid, -1);
    FillFuelRow(grid, r, static_cast<int>(i), records, in.style, in.ecoStart);
  }

  // The total row is computed: nobody edits it.
  const int r = grid.InsertRow("", -1);
  grid.SetRowHeight(r, kFuelRowHeight);
  SetCentredText(grid, r, FUEL_COL_DATE, skin.GetText(TXT_OilRow1));
  // Computed from the records, not the cells, so later edits in the grid do not move it.
  SetNumberText(grid, r, FUEL_COL_RATE, NumberText(WeightedMeanEconomy(records)));
  for (int c = 0; c < grid.GetColumnCount(); ++c) grid.SetItemReadOnly(r, c, true);
}

// Acts only when the clicked row is the last one, the total row. With three records that is row 4
// of rows 0 to 4: the new row goes in at 4, above the total.
int AddFuelRecord(ReportGrid& grid, int clickedRow, const std::string& carInfo, std::vector<COilInfo>& records,
                  const DateTimeStyle& style, bool* ecoStart) {
  if (clickedRow < grid.GetFixedRowCount() || grid.GetRowCount() != clickedRow + 1) return -1;
  const int r = InsertFuelRow(grid, clickedRow);
  if (r < 0) return -1;
  COilInfo record;
  record.carInfo = carInfo;
  record.state = OIL_STATE_NEW;
  // The record is added only once its row exists, so a refused row leaves the list as it was.
  // Adding at the end keeps the indices held by the other rows valid.
  records.push_back(record);
  FillFuelRow(grid, r, static_cast<int>(records.size() - 1), records, style, ecoStart);
  grid.Invalidate();
  return r;
}

bool SetFuelCellText(ReportGrid& grid, int row, int column, const std::string& text, const DateTimeStyle& style) {
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount() - 1 || grid.IsItemReadOnly(row, column)) return false;
  const GridCellKind kind = grid.GetCellKind(row, column);
  if (kind == GridCellKind::Numeric) return grid.SetItemText(row, column, text);
  if (kind != GridCellKind::Date && kind != GridCellKind::Time) return false;
  const bool isTime = kind == GridCellKind::Time;
  GridDateTime value = grid.GetItemDateTime(row, column);
  bool read;
  if (style.dateTimeMode == 1) {
    read = ReadLocaleDateTimeText(text, isTime, value);
  } else {
    // With "/" as the separator, "24/3/5" reads as 5 March 2024; the cell is given the typed text
    // to show, while ApplyFuelTableEdits stores "2024-03-05".
    read = isTime ? ReadTimeFields(text, style.timeSeparator, value) : ReadDateFields(text, style.dateSeparator, value);
  }
  if (!read) return false;
  grid.SetItemDateTime(row, column, value, text);
  return true;
}

bool SetFuelCellValue(ReportGrid& grid, int row, int column, const GridDateTime& value, const DateTimeStyle& style) {
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount() - 1 || grid.IsItemReadOnly(row, column)) return false;
  const GridCellKind kind = grid.GetCellKind(row, column);
  if (kind != GridCellKind::Date && kind != GridCellKind::Time) return false;
  const bool isTime = kind == GridCellKind::Time;
  // Only the half that the cell's kind uses is checked; the other half of the given value is
  // ignored.
  if (isTime ? value.hour < 0 || value.hour > 23 || value.minute < 0 || value.minute > 59 || value.second < 0 ||
                   value.second > 59
             : !IsCalendarDate(value.year, value.month, value.day))
    return false;
  // Only the edited half of the value changes: a date cell keeps its time.
  GridDateTime kept = grid.GetItemDateTime(row, column);
  if (isTime) {
    kept.hour = value.hour;
    kept.minute = value.minute;
    kept.second = value.second;
  } else {
    kept.year = value.year;
    kept.month = value.month;
    kept.day = value.day;
  }
  grid.SetItemDateTime(row, column, kept,
                       StyledText(isTime ? TimeValueText(kept) : DateValueText(kept), isTime, style));
  return true;
}

// Returns the first problem from the top, and within a row a missing date or time before a bad
// quantity. The loop's bounds leave out the header and total rows.
std::optional<FuelTableProblem> FindFuelTableProblem(const ReportGrid& grid, const std::vector<COilInfo>& records) {
  for (int i = 1; i <= grid.GetRowCount() - 2; ++i) {
    const int index = grid.GetItemData(i, FUEL_COL_DATE);
    if (index < 0 || static_cast<size_t>(index) >= records.size()) continue;
    if (grid.GetCellKind(i, FUEL_COL_QUANTITY) != GridCellKind::Numeric) continue;
    const COilInfo& r = records[static_cast<size_t>(index)];
    // A not-a-number fails the test below too, as ordered comparisons with it are false, so its
    // row is skipped.
    const float quantity = static_cast<float>(grid.GetItemNumber(i, FUEL_COL_QUANTITY));
    // A new row without fuel is dropped, and a quantity of 0 deletes: neither is stored.
    if (!(quantity > 0)) continue;
    FuelTableProblem problem;
    problem.row = i;
    problem.dateText = grid.GetItemText(i, FUEL_COL_DATE);
    problem.timeText = grid.GetItemText(i, FUEL_COL_TIME);
    problem.quantityText = grid.GetItemText(i, FUEL_COL_QUANTITY);
    if (r.state == OIL_STATE_NEW) {
      const bool date = grid.HasItemDateTime(i, FUEL_COL_DATE) || !r.fillDate.empty();
      const bool time = grid.HasItemDateTime(i, FUEL_COL_TIME) || !r.fillTime.empty();
      if (!date || !time) {
        problem.kind = !date && !time ? FuelTableProblem::NoDateAndTime
                       : !date        ? FuelTableProblem::NoDate
                                      : FuelTableProblem::NoTime;
        return problem;
      }
    }
    // Only what the user changed: a stored quantity is the store's own.
    if (!quorvan::IsStorableQuantity(quantity) && (r.state == OIL_STATE_NEW || Differs(quantity, r.quantity))) {
      problem.kind = FuelTableProblem::QuantityOutOfRange;
      return problem;
    }
  }
  return std::nullopt;
}

// Copies the cells that differ into the records and returns how many records changed. It does not
// check whether a quantity can be stored; FindFuelTableProblem does that.
int ApplyFuelTableEdits(const ReportGrid& grid, std::vector<COilInfo>& records) {
  int changedRecords = 0;
  for (int i = 1; i <= grid.GetRowCount() - 2; ++i) {
    const int index = grid.GetItemData(i, FUEL_COL_DATE);
    if (index < 0 || static_cast<size_t>(index) >= records.size()) continue;
    COilInfo& r = records[static_cast<size_t>(index)];
    bool changed = false;

    // A cell that never got a value holds the moment it was made, which it
    // never showed: never a date or time to store.
    if (grid.GetCellKind(i, FUEL_COL_DATE) == GridCellKind::Date && grid.HasItemDateTime(i, FUEL_COL_DATE)) {
      const std::string date = DateValueText(grid.GetItemDateTime(i, FUEL_COL_DATE));
      if (date != r.fillDate) {
        r.fillDate = date;
        changed = true;
      }
    }
    if (grid.GetCellKind(i, FUEL_COL_TIME) == GridCellKind::Time && grid.HasItemDateTime(i, FUEL_COL_TIME)) {
      const std::string time = TimeValueText(grid.GetItemDateTime(i, FUEL_COL_TIME));
      if (time != r.fillTime) {
        r.fillTime = time;
        changed = true;
      }
    }
    if (grid.GetCellKind(i, FUEL_COL_QUANTITY) == GridCellKind::Numeric) {
      // The cell was given the full number beside its two-decimal text, so a stored 12.348 shown
      // as 12.35 does not count as an edit.
      const float quantity = static_cast<float>(grid.GetItemNumber(i, FUEL_COL_QUANTITY));
      if (std::isfinite(quantity) && Differs(quantity, r.quantity)) {
        r.quantity = quantity;
        changed = true;
      }
    }
    if (i != 1 && grid.GetCellKind(i, FUEL_COL_RATE) == GridCellKind::Numeric) {
      const float rate = static_cast<float>(grid.GetItemNumber(i, FUEL_COL_RATE));
      if (std::isfinite(rate) && Differs(rate, r.rate)) {
        r.rate = rate;
        changed = true;
      }
    }
    // A new record stays new however often it is edited. One without a positive id also keeps its
    // state, though its changed fields are kept and counted.
    if (r.recordId > 0 && changed && r.state != OIL_STATE_NEW) r.state = OIL_STATE_MODIFIED;
    if (changed) ++changedRecords;
  }
  return changedRecords;
}

}  // namespace quorvan
