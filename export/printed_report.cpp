/*
 * Reads a template's one-line description of its printable sheet, works out on which line each
 * report section starts, and writes the numbers and texts that the sheet's formulas need.
 * ParseLayout comes first and refuses page sizes that PlaceSections could not work with: that
 * method divides by the later page length and relies on pages longer than their headings.
 * WritePrintedReport then counts the rows, calls PlaceSections, fills the helper cells and sets
 * the print area last. Lines are 0-based down the sheet, and the layout's firstRow turns them into
 * sheet rows only when the print area is set.
 */
#include "export/printed_report.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "export/cell_reference.h"

namespace quorvan {

namespace printed_report {

namespace {

// Strips blanks only, not tabs or line ends; a text of nothing but blanks comes back empty.
std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The text of a formula that is one quoted text; nothing otherwise.
std::optional<std::string> QuotedText(const std::string& formula) {
  if (formula.size() < 2 || formula.front() != '"' || formula.back() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i + 1 < formula.size(); ++i) {
    if (formula[i] == '"') {
      // A quote inside the text must be doubled, and the closing quote cannot serve as the second
      // of a pair: "a""b" gives a"b, while "a"" is refused.
      if (formula[i + 1] != '"' || i + 2 == formula.size()) return std::nullopt;
      ++i;
    }
    text += formula[i];
  }
  return text;
}

// Whole numbers; false for anything else.
bool ReadNumbers(const std::vector<std::string>& words, std::vector<int>& out) {
  for (const std::string& word : words) {
    // Nine digits at most keep std::stoi within an int. Signs and decimal points fail the digit
    // test, so the values read are zero or more.
    if (word.empty() || word.size() > 9 || !std::all_of(word.begin(), word.end(), ::isdigit)) return false;
    out.push_back(std::stoi(word));
  }
  return true;
}

bool ValidTab(int tab) { return tab >= 0 && tab < kReportTabCount; }

// Searches the panels read so far and returns null when none shows the tab. The pointer goes into
// layout.panels, so it must not be kept while panels are added.
Section* FindSection(Layout& layout, int tab) {
  for (auto& panel : layout.panels)
    for (Section& section : panel)
      if (section.tab == tab) return &section;
  return nullptr;
}

// Lines are counted down the whole sheet; page 0 holds the first
// firstPageLines of them, every later page laterPageLines.
int PageEnd(const Layout& layout, int line) {
  if (line < layout.firstPageLines) return layout.firstPageLines;
  int later = line - layout.firstPageLines;
  return layout.firstPageLines + (later / layout.laterPageLines + 1) * layout.laterPageLines;
}

// With pages of 50 and then 60 lines the starts are 0, 50, 110, 170 and so on.
bool IsPageStart(const Layout& layout, int line) {
  return line == 0 || line == layout.firstPageLines ||
         (line > layout.firstPageLines && (line - layout.firstPageLines) % layout.laterPageLines == 0);
}

}  // namespace

// Goes through the entries in their written order, which matters for "bands" and "total": they
// look up a section that an earlier "panel" entry must have created. "first", "bands" and "total"
// may be missing and keep their defaults; the other settings are checked after the loop.
std::optional<Layout> ParseLayout(const std::string& formula, quorvan::ReadError& error) {
  auto refuse = [&](std::string why) {
    error = {"", 0, 0, true, std::move(why)};
    return std::nullopt;
  };
  std::optional<std::string> text = QuotedText(formula);
  if (!text) return refuse("it is not one quoted text");
  Layout layout;
  bool haveArea = false, havePages = false, haveLines = false;
  std::istringstream entries(*text);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    entry = Trimmed(entry);
    // Empty entries are passed over, so a ";" at the end of the description does no harm.
    if (entry.empty()) continue;
    std::istringstream in(entry);
    std::string key, word;
    in >> key;
    std::vector<std::string> words;
    while (in >> word) words.push_back(word);
    auto bad = [&](const std::string& why) { return refuse("\"" + entry + "\": " + why); };
    if (key == "sheet") {
      // Taken from the entry itself and not from the split words, so a sheet name keeps the blanks
      // inside it.
      layout.sheet = Trimmed(entry.substr(key.size()));
      if (layout.sheet.empty()) return bad("no sheet named");
      continue;
    }
    if (key == "area") {
      if (words.size() != 1 || !ParseCellReference(words[0], layout.areaRow, layout.areaColumn))
        return bad("not a cell");
      haveArea = true;
      continue;
    }
    // The word "last" is taken off before the numbers are read, so "total 0 last" passes
    // ReadNumbers and then counts as one value like "total 0".
    bool last = key == "total" && words.size() == 2 && words[1] == "last";
    if (last) words.pop_back();
    std::vector<int> values;
    if (!ReadNumbers(words, values)) return bad("expected whole numbers");
    auto count = [&](size_t n) { return values.size() == n; };
    if (key == "first" && count(1)) {
      layout.firstRow = values[0];
    } else if (key == "pages" && count(2)) {
      layout.firstPageLines = values[0], layout.laterPageLines = values[1];
      havePages = true;
    } else if (key == "capacity" && count(1)) {
      layout.capacity = values[0];
    } else if (key == "lines" && count(3)) {
      layout.headLines = values[0], layout.continuedLines = values[1], layout.gapLines = values[2];
      haveLines = true;
    } else if (key == "panel" && !values.empty()) {
      std::vector<Section> panel;
      for (int tab : values) {
        // FindSection covers the panels already stored; the panel being built is not among them
        // yet, so its own sections are searched separately.
        if (!ValidTab(tab) || FindSection(layout, tab) ||
            std::any_of(panel.begin(), panel.end(), [&](const Section& s) { return s.tab == tab; }))
          return bad("a tab that is no tab or is placed twice");
        panel.push_back(Section{tab});
      }
      layout.panels.push_back(panel);
    } else if (key == "bands" && count(2)) {
      Section* section = FindSection(layout, values[0]);
      if (!section || values[1] < 1) return bad("no panel shows this tab, or no band");
      section->bands = values[1];
    } else if (key == "total" && count(1)) {
      Section* section = FindSection(layout, values[0]);
      if (!section) return bad("no panel shows this tab");
      section->total = true;
      section->lastRowIsTotal = last;
    } else {
      return bad("unknown entry");
    }
  }
  if (layout.sheet.empty() || !haveArea || !havePages || !haveLines || layout.panels.empty())
    return refuse("sheet, area, pages, lines and a panel are all needed");
  // The helper rows sit beside the header block, which fills A1..H1 and
  // A2..B10, and must end before the table blocks start in row 12.
  if (layout.areaRow != 0 || layout.areaColumn < kReportTabCount)
    return refuse("the area must start in row 1, right of column " + ColumnName(kReportTabCount - 1));
  if (layout.firstRow < 1 || layout.headLines < 1 || layout.firstPageLines <= layout.headLines ||
      layout.laterPageLines <= std::max(layout.headLines, layout.continuedLines) || layout.capacity < 1 ||
      int64_t(layout.firstRow) + layout.capacity - 1 > kSheetRowLimit)
    return refuse("the pages have no room for a section");
  return layout;
}

Placement PlaceSections(const Layout& layout, const std::array<int64_t, kReportTabCount>& rows) {
  Placement placement;
  placement.start.fill(-1);
  for (const auto& panel : layout.panels) {
    int64_t cursor = 0;
    for (const Section& section : panel) {
      int64_t tableRows = std::max<int64_t>(0, rows[section.tab] - (section.lastRowIsTotal ? 1 : 0));
      // Rows are shared out over the bands and rounded up: 7 rows in 3 bands take (7 + 2) / 3 = 3
      // lines. An empty table still takes one line, and the total line is added after that.
      int64_t content = std::max<int64_t>(1, (tableRows + section.bands - 1) / section.bands) + (section.total ? 1 : 0);
      // Lines are ints: a sheet holds far fewer rows than an int counts, and a
      // placement beyond the capacity is cut there anyway.
      int start = int(std::min<int64_t>(cursor, kSheetRowLimit));
      if (PageEnd(layout, start) - start < layout.headLines + 1) start = PageEnd(layout, start);
      int line = start + layout.headLines;
      int64_t remaining = content;
      for (;;) {
        int room = PageEnd(layout, line) - line;
        // The limit check ends the loop for row counts far beyond a sheet, which would otherwise
        // be walked page by page.
        if (remaining <= room || line >= kSheetRowLimit) {
          line += int(std::min<int64_t>(remaining, room));
          break;
        }
        remaining -= room;
        line = PageEnd(layout, line) + layout.continuedLines;
      }
      placement.start[section.tab] = start;
      placement.linesNeeded = std::max(placement.linesNeeded, line);
      // A section that ends exactly at the foot of a page needs no gap, since the page break parts
      // it from the next; adding one would leave empty lines at the top of the page.
      cursor = IsPageStart(layout, line) ? line : int64_t(line) + layout.gapLines;
    }
  }
  return placement;
}

namespace {

// The texts of a table's header rows in one column, one line each, with the
// unit added to a heading that names none.
std::string HeaderText(const ReportTable& table, int column, const std::vector<std::string>& units) {
  std::string text;
  for (int row = 0; row < table.HeaderRowCount() && row < table.RowCount(); ++row) {
    std::string part = table.Text(row, column);
    if (part.empty()) continue;
    text += (text.empty() ? "" : "\n") + part;
  }
  // A column without an entry in units gets no unit. The unit goes after the last header line, so
  // "Distance" with "Km" becomes "Distance (Km)".
  const std::string unit = static_cast<size_t>(column) < units.size() ? units[static_cast<size_t>(column)] : "";
  if (!unit.empty() && !text.empty() && text.find('(') == std::string::npos) text += " (" + unit + ")";
  return text;
}

// "Report!$A$1:$N$1200" with its last row replaced; nothing when the area
// does not end in a row number.
std::optional<std::string> WithLastRow(const std::string& area, int lastRow) {
  size_t digits = area.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(area[digits - 1]))) --digits;
  // Requires "$" right before the final digits. With 87 the example above becomes
  // "Report!$A$1:$N$87"; an area of whole columns such as "Report!$A:$N" has no final digits and
  // is refused.
  if (digits == area.size() || digits == 0 || area[digits - 1] != '$') return std::nullopt;
  return area.substr(0, digits) + std::to_string(lastRow);
}

}  // namespace

