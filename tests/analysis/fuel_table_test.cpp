/*
 * Follows fill-up records into the editable grid and back. BuildFuelTable fills the grid from the
 * records, with the headings in row 0 and the mean in the last row; SetFuelCellText and
 * SetFuelCellValue change the grid alone; ApplyFuelTableEdits then copies edited cells into the
 * records and returns how many records changed. FindFuelTableProblem looks at the grid before that
 * step. A row finds its record through the index kept as item data in its first cell, so grid and
 * record list have to stay in step.
 */
#include "analysis/fuel_table.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/analysis/analysis_fixture.h"

using namespace quorvan;

using namespace analysis_test;
using Texts = std::vector<std::string>;

namespace {

// Leaves the state as COilInfo sets it, which the tests find to be OIL_STATE_LOADED, the state of
// a record not yet edited.
COilInfo Record(int id, const char* date, const char* time, float quantity, float rate) {
  COilInfo r;
  r.recordId = id;
  r.carInfo = "0000";
  r.fillDate = date;
  r.fillTime = time;
  r.quantity = quantity;
  r.rate = rate;
  return r;
}

class FuelTable : public testing::Test {
 protected:
  void SetUp() override {
    LoadSkin(skin, dir, DefaultSkinTexts());
    // The first record has no economy, as there is no earlier fill-up to reckon from; the other
    // two carry the values behind the mean.
    records = {Record(1, "2026-12-14", "08:00:00", 40, 0), Record(2, "2026-12-15", "12:10:00", 30, 12),
               Record(3, "2026-12-16", "17:45:00", 50, 16)};
    style.dateTimeMode = 0;
  }
  // Reads the records and the style as they are at the call and fills the whole grid anew, so a
  // test changes them first and builds again. Edits not yet applied to the records are lost by
  // this.
  void Build() {
    ReportInputs in = InputsFor(track, settings, skin);
    in.style = style;
    in.oilInfos = &records;
    in.ecoStart = &ecoStart;
    BuildFuelTable(grid, in);
  }

  // Stands first so that the zone is set before the other members are made and is put back after
  // they are gone.
  ScopedTimeZone zone{"Asia/Tokyo"};
  TempDir dir;
  CSkinManager skin;
  AnalysisSettings settings = MetricSettings();
  CSortGpsArray track;
  std::vector<COilInfo> records;
  DateTimeStyle style;
  ReportGrid grid;
  bool ecoStart = false;
};

TEST_F(FuelTable, RowsAndTheWeightedMean) {
  Build();
  ASSERT_EQ(grid.GetRowCount(), 5);
  EXPECT_TRUE(grid.IsEditable());
  EXPECT_EQ(RowTexts(grid, 0), (Texts{"Date", "Time", "Litres", "Economy (Km/l)"}));
  EXPECT_EQ(RowTexts(grid, 1), (Texts{"2026-12-14", "08:00:00", "40.00", "-"}));
  EXPECT_EQ(RowTexts(grid, 2), (Texts{"2026-12-15", "12:10:00", "30.00", "12.00"}));
  // Economies are weighted by litres: (30 * 12 + 50 * 16) / (30 + 50) = 1160 / 80 = 14.50, where a
  // plain mean would give 14.00. The 40 litres of the first record have no economy and do not
  // count.
  EXPECT_EQ(RowTexts(grid, 4), (Texts{"Mean", "", "", "14.50"}));
  // The dash is a text cell, while a real economy is a numeric one; both are read-only because the
  // economy is not for the user to type.
  EXPECT_EQ(grid.GetCellKind(1, 3), GridCellKind::Text);
  EXPECT_TRUE(grid.IsItemReadOnly(1, 3));
  EXPECT_EQ(grid.GetCellKind(2, 3), GridCellKind::Numeric);
  EXPECT_TRUE(grid.IsItemReadOnly(2, 3));
  EXPECT_FALSE(grid.IsItemReadOnly(2, 2));
  EXPECT_EQ(grid.GetCellKind(2, 0), GridCellKind::Date);
  EXPECT_EQ(grid.GetCellKind(2, 1), GridCellKind::Time);
  // Row 3 carries 2, the record's index in the list counted from 0, not its recordId of 3.
  EXPECT_EQ(grid.GetItemData(3, 0), 2);
  EXPECT_EQ(grid.GetRowHeight(2), 20);
  EXPECT_EQ(grid.GetRowHeight(4), 20);
  EXPECT_EQ(grid.GetItemBkColour(2, 1), kShadeColour);
  EXPECT_EQ(grid.GetItemBkColour(4, 0), kDefaultColour);
  EXPECT_EQ(ecoStart, 1);
}

TEST_F(FuelTable, SingleRecordAndNoRecords) {
  records.resize(1);
  Build();
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetItemText(1, 3), "-");
  // With no economy to average, the mean is shown as 0.00 and nothing is divided by zero litres.
  EXPECT_EQ(grid.GetItemText(2, 3), "0.00");
  records.clear();
  // Cleared so that the check at the end sees what the build without records does to the flag.
  ecoStart = 0;
  Build();
  EXPECT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(ecoStart, 0);
}

