#pragma once
// The fuel table: the one editable report. One row per fill-up with date,
// time, quantity and the economy of the stretch it ends, and a total row
// with the quantity-weighted mean economy; clicking the total row adds a
// fill-up; ApplyFuelTableEdits copies the edits back into the records.
#include <optional>
#include <string>
#include <vector>

#include "analysis/date_time_text.h"
#include "analysis/report_frame.h"
#include "analysis/report_grid.h"
#include "fuel/oil_info.h"

namespace quorvan {

// Columns of the fuel table.
enum FuelColumn : int { FUEL_COL_DATE = 0, FUEL_COL_TIME = 1, FUEL_COL_QUANTITY = 2, FUEL_COL_RATE = 3 };

// Shown where no economy exists: the first data row (nothing before it to
// measure from) and a record whose economy is not a finite number.
constexpr const char* kNoEconomyText = "-";

// Inserts an empty fuel row at `position` (-1 appends) and returns its index
// (-1 for a position outside the table). Its date and time cells hold
// `created` until they are given a value.
int InsertFuelRow(ReportGrid& grid, int position, const GridDateTime& created = NowDateTime());

// Writes record `index` into grid row `row` and sets *ecoStart (when
// given). Does nothing for an index outside the records.
void FillFuelRow(ReportGrid& grid, int row, int index, const std::vector<COilInfo>& records, const DateTimeStyle& style,
                 bool* ecoStart = nullptr);

// The click on grid row `clickedRow`: on the total row (the last row below the
// header) it inserts an empty row in its place, appends a new record for
// `carInfo` and fills the row from it; returns the new row, or -1 when the
// click was elsewhere.
int AddFuelRecord(ReportGrid& grid, int clickedRow, const std::string& carInfo, std::vector<COilInfo>& records,
                  const DateTimeStyle& style, bool* ecoStart = nullptr);

// A user's edit of a date, time or quantity cell as text: the date and time
// read in the table's style (the locale's, or the custom separators), the
// quantity as a non-negative decimal number. False, and the cell unchanged,
// when the text does not read or the cell is not editable.
bool SetFuelCellText(ReportGrid& grid, int row, int column, const std::string& text, const DateTimeStyle& style);

// A user's edit of a date or time cell as a value (from a date or time
// picker): the cell takes the value and shows it in the table's style. False,
// and the cell unchanged, for a value that is no calendar date or time of
// day, or a cell that is not an editable date or time cell.
bool SetFuelCellValue(ReportGrid& grid, int row, int column, const GridDateTime& value, const DateTimeStyle& style);

// What keeps the table from being saved as the user left it, found before
// anything is stored: a new fill-up with fuel whose date or time was never
// given (it would be stored with a moment the table never showed), or a
// quantity the store cannot keep (see IsStorableQuantity), named as typed.
struct FuelTableProblem {
  enum Kind { NoDate, NoTime, NoDateAndTime, QuantityOutOfRange };
  Kind kind = NoDate;
  int row = 0;
  std::string dateText, timeText, quantityText;  // as the row's cells show them
};
// The first problem, by row; nothing when the table can be saved.
std::optional<FuelTableProblem> FindFuelTableProblem(const ReportGrid& grid, const std::vector<COilInfo>& records);

// Copies the edited cells of every data row back into its record (date as
// "%Y-%m-%d", time as "%H:%M:%S", quantity, and the economy except in row 1)
// and marks changed stored records (recordId > 0, not new) modified. A row
// whose item data names no record is skipped; a date or time cell that never
// got a value is never copied (a new record keeps its empty date or time,
// which the store leaves alone); values that are not finite numbers are never
// copied. Returns the number of records changed.
int ApplyFuelTableEdits(const ReportGrid& grid, std::vector<COilInfo>& records);

// The quantity-weighted mean economy of records 1.. (record 0 has nothing
// before it); records whose quantity or economy is not finite are left out.
float WeightedMeanEconomy(const std::vector<COilInfo>& records);
// Whether that mean rests on any record (otherwise it is 0 and means nothing).
bool WeightedMeanEconomyKnown(const std::vector<COilInfo>& records);

}  // namespace quorvan
