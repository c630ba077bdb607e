/*
 * Turns tables and their run context into the bytes of one workbook, entirely in memory.
 * TableWorkbook is the entry: it first lays every table, the totals, the column descriptions and
 * the settings out as plain Sheet values, then WorkbookParts renders these to XML parts, and
 * BuildPackage packs the parts together. Cells keep their text and kind until AppendCell decides,
 * cell by cell, whether the text can be stored as a date or number or has to stay text. Two
 * numberings hold the parts together: a sheet's position in the list gives its part name, id and
 * relationship, and a Style value is a position in the format list of StylesXml.
 */
#include "export/table_workbook.h"

#include <algorithm>
#include <cstdio>

#include "base/calendar_text.h"
#include "base/local_time.h"
#include "export/cell_reference.h"
#include "export/cell_text.h"
#include "export/utf8_text.h"
#include "export/workbook_package.h"

namespace quorvan {
namespace {

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelationshipNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// The cell formats of styles.xml, by index.
enum Style : int { kPlain = 0, kHeader = 1, kDateTime = 2, kDecimal = 3, kWhole = 4, kGeneral = 5 };

// The text as the table has it, not yet escaped or converted. An empty text stands for an unknown
// value and leads to no cell in the XML.
struct Cell {
  std::string text;
  ColumnKind kind = ColumnKind::Text;
  bool general = false;  // a number shown as it is, not to two decimals
};

// The header fixes how many columns are written: SheetXml drops the cells of a row that lie beyond
// it, and a shorter row leaves its last columns blank.
struct Sheet {
  std::string name;
  std::vector<std::string> header;
  std::vector<std::vector<Cell>> rows;
};

// A row of a table's sheet: its cells, then the vehicle and the range.
std::vector<Cell> TableRow(const DataTable& table, const std::vector<std::string>& texts,
                           const ExportContext& context) {
  std::vector<Cell> cells;
  // One cell per column, however many texts the row has. With 3 columns and 2 texts the third cell
  // is empty and the vehicle still lands in the fourth column, below its heading; surplus texts
  // are ignored.
  for (size_t c = 0; c < table.columns.size(); ++c)
    cells.push_back({c < texts.size() ? texts[c] : std::string(), table.columns[c].kind});
  // Columns and values are read by the same index, so both functions must leave out the same
  // context columns. The header in TableSheet comes from ContextColumnsOf too, which keeps
  // headings and cells aligned.
  const std::vector<DataColumn> columns = ContextColumnsOf(table);
  const std::vector<std::string> values = ContextValuesOf(table, context);
  for (size_t c = 0; c < columns.size(); ++c) cells.push_back({values[c], columns[c].kind});
  return cells;
}

Sheet TableSheet(const DataTable& table, const ExportContext& context) {
  Sheet sheet;
  sheet.name = table.name;
  for (const DataColumn& c : table.columns) sheet.header.push_back(c.key);
  for (const DataColumn& c : ContextColumnsOf(table)) sheet.header.push_back(c.key);
  for (const std::vector<std::string>& row : table.rows) sheet.rows.push_back(TableRow(table, row, context));
  return sheet;
}

// Long form, one row per total. The seven columns are fixed, so the vehicle and range are written
// for each table, even one that has such columns of its own. The value cell takes the kind of the
// column it sums up, so one sheet column can mix whole numbers, decimals and dates.
Sheet TotalsSheet(const std::vector<DataTable>& tables, const ExportContext& context) {
  Sheet sheet{kTotalsSheet, {"table", "column", "value", "unit", "vehicle", "range_from", "range_to"}, {}};
  for (const DataTable& table : tables)
    for (size_t c = 0; c < table.columns.size() && c < table.totals.size(); ++c) {
      // An unknown total gets no row at all, rather than a row with a blank value.
      if (table.totals[c].empty()) continue;
      const DataColumn& column = table.columns[c];
      sheet.rows.push_back({{table.name},
                            {column.key},
                            {table.totals[c], column.kind},
                            {column.unit},
                            {context.vehicle},
                            {context.rangeFrom, ColumnKind::DateTime},
                            {context.rangeTo, ColumnKind::DateTime}});
    }
  return sheet;
}

Sheet ColumnsSheet(const std::vector<DataTable>& tables) {
  Sheet sheet{kColumnsSheet, {"table", "column", "kind", "unit", "label"}, {}};
  for (const DataTable& table : tables)
    for (const DataColumn& c : table.columns)
      sheet.rows.push_back({{table.name}, {c.key}, {ColumnKindName(c.kind)}, {c.unit}, {c.label}});
  return sheet;
}

// The vehicle and range come first as ordinary settings, then those of the run in the order given.
// An empty pair of braces is an empty cell: these three rows have no unit.
Sheet SettingsSheet(const ExportContext& context) {
  Sheet sheet{kSettingsSheet, {"setting", "value", "unit"}, {}};
  sheet.rows.push_back({{"vehicle"}, {context.vehicle}, {}});
  sheet.rows.push_back({{"range_from"}, {context.rangeFrom, ColumnKind::DateTime}, {}});
  sheet.rows.push_back({{"range_to"}, {context.rangeTo, ColumnKind::DateTime}, {}});
  // The last flag asks for the general number format, so a setting of 0.125 is shown as such and
  // not as 0.13. It has no effect on a text value.
  for (const ExportSetting& s : context.settings)
    sheet.rows.push_back({{s.key}, {s.value, s.number ? ColumnKind::Number : ColumnKind::Text, true}, {s.unit}});
  return sheet;
}

// The space check and the escaping both work on the cleaned text, so the attribute fits what is
// really written. Without it a reader may drop spaces at the ends of the text.
void AppendText(std::string& out, const std::string& text) {
  const std::string safe = CellTextForXml(text);
  out += NeedsSpacePreserve(safe) ? "<is><t xml:space=\"preserve\">" : "<is><t>";
  AppendXmlEscaped(out, safe);
  out += "</t></is>";
}

// A number as the workbook stores it: the text when it is a plain number,
// nothing otherwise (such a cell is written as text).
bool NumberValue(const std::string& text) { return IsPlainDecimalNumber(text); }

// 17 significant digits are enough to read back the same double, so the seconds in the day's
// fraction are not lost. The longest such text has 24 characters and fits the buffer.
std::string SerialText(double serial) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", serial);
  return buffer;
}

// Row and column count from 0, with the header as row 0. The tests run from the strictest form to
// the loosest: a date that parses, a plain number, then text. A value that does not fit its
// column's kind, such as "n/a" in a number column, is therefore kept as text instead of being
// lost. The style passed in applies to that text case; dates and numbers choose their own.
void AppendCell(std::string& out, int row, int column, const Cell& cell, int style) {
  if (cell.text.empty()) return;
  const std::string ref = CellReference(row, column);
  double serial = 0;
  if (cell.kind == ColumnKind::DateTime && SpreadsheetDate(cell.text, serial)) {
    out += "<c r=\"" + ref + "\" s=\"" + std::to_string(kDateTime) + "\"><v>" + SerialText(serial) + "</v></c>";
    return;
  }
  if ((cell.kind == ColumnKind::Number || cell.kind == ColumnKind::Integer) && NumberValue(cell.text)) {
    // The style changes the display alone: the cell stores the text's digits unchanged, so 3.14159
    // in a Number column shows as 3.14 and still calculates as 3.14159.
    const int numberStyle = cell.general ? kGeneral : cell.kind == ColumnKind::Integer ? kWhole : kDecimal;
    out += "<c r=\"" + ref + "\" s=\"" + std::to_string(numberStyle) + "\"><v>" + cell.text + "</v></c>";
    return;
  }
  out += "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\">";
  AppendText(out, cell.text);
  out += "</c>";
}

// The width a cell's text takes, in characters of the sheet's font (the
// digit's width): a wide character, drawn from a font for East Asian
// scripts, takes a little more than two.
double TextWidth(const std::string& text) {
  const size_t columns = DisplayWidth(text);
  size_t characters = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts characters.
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // Each column beyond one per character is taken as a wide character: 2 characters over 4 columns
  // give 2 wide ones and a width of 4.5. The comparison keeps the unsigned subtraction from
  // wrapping when a text takes fewer columns than it has characters.
  const size_t wide = columns > characters ? columns - characters : 0;
  return static_cast<double>(columns) + 0.25 * static_cast<double>(wide);
}

// A date-time is measured by its displayed form, whatever text the cell holds.
double CellWidth(const Cell& cell) {
  if (cell.kind == ColumnKind::DateTime) return 19;  // "2026-12-14 08:10:00"
  return TextWidth(cell.text);
}

// Writes one worksheet part. The format prescribes the order of the elements, so the blocks below
// cannot be rearranged; since the column widths stand before the rows, all cells are measured in a
// first pass. Exactly one sheet should be given as selected, the one the workbook's activeTab
// names.
std::string SheetXml(const Sheet& sheet, bool selected) {
  const size_t columns = sheet.header.size();
  std::vector<double> widths(columns, 0);
  for (size_t c = 0; c < columns; ++c) widths[c] = TextWidth(sheet.header[c]);
  for (const auto& row : sheet.rows)
    for (size_t c = 0; c < row.size() && c < columns; ++c) widths[c] = std::max(widths[c], CellWidth(row[c]));

  std::string out = kXmlDeclaration;
  out += std::string("<worksheet xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" + kRelationshipNamespace + "\">";
  // The fit to page width in pageSetup, further down, takes effect only with this flag.
  out += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
  // The header is row 0, so the number of data rows is also the index of the last row. 3 rows
  // under 7 columns give the range A1:G4; a lone heading without rows gives just A1.
  const int lastRow = static_cast<int>(sheet.rows.size());
  out += "<dimension ref=\"A1";
  if (columns > 1 || lastRow > 0)
    out += ":" + CellReference(lastRow, static_cast<int>(std::max<size_t>(columns, 1) - 1));
  out += "\"/>";
  // The header row stays in view while the rows scroll.
  out += "<sheetViews><sheetView workbookViewId=\"0\"";
  if (selected) out += " tabSelected=\"1\"";
  out +=
      "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
      "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/></sheetView></sheetViews>";
  out += "<sheetFormatPr defaultRowHeight=\"15\"/>";
  // A cols element must hold at least one col, so it is left out when there are no columns.
  if (columns > 0) {
    out += "<cols>";
    for (size_t c = 0; c < columns; ++c) {
      char width[32];
      // Limits keep short columns readable and one long text from pushing the others out of view;
      // the 2 added is margin. A width of 3 becomes 8.0, 19 becomes 21.0 and 200 becomes 62.0.
      std::snprintf(width, sizeof width, "%.1f", std::clamp(widths[c], 6.0, 60.0) + 2.0);
      out += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) + "\" width=\"" + width +
             "\" customWidth=\"1\"/>";
    }
    out += "</cols>";
  }
  out += "<sheetData><row r=\"1\">";
  // Headings are passed as cells of the default Text kind, so a heading made of digits is still
  // written as text.
  for (size_t c = 0; c < columns; ++c) AppendCell(out, 0, static_cast<int>(c), {sheet.header[c]}, kHeader);
  out += "</row>";
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    // Row numbers in the file count from 1 and the header has the first, so data row 0 is row 2.
    // AppendCell gets r + 1 for the same row because it counts from 0; the two must agree.
    out += "<row r=\"" + std::to_string(r + 2) + "\">";
    for (size_t c = 0; c < sheet.rows[r].size() && c < columns; ++c)
      AppendCell(out, static_cast<int>(r + 1), static_cast<int>(c), sheet.rows[r][c], kPlain);
    out += "</row>";
  }
  out += "</sheetData>";
  // Printed, the columns fit the width of a landscape page, and every page
  // repeats the header row (the print titles of the workbook).
  out +=
      "<pageMargins left=\"0.4\" right=\"0.4\" top=\"0.5\" bottom=\"0.5\" header=\"0.3\" footer=\"0.3\"/>"
      "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\"/>"
      "<headerFooter><oddFooter>&amp;L&amp;A&amp;R&amp;P / &amp;N</oddFooter></headerFooter>";
  out += "</worksheet>";
  return out;
}