// One infinite or not-a-number rate would spoil the whole sum, so both records drop out with their
// litres: what remains is 50 * 16 / 50 = 16.00. Their dashes must not be read back as edits
// either, or the stored rate would be overwritten.
TEST_F(FuelTable, NonFiniteEconomiesShowADashAndStayOutOfTheMean) {
  records[1].rate = std::numeric_limits<float>::infinity();
  records.push_back(Record(4, "2026-12-17", "09:00:00", 10, std::nanf("")));
  Build();
  EXPECT_EQ(grid.GetItemText(2, 3), "-");
  EXPECT_EQ(grid.GetItemText(4, 3), "-");
  EXPECT_EQ(grid.GetItemText(5, 3), "16.00");
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 0);
  EXPECT_TRUE(std::isinf(records[1].rate));
}

TEST_F(FuelTable, CustomAndSystemStyles) {
  style.dateSeparator = ".";
  style.timeSeparator = "h";
  records[0].fillDate = "2011-03-05";
  Build();
  EXPECT_EQ(grid.GetItemText(1, 0), "2011.03.05");
  EXPECT_EQ(grid.GetItemText(1, 1), "08h00h00");

  // A separator beyond ASCII replaces every "-" (or ":") alike, and an edit
  // written with it reads back.
  style.dateSeparator = "年";
  style.timeSeparator = "時";
  Build();
  EXPECT_EQ(grid.GetItemText(1, 0), "2011年03年05");
  EXPECT_EQ(grid.GetItemText(1, 1), "08時00時00");
  ASSERT_TRUE(SetFuelCellText(grid, 2, 0, "2026年12年18", style));
  ASSERT_TRUE(SetFuelCellText(grid, 2, 1, "07時05時00", style));
  // Text is read with the separator of the style passed in, so the plain dash is refused while the
  // style asks for another sign.
  EXPECT_FALSE(SetFuelCellText(grid, 2, 0, "2026-12-18", style));
  // The edits go into a copy, because the build further down still expects the original 12:10:00
  // in the second record.
  std::vector<COilInfo> edited = records;
  // Date and time were both edited, but the count is of records, not cells.
  EXPECT_EQ(ApplyFuelTableEdits(grid, edited), 1);
  EXPECT_EQ(edited[1].fillDate, "2026-12-18");
  EXPECT_EQ(edited[1].fillTime, "07:05:00");

  // ICU's default locale belongs to the whole process, so the old one is kept and put back for the
  // tests that run later.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale old = icu::Locale::getDefault();
  icu::Locale::setDefault(icu::Locale("ja_JP"), status);
  style = DateTimeStyle{};
  Build();
  EXPECT_EQ(grid.GetItemText(1, 0), "2011/03/05");
  EXPECT_EQ(grid.GetItemText(2, 1), "12:10:00");
  icu::Locale::setDefault(old, status);
}

