#pragma once
// The printable report sheet of a template. The sheet itself is fixed: its
// rows are formulas that show the sections of the report (title, column
// headers, rows, total) one after another down two or more panels, with page
// breaks at fixed rows. What varies is where each section starts, and that
// depends on how many rows each table has. A template that wants this says
// so with a defined name (kLayoutName) describing its sheet; the writer then
// places the sections, puts what the sheet's formulas read beside the header
// block of EMS_DATA, and ends the print area with the last line used.
//
// The description is a text of entries separated by ";", each a key and its
// values separated by blanks:
//   sheet NAME            the printable sheet
//   area CELL             where the helper cells start (row 1, right of the
//                         report titles): see WritePrintedReport
//   first ROW             the sheet row (1-based) of line 0
//   pages FIRST LATER     lines on the first page and on each later page
//   capacity LINES        lines the sheet has formulas for
//   lines HEAD CONT GAP   lines a section starts with (title and column
//                         headers), lines it repeats at the top of a page it
//                         continues on, and empty lines after it
//   panel TAB...          the sections of one panel, in order, by tab
//   bands TAB N           the section shows N table rows side by side
//   total TAB [last]      the section ends in a total line: the table's
//                         left-out last row, or with "last" its last
//                         reported row
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/report_frame.h"
#include "base/read_error.h"
#include "export/spreadsheet_report.h"

namespace quorvan {

namespace printed_report {

inline constexpr char kLayoutName[] = "QuorvanReportLayout";
// The cell of the area's rows that holds the shown texts of the form.
inline constexpr int kShownAreaCell = 12;

struct Section {
  int tab = 0;
  int bands = 1;
  bool total = false;
  bool lastRowIsTotal = false;
};

struct Layout {
  std::string sheet;
  int areaRow = 0, areaColumn = 0;  // 0-based
  int firstRow = 1;
  int firstPageLines = 0, laterPageLines = 0;
  int capacity = 0;
  int headLines = 0, continuedLines = 0, gapLines = 0;
  std::vector<std::vector<Section>> panels;
};

// Reads the description (the defined name's formula: a quoted text).
// Nothing, with error set (its reason; no path or line), for a description
// that does not hold together.
std::optional<Layout> ParseLayout(const std::string& formula, quorvan::ReadError& error);

struct Placement {
  std::array<int, kReportTabCount> start;  // first line of each tab's section; -1 when not shown
  int linesNeeded = 0;                     // lines of the longest panel
};

// Places the sections down their panels. A section never starts so low on a
// page that its title and headers would stand without a row under them; one
// that runs onto the next page repeats its title and headers at the top.
// rows[tab] is the number of rows the tab's block holds in EMS_DATA.
Placement PlaceSections(const Layout& layout, const std::array<int64_t, kReportTabCount>& rows);

// Writes what the printable sheet reads into the area, row by row:
//   area row + tab (tabs 0 to 7): the rows of the tab's block, the first
//     line of its section, then the column headers of the table, one cell
//     per column (the texts of the header rows, one line each)
//   area row + 8: the lines the report needs, then, from the third cell, the
//     drive table's last row, which its block leaves out
//   area row + 9: from the third cell, the summary table's last row
//   area rows 0 to 3, cell 12: the form's start and end as the sheet shows
//     moments, the end's time alone, and the speed unit (ReportShownTexts)
// and sets the sheet's print area to end with the last line used. False,
// with error set, when the template's sheet or print area does not fit the
// description; a report longer than the sheet holds is printed up to the
// capacity and told as a warning.
bool WritePrintedReport(ExcelAutomation& excel, const ReportContent& content, const Layout& layout, std::string& error,
                        std::string& warning);

}  // namespace printed_report

}  // namespace quorvan