// The xf entries of cellXfs are found by position and must stay in the order of the Style enum,
// with count matching: inserting one in the middle would reformat every cell after it. Formats 49,
// 2, 1 and 0 are built in (text, two decimals, whole, general), while 164 is the date format
// declared here. The two fills are there because spreadsheet programs reserve the first two places
// for them.
std::string StylesXml() {
  return std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMainNamespace +
         "\">"
         "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/></numFmts>"
         "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Liberation Sans\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Liberation Sans\"/><family val=\"2\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"6\">"
         "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" "
         "applyFont=\"1\"/>"
         "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "</cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "</styleSheet>";
}

// Makes a text fit for an attribute in double quotes. Quotes are replaced after the general
// escaping; the other way round, the ampersand of each &quot; would itself be escaped.
std::string XmlAttribute(const std::string& text) {
  std::string out;
  AppendXmlEscaped(out, CleanUtf8(text, true));
  std::string quoted;
  for (char c : out) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
  return quoted;
}

// A sheet's name inside quotes of a formula: its quotes doubled.
std::string SheetNameInFormula(const std::string& name) {
  std::string out;
  for (const char c : name) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out;
}

// Renders the parts and the references between them. Sheet i, from 0, is part sheet(i+1).xml,
// sheetId i+1 and relationship rId(i+1), and the styles take the next free id: 6 sheets use rId1
// to rId6 and the styles rId7. A part that is added or renamed has to change in the content types
// and the relationships as well as in the list at the end.
std::vector<PackagePart> WorkbookParts(const std::vector<Sheet>& sheets) {
  const std::string ns = std::string(" xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" + kRelationshipNamespace + "\"";
  std::string types = std::string(kXmlDeclaration) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  std::string workbook = std::string(kXmlDeclaration) + "<workbook" + ns +
                         "><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
  std::string rels = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + kPackageRelationships + "\">";
  std::vector<PackagePart> parts;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    workbook += "<sheet name=\"" + XmlAttribute(sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelationshipNamespace +
            "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  types += "</Types>";
  workbook += "</sheets><definedNames>";
  // Here localSheetId is the position from 0, unlike the sheetId above. The apostrophes are
  // doubled for the formula first and the result is then escaped for XML: a sheet named driver's
  // gives 'driver''s'!$1:$1.
  for (size_t i = 0; i < sheets.size(); ++i)
    workbook += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" + std::to_string(i) + "\">'" +
                XmlAttribute(SheetNameInFormula(sheets[i].name)) + "'!$1:$1</definedName>";
  workbook += "</definedNames></workbook>";
  rels += "<Relationship Id=\"rId" + std::to_string(sheets.size() + 1) + "\" Type=\"" + kRelationshipNamespace +
          "/styles\" Target=\"styles.xml\"/></Relationships>";
  parts.push_back({"[Content_Types].xml", types});
  // A reader starts at this part, which leads to the workbook; the workbook's own relationships
  // then lead to the sheets and styles, with targets relative to xl/.
  parts.push_back({"_rels/.rels", std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + kPackageRelationships +
                                      "\"><Relationship Id=\"rId1\" Type=\"" + kRelationshipNamespace +
                                      "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  parts.push_back({"xl/workbook.xml", workbook});
  parts.push_back({"xl/_rels/workbook.xml.rels", rels});
  parts.push_back({"xl/styles.xml", StylesXml()});
  for (size_t i = 0; i < sheets.size(); ++i)
    parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", SheetXml(sheets[i], i == 0)});
  return parts;
}

}  // namespace

// The length and the T are checked first, so both substrings below are within the text. On false,
// serial is left as it was, and AppendCell goes on to write the cell as text.
bool SpreadsheetDate(const std::string& text, double& serial) {
  if (text.size() != 19 || text[10] != 'T') return false;
  const std::string_view whole = text;
  const std::optional<DateFields> date = ReadDateText(whole.substr(0, 10));
  const std::optional<TimeFields> time = ReadTimeText(whole.substr(11));
  if (!date || !time) return false;
  // The spreadsheet counts days from 1899-12-30, 25,569 days before 1970-01-01.
  const int64_t days = DaysFromCivil(date->year, date->month, date->day) + 25569;
  if (days < 1) return false;  // before 1900-01-01: no date of the sheet
  // Whole days plus the seconds of the day as a fraction: 2026-12-14T08:10:00 is day 46370 and
  // 29400 / 86400, about 46370.3403.
  serial = static_cast<double>(days) + (time->hour * 3600 + time->minute * 60 + time->second) / 86400.0;
  return true;
}

bool TableWorkbook(const std::vector<DataTable>& tables, const ExportContext& context, std::string& bytes,
                   std::string* error) {
  std::vector<Sheet> sheets;
  for (const DataTable& table : tables) sheets.push_back(TableSheet(table, context));
  // The totals sheet depends on a table having a list of totals, not on what it holds: if all
  // entries are empty, the sheet has just its header.
  if (std::any_of(tables.begin(), tables.end(), [](const DataTable& t) { return !t.totals.empty(); }))
    sheets.push_back(TotalsSheet(tables, context));
  // These two sheets are added even when there are no tables, so the workbook has at least one
  // sheet to select.
  sheets.push_back(ColumnsSheet(tables));
  sheets.push_back(SettingsSheet(context));
  std::string why;
  if (BuildPackage(WorkbookParts(sheets), bytes, why)) return true;
  if (error) *error = "Cannot make the workbook: " + why;
  return false;
}

}  // namespace quorvan