TEST_F(FuelTable, SavingWithoutEditsChangesNothing) {
  records[1].quantity = 30.126f;  // more digits than the cell shows
  Build();
  const std::vector<COilInfo> before = records;
  // Only edited cells may be copied: taking the quantity from its shown text would round 30.126 to
  // two decimals and mark the record as modified.
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 0);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].state, before[i].state);
    EXPECT_EQ(records[i].quantity, before[i].quantity);
    EXPECT_EQ(records[i].fillDate, before[i].fillDate);
  }
}

TEST_F(FuelTable, EditsCopyBackAndMarkStoredRecordsModified) {
  Build();
  // The style given with the edit decides how its text is read, even though the table was built
  // with dashes.
  ASSERT_TRUE(SetFuelCellText(grid, 2, 0, "2026.12.18", DateTimeStyle{0, ".", ":"}));
  ASSERT_TRUE(SetFuelCellText(grid, 3, 2, "0", style));
  // A refused edit leaves the cell as it was, so the 0 typed before still stands, as does the date
  // of row 2 after the month 13 is refused.
  EXPECT_FALSE(SetFuelCellText(grid, 3, 2, "-4", style));
  EXPECT_FALSE(SetFuelCellText(grid, 3, 3, "5", style));  // the economy is read-only
  EXPECT_FALSE(SetFuelCellText(grid, 4, 0, "x", style));  // the total row
  EXPECT_FALSE(SetFuelCellText(grid, 2, 0, "2026-13-01", style));
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 2);
  EXPECT_EQ(records[1].fillDate, "2026-12-18");
  EXPECT_EQ(records[1].state, OIL_STATE_MODIFIED);
  EXPECT_EQ(records[2].quantity, 0.0f);  // the store deletes it
  EXPECT_EQ(records[2].state, OIL_STATE_MODIFIED);
  EXPECT_EQ(records[0].state, OIL_STATE_LOADED);
}

TEST_F(FuelTable, EditsInTheSystemStyle) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale old = icu::Locale::getDefault();
  icu::Locale::setDefault(icu::Locale("en_US"), status);
  style = DateTimeStyle{};
  Build();
  EXPECT_EQ(grid.GetItemText(2, 0), "12/15/26");
  // A two-digit year is read in the century around today: the whole year reads the same on any day.
  ASSERT_TRUE(SetFuelCellText(grid, 2, 0, "12/19/2026", style));
  // The time text comes from LocaleTimeText because the en_US form ends in AM or PM, and the kind
  // of space before it depends on ICU's locale data.
  ASSERT_TRUE(SetFuelCellText(grid, 2, 1, LocaleTimeText(7, 5, 0), style));
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 1);
  EXPECT_EQ(records[1].fillDate, "2026-12-19");
  EXPECT_EQ(records[1].fillTime, "07:05:00");
  icu::Locale::setDefault(old, status);
}