bool WritePrintedReport(ExcelAutomation& excel, const ReportContent& content, const Layout& layout, std::string& error,
                        std::string& warning) {
  // Read before any cell is written, so a template without a print area is turned down with its
  // helper cells untouched.
  std::optional<std::string> area = excel.DefinedName("_xlnm.Print_Area", layout.sheet);
  if (!area) {
    error = "there is no print area on the sheet " + layout.sheet;
    return false;
  }
  std::array<int64_t, kReportTabCount> rows{};
  for (int tab = 0; tab < kReportTabCount; ++tab) rows[tab] = ReportedRowCount(tab, content.tables[tab]);
  Placement placement = PlaceSections(layout, rows);

  bool ok = true;
  auto write = [&](int row, int column, const std::string& text) {
    // WriteCell stands before "&& ok" so that it still runs after an earlier cell has failed.
    ok = excel.WriteCell(layout.areaRow + row, layout.areaColumn + column, text) && ok;
  };
  // The tabs whose block leaves their last row out, in tab order, each with
  // its own helper row whether or not it has a table.
  int leftOut = 0;
  // The full need is written, even beyond the capacity. It shares its row with the first left-out
  // table row, which starts two cells further right.
  write(kReportTabCount, 0, std::to_string(placement.linesNeeded));
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    write(tab, 0, std::to_string(rows[tab]));
    // A tab that no panel shows has start -1, and its cell is left unwritten.
    if (placement.start[tab] >= 0) write(tab, 1, std::to_string(placement.start[tab]));
    bool leavesLastOut = LastReportedGridRow(tab, 2) == 0;
    int leftOutRow = kReportTabCount + leftOut;
    // Counted before the check for a missing table, so a later tab's left-out row keeps its place
    // when an earlier table is absent.
    if (leavesLastOut) ++leftOut;
    const ReportTable* table = content.tables[tab];
    if (!table) continue;
    // Headers begin at cell 2. On the first four rows cell 12 belongs to the form's texts, so
    // those tables may have at most ten columns.
    for (int column = 0; column < table->ColumnCount(); ++column)
      write(tab, 2 + column, HeaderText(*table, column, content.shown.headingUnits[static_cast<size_t>(tab)]));
    int last = table->RowCount() - 1;
    // A table with nothing under its header rows has no last row to copy.
    if (leavesLastOut && last >= table->HeaderRowCount())
      for (int column = 0; column < table->ColumnCount(); ++column)
        write(leftOutRow, 2 + column, table->Text(last, column));
  }
  const ReportShownTexts& shown = content.shown;
  const std::string* shownForm[] = {&shown.startMoment, &shown.endMoment, &shown.endTime, &shown.speedUnit};
  for (int row = 0; row < 4; ++row)
    if (!shownForm[row]->empty()) write(row, kShownAreaCell, *shownForm[row]);
  if (!ok) {
    error = "its helper cells do not fit the sheet " + std::string(kReportDataSheetName);
    return false;
  }

  // Cut at the capacity, because the sheet has no formulas below it. With firstRow 5 and 87 lines
  // the print area ends in row 5 + 87 - 1 = 91.
  int lines = std::min(placement.linesNeeded, layout.capacity);
  std::optional<std::string> printed = WithLastRow(*area, layout.firstRow + lines - 1);
  if (!printed || !excel.SetDefinedName("_xlnm.Print_Area", layout.sheet, *printed)) {
    error = "the print area of the sheet " + layout.sheet + " does not end in a row";
    return false;
  }
  // A report that is too long still succeeds; the caller gets true together with the warning text.
  if (placement.linesNeeded > layout.capacity)
    warning = "The printable sheet " + layout.sheet + " holds " + std::to_string(layout.capacity) +
              " lines and this report needs " + std::to_string(placement.linesNeeded) +
              ": the printed report stops there. The sheet " + kReportDataSheetName + " holds every row.";
  return true;
}

}  // namespace printed_report

}  // namespace quorvan
