// The data files of a table, to the byte: names in the header, no value as
// an empty field or null, texts that would read as formulas written as text
// in CSV only, totals apart; and the widths and dates the workbook uses.
#include <gtest/gtest.h>

#include "export/table_files.h"
#include "export/table_workbook.h"
#include "export/utf8_text.h"

using namespace quorvan;

namespace {

// Shared input of the CSV and JSON tests, so changing a cell here changes their expected bytes.
// Cells and totals are strings in the order of the columns.
quorvan::DataTable Sample() {
  using K = quorvan::ColumnKind;
  quorvan::DataTable t;
  t.name = "drive";
  t.columns = {{"start", K::DateTime, "", "Start"},
               {"start_place", K::Text, "", "Place (Start)"},
               {"distance", K::Number, "km", "Distance (Km)"}};
  // The first row holds a text that reads as a formula. The second holds a comma and quotes, which
  // CSV must quote, and a number without a value.
  t.rows = {{"2026-12-14T08:10:00", "=HYPERLINK(\"x\")", "25.30"}, {"2026-12-14T12:20:00", "a, \"b\"", ""}};
  t.totals = {"", "", "25.30"};
  return t;
}

// The leading @ makes the vehicle a text that CSV must guard too, although it comes from the
// context and not from a row.
const quorvan::ExportContext kContext{"@fleet", "2026-12-14T00:00:00", "2026-12-14T23:59:59", {}};

TEST(TableFiles, CsvNamesTheColumnsAndWritesFormulasFromTheDataAsText) {
  // The apostrophe goes in before the quoting, so it stands inside the quotes: =HYPERLINK("x")
  // becomes "'=HYPERLINK(""x"")". The missing distance leaves two commas side by side.
  EXPECT_EQ(quorvan::TableCsv(Sample(), kContext),
            "start,start_place,distance,vehicle,range_from,range_to\r\n"
            "2026-12-14T08:10:00,\"'=HYPERLINK(\"\"x\"\")\",25.30,'@fleet,2026-12-14T00:00:00,2026-12-14T23:59:59\r\n"
            "2026-12-14T12:20:00,\"a, \"\"b\"\"\",,'@fleet,2026-12-14T00:00:00,2026-12-14T23:59:59\r\n");
  // Columns with an empty total give no line, so three columns yield one.
  EXPECT_EQ(quorvan::TotalsCsv({Sample()}, kContext),
            "table,column,value,unit,vehicle,range_from,range_to\r\n"
            "drive,distance,25.30,km,'@fleet,2026-12-14T00:00:00,2026-12-14T23:59:59\r\n");
  EXPECT_EQ(quorvan::ColumnsCsv({Sample()}),
            "table,column,kind,unit,label\r\n"
            "drive,start,datetime,,Start\r\n"
            "drive,start_place,text,,Place (Start)\r\n"
            "drive,distance,number,km,Distance (Km)\r\n"
            "drive,vehicle,text,,Vehicle\r\n"
            "drive,range_from,datetime,,Range from\r\n"
            "drive,range_to,datetime,,Range to\r\n");
}

TEST(TableFiles, JsonKeepsEveryTextAsItIsWithTheTotalsApart) {
  // Numbers keep their digits, 25.30 and not 25.3, and stand without quotes.
  EXPECT_EQ(
      quorvan::TableJson(Sample(), kContext),
      "{\"table\":\"drive\",\"vehicle\":\"@fleet\",\"range\":{\"from\":\"2026-12-14T00:00:00\","
      "\"to\":\"2026-12-14T23:59:59\"},\"columns\":["
      "{\"name\":\"start\",\"kind\":\"datetime\",\"unit\":null,\"label\":\"Start\"},"
      "{\"name\":\"start_place\",\"kind\":\"text\",\"unit\":null,\"label\":\"Place (Start)\"},"
      "{\"name\":\"distance\",\"kind\":\"number\",\"unit\":\"km\",\"label\":\"Distance (Km)\"}],"
      "\"rows\":[{\"start\":\"2026-12-14T08:10:00\",\"start_place\":\"=HYPERLINK(\\\"x\\\")\",\"distance\":25.30},"
      "{\"start\":\"2026-12-14T12:20:00\",\"start_place\":\"a, \\\"b\\\"\",\"distance\":null}],"
      "\"totals\":{\"distance\":25.30}}\n");
}

TEST(TableFiles, WidthsCountWideCharactersTwiceAndDatesCountFrom1899) {
  const struct {
    const char* text;
    size_t width;
  } widths[] = {{"", 0}, {"Km/h", 4}, {"東京都a", 7}, {"ｶﾀ", 2}, {"é", 1}, {"e\xCC\x81", 1}, {"\xFF", 1}};
  for (const auto& w : widths) EXPECT_EQ(quorvan::DisplayWidth(w.text), w.width) << w.text;

  const struct {
    const char* text;
    double serial;  // -1: not a date-time of the form
  } dates[] = {{"1900-03-01T00:00:00", 61}, {"2026-12-14T08:10:00", 46370 + (8 * 3600 + 600) / 86400.0},
               {"2026-02-29T00:00:00", -1}, {"2026-12-14 08:10:00", -1},
               {"2026-12-14T24:00:00", -1}, {"1899-12-30T00:00:00", -1}};
  for (const auto& d : dates) {
    double serial = -1;
    const bool read = quorvan::SpreadsheetDate(d.text, serial);
    EXPECT_EQ(read, d.serial >= 0) << d.text;
    // A refused text is checked by the return value alone; what serial then holds is left open.
    if (read) {
      EXPECT_DOUBLE_EQ(serial, d.serial) << d.text;
    }
  }
}

}  // namespace