TEST_F(FuelTable, PickedValuesShowInTheTableStyleAndChangeOnlyTheirHalf) {
  style = DateTimeStyle{0, ".", "h"};
  Build();
  // A picker hands over a full date and time, but the column decides which half counts: the
  // 23:59:59 here and the year 1999 below must not show up in the record.
  ASSERT_TRUE(SetFuelCellValue(grid, 2, 0, GridDateTime{2026, 12, 19, 23, 59, 59}, style));
  EXPECT_EQ(grid.GetItemText(2, 0), "2026.12.19");
  const GridDateTime before = grid.GetItemDateTime(2, 1);
  ASSERT_TRUE(SetFuelCellValue(grid, 2, 1, GridDateTime{1999, 1, 1, 7, 5, 0}, style));
  EXPECT_EQ(grid.GetItemText(2, 1), "07h05h00");
  const GridDateTime after = grid.GetItemDateTime(2, 1);
  EXPECT_EQ(std::tuple(after.year, after.month, after.day), std::tuple(before.year, before.month, before.day))
      << "a time cell keeps its date";
  // In turn the quantity, the economy, the mean row and the heading, none of which holds a date or
  // a time.
  for (const auto& [row, column] : {std::pair{2, 2}, {2, 3}, {4, 0}, {0, 0}})
    EXPECT_FALSE(SetFuelCellValue(grid, row, column, GridDateTime{2026, 1, 1, 0, 0, 0}, style)) << row << column;
  // Fields that name no real day or time are refused, not rolled over: 30 February does not become
  // 2 March.
  EXPECT_FALSE(SetFuelCellValue(grid, 2, 0, GridDateTime{2026, 2, 30, 0, 0, 0}, style));
  EXPECT_FALSE(SetFuelCellValue(grid, 2, 1, GridDateTime{2026, 1, 1, 24, 0, 0}, style));
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 1);
  EXPECT_EQ(records[1].fillDate, "2026-12-19");
  EXPECT_EQ(records[1].fillTime, "07:05:00");
}

TEST_F(FuelTable, ClickOnTheTotalRowAddsAFillUp) {
  Build();
  EXPECT_EQ(AddFuelRecord(grid, 2, "0000", records, style, &ecoStart), -1);  // a data row
  EXPECT_EQ(AddFuelRecord(grid, 0, "0000", records, style, &ecoStart), -1);  // the header
  // The new row takes the place of the mean row, which moves down to 5. The return value is the
  // row of the new fill-up, or -1 if the click was on another row.
  ASSERT_EQ(AddFuelRecord(grid, 4, "品川 300", records, style, &ecoStart), 4);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3].state, OIL_STATE_NEW);
  // No stored record stands behind it yet, which the id of -1 and the state OIL_STATE_NEW both
  // tell.
  EXPECT_EQ(records[3].recordId, -1);
  EXPECT_EQ(records[3].carInfo, "品川 300");
  EXPECT_EQ(RowTexts(grid, 4), (Texts{"", "", "0.00", "0.00"}));
  EXPECT_EQ(grid.GetItemData(4, 0), 3);
  EXPECT_EQ(grid.GetItemText(5, 0), "Mean");
  EXPECT_EQ(grid.GetItemText(5, 3), "14.50");  // kept until the table is rebuilt

  // A new fill-up is stored with the date and time the table shows, never
  // with the moment its row was made.
  ASSERT_TRUE(SetFuelCellText(grid, 4, 2, "12.5", style));
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 1);
  EXPECT_EQ(records[3].quantity, 12.5f);
  EXPECT_EQ(records[3].fillDate, "");
  EXPECT_EQ(records[3].fillTime, "");
  ASSERT_TRUE(SetFuelCellText(grid, 4, 0, "2026-12-15", style));
  ASSERT_TRUE(SetFuelCellText(grid, 4, 1, "09:30:00", style));
  // Applying a second time picks up what was edited since; the record remains new and does not
  // turn into a modified one.
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 1);
  EXPECT_EQ(records[3].fillDate, "2026-12-15");
  EXPECT_EQ(records[3].fillTime, "09:30:00");
  EXPECT_EQ(records[3].state, OIL_STATE_NEW);
}

// Before anything is stored: a new fill-up with fuel needs its date and its
// time, and a quantity the store cannot keep is named as it was typed.
TEST_F(FuelTable, ProblemsThatKeepTheTableFromBeingSavedAreFoundFirst) {
  // A null date or time leaves that cell untouched. Row 2 is the stored record of 2026-12-15,
  // 12:10:00, which already has both.
  struct Case {
    const char* name;
    int row;  // 4: the new row
    const char* date;
    const char* time;
    const char* quantity;
    std::optional<FuelTableProblem::Kind> kind;
  };
  // The limits seen here: 99999.99 passes and 100000 does not, while 0.004 is refused because two
  // decimals would make it 0.00. A plain 0 is no problem, since it means the fill-up is to go, and
  // then a missing date does not matter either.
  const Case cases[] = {
      {"new without date and time", 4, nullptr, nullptr, "12", FuelTableProblem::NoDateAndTime},
      {"new without time", 4, "2026-12-15", nullptr, "12", FuelTableProblem::NoTime},
      {"new without date", 4, nullptr, "09:30:00", "12", FuelTableProblem::NoDate},
      {"new with both", 4, "2026-12-15", "09:30:00", "12", std::nullopt},
      {"new without fuel is dropped", 4, nullptr, nullptr, "0", std::nullopt},
      {"new with too much fuel", 4, "2026-12-15", "09:30:00", "100000", FuelTableProblem::QuantityOutOfRange},
      {"stored, a quantity below a cent", 2, nullptr, nullptr, "0.004", FuelTableProblem::QuantityOutOfRange},
      {"stored, the top", 2, nullptr, nullptr, "99999.99", std::nullopt},
      {"stored, set to 0 deletes", 2, nullptr, nullptr, "0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Build();
    ASSERT_EQ(AddFuelRecord(grid, 4, "0000", records, style), 4);
    if (c.date) {
      ASSERT_TRUE(SetFuelCellText(grid, c.row, 0, c.date, style));
    }
    if (c.time) {
      ASSERT_TRUE(SetFuelCellText(grid, c.row, 1, c.time, style));
    }
    // The cell accepts a quantity beyond the limits; it is the search for problems that turns it
    // down.
    ASSERT_TRUE(SetFuelCellText(grid, c.row, 2, c.quantity, style));
    // The edits have not been applied to the records here, so the problem has to be found from the
    // grid.
    const std::optional<FuelTableProblem> problem = FindFuelTableProblem(grid, records);
    // An ASSERT, as both optionals are dereferenced below and must be filled or empty together.
    ASSERT_EQ(problem.has_value(), c.kind.has_value());
    if (!problem) continue;
    EXPECT_EQ(problem->kind, *c.kind);
    EXPECT_EQ(problem->row, c.row);
    EXPECT_EQ(problem->quantityText, c.quantity);
    EXPECT_EQ(problem->dateText, c.row == 2 ? "2026-12-15" : c.date ? c.date : "");
    EXPECT_EQ(problem->timeText, c.row == 2 ? "12:10:00" : c.time ? c.time : "");
  }
}

TEST_F(FuelTable, FirstRowAddedToAnEmptyTableShowsADash) {
  records.clear();
  Build();
  // In an empty table the mean row is row 1. The fill-up put there is the first of all and has no
  // economy, hence the dash where a later new row shows 0.00.
  ASSERT_EQ(AddFuelRecord(grid, 1, "0000", records, style), 1);
  EXPECT_EQ(grid.GetItemText(1, 3), "-");
  EXPECT_EQ(grid.GetItemText(1, 2), "0.00");
}

TEST_F(FuelTable, UnreadableStoredDatesAreNeverReplacedUnasked) {
  records[1].fillDate = "15/12/2026";
  records[1].fillTime = "";
  Build();
  // Text that is not in the stored form of year, month and day is shown just as it is, so the user
  // can see what is there and correct it.
  EXPECT_EQ(grid.GetItemText(2, 0), "15/12/2026");
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 0);  // nor is the empty time filled with a moment never shown
  EXPECT_EQ(records[1].fillDate, "15/12/2026");
  EXPECT_EQ(records[1].fillTime, "");
}

TEST_F(FuelTable, RowsNamingNoRecordAreSkipped) {
  Build();
  // Row 3 still carries the index 2, now past the end of the two records left; the index has to be
  // checked before it is used.
  records.pop_back();
  EXPECT_EQ(ApplyFuelTableEdits(grid, records), 0);
}

}  // namespace
