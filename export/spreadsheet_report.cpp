/*
 * Checks the values of a form, then fills a copy of a template workbook with them and with eight
 * tables. WriteSpreadsheetReport drives the run: the form, the paths and the sheet's limits are
 * checked first, then the copy is opened, WriteReportCells fills it and SaveAndShow finishes it.
 * ReportSheetRowCount works out beforehand the rows WriteReportCells will use, and both take a
 * table's last row from LastReportedGridRow, so the size check holds only while the two agree.
 * Rows and columns count from 0 here: row 11 is the sheet's row 12.
 */
#include "export/spreadsheet_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/local_time.h"
#include "base/read_error.h"
#include "export/cell_reference.h"
#include "export/printed_report.h"

namespace quorvan {

namespace {

// The length as the form's edit field counts it, in UTF-16 code units.
size_t Utf16Length(const std::string& text) {
  size_t units = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes add nothing, so a character counts at its lead byte. One from F0 up
    // starts a four-byte character, a surrogate pair in UTF-16: C3 A9 counts 1, F0 9F 98 80 counts
    // 2.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string Formatted(const char* format, int a, int b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

}  // namespace

// Stops at the first problem: numbers, then line breaks, then the report number's length. The
// member pointer tells the three car numbers apart, which share one label.
std::optional<FormProblem> FindFormProblem(const ReportForm& form) {
  using Kind = FormProblem::Kind;
  struct Range {
    int label;
    const int ReportForm::*value;
    int low, high;
  };
  const Range ranges[] = {{MSG_FormStartHour, &ReportForm::startHour, 0, 23},
                          {MSG_FormStartMinute, &ReportForm::startMinute, 0, 59},
                          {MSG_FormEndHour, &ReportForm::endHour, 0, 23},
                          {MSG_FormEndMinute, &ReportForm::endMinute, 0, 59}};
  for (const Range& r : ranges)
    if (form.*r.value < r.low || form.*r.value > r.high)
      return FormProblem{Kind::OutOfRange, r.label, r.low, r.high, nullptr, r.value};
  // The form's fields hold one line each, and company and branch are stored
  // in Config.ini, whose lines a line break would split.
  const std::pair<int, const std::string ReportForm::*> texts[] = {
      {MSG_FormCompany, &ReportForm::companyName},
      {MSG_FormBranch, &ReportForm::branchName},
      {MSG_FormCarModel, &ReportForm::carModel},
      {MSG_FormCarNumber, &ReportForm::carNumber1},
      {MSG_FormCarNumber, &ReportForm::carNumber2},
      {MSG_FormCarNumber, &ReportForm::carNumber3},
      {MSG_FormReportNumber, &ReportForm::reportNumber},
      {MSG_FormDriverLastName, &ReportForm::driverLastName},
      {MSG_FormDriverFirstName, &ReportForm::driverFirstName},
      {MSG_FormPassengerLastName, &ReportForm::passengerLastName},
      {MSG_FormPassengerFirstName, &ReportForm::passengerFirstName}};
  for (const auto& [label, text] : texts)
    if ((form.*text).find_first_of("\r\n") != std::string::npos)
      return FormProblem{Kind::NotOneLine, label, 0, 0, text, nullptr};
  // high carries the longest length accepted, for FormProblemMessage to show; exactly 12 units
  // still pass.
  if (Utf16Length(form.reportNumber) > size_t(kReportNumberMaxLength))
    return FormProblem{Kind::TooLong,          MSG_FormReportNumber,      0,
                       kReportNumberMaxLength, &ReportForm::reportNumber, nullptr};
  return std::nullopt;
}

std::string FormProblemMessage(const FormProblem& problem, const CSkinManager& words) {
  const std::string& field = words.GetMessage(problem.label);
  switch (problem.kind) {
    case FormProblem::Kind::OutOfRange:
      return words.Message(MSG_FormIntegerRange, {field, std::to_string(problem.low), std::to_string(problem.high)});
    case FormProblem::Kind::NotOneLine:
      return words.Message(MSG_FormOneLine, {field});
    case FormProblem::Kind::TooLong:
      return words.Message(MSG_FormTooLong, {field, std::to_string(problem.high)});
  }
  return field;
}

std::optional<std::string> FindFormError(const ReportForm& form) {
  const std::optional<FormProblem> problem = FindFormProblem(form);
  if (!problem) return std::nullopt;
  return FormProblemMessage(*problem, NoSkin());
}

std::string ReportDateText(int year, int month, int day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", year, month, day);
  return buffer;
}

int64_t PickerTime(int year, int month, int day, int hour, int minute, int second) {
  // Hour and minute are pulled to the nearest limit instead of rolling over: 25:70 becomes 23:59.
  // The second is passed on as given.
  return LocalTimeFromFields(year, month, day, std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), second);
}

int64_t ReportSpanMinutes(int64_t startTime, int64_t endTime) { return (endTime - startTime) / 60; }

// Judged on whole minutes: 59 seconds give 0 and are refused, 86399 give 1439 and pass, 86400 give
// 1440 and are refused. An end before the start gives 0 or less and is refused too.
bool IsReportSpanAccepted(int64_t startTime, int64_t endTime) {
  int64_t span = ReportSpanMinutes(startTime, endTime);
  return span >= kReportSpanMinMinutes && span <= kReportSpanMaxMinutes;
}

int LastReportedGridRow(int tab, int rowCount) {
  // Of 5 rows, the drive and summary tabs report up to index 3, the others up to 4. Without rows
  // the result is negative, so callers must compare it with their first row.
  return (tab == TAB_DRIVE || tab == TAB_SUMMARY) ? rowCount - 2 : rowCount - 1;
}

int64_t ReportedRowCount(int tab, const ReportTable* table) {
  if (!table) return 0;
  int64_t first = std::max(0, table->HeaderRowCount());
  int64_t last = LastReportedGridRow(tab, table->RowCount());
  // A drive table with one header row and its closing row has first 1 and last 0, which counts as
  // 0; with 5 rows, last is 3 and the count 3.
  return last >= first ? last - first + 1 : 0;
}

namespace {

// The header block takes rows 1 to 10 and row 11 stays empty.
constexpr int kFirstBlockRow = 11;

std::string WholeNumberText(double value) {
  // Truncated toward zero like the integer conversion it stands for, without
  // its undefined result for a value no int holds.
  if (!std::isfinite(value)) return "0";
  double truncated = std::trunc(value);
  // The clamp has to come before the cast: 2.9 gives "2", 1e12 gives "2147483647".
  truncated = std::clamp(truncated, double(INT_MIN), double(INT_MAX));
  return std::to_string(static_cast<int>(truncated));
}

}  // namespace

int64_t ReportSheetRowCount(const ReportContent& content) {
  int64_t rows = kFirstBlockRow;
  // The 2 is a block's title and its closing empty row, needed even for a tab without a table:
  // eight such tabs take 11 + 16 = 27 rows. WriteReportCells advances by the same steps, so change
  // both together.
  for (int tab = 0; tab < kReportTabCount; ++tab) rows += 2 + ReportedRowCount(tab, content.tables[tab]);
  return rows;
}

bool WriteReportCells(ExcelAutomation& excel, const ReportContent& content) {
  const ReportForm& form = content.form;
  bool ok = true;
  // WriteCell stands before ok in the condition, so it is called even after a failure, while ok,
  // once false, stays false.
  auto write = [&](int row, int column, const std::string& text) { ok = excel.WriteCell(row, column, text) && ok; };
  for (int tab = 0; tab < kReportTabCount; ++tab) write(0, tab, content.titles[tab]);
  write(1, 0, form.reportNumber);
  write(2, 0, form.companyName);
  write(2, 1, form.branchName);
  write(3, 0, form.startDateText);
  write(3, 1, Formatted("%d:%d", form.startHour, form.startMinute));
  write(4, 0, form.endDateText);
  write(4, 1, Formatted("%d:%d", form.endHour, form.endMinute));
  write(5, 0, std::to_string(form.startMeter));
  write(6, 0, form.carModel);
  // Both hyphens are written even around an empty part: "12", "" and "7" give "12--7".
  write(6, 1, form.carNumber1 + "-" + form.carNumber2 + "-" + form.carNumber3);
  write(7, 0, form.driverLastName);
  write(7, 1, form.driverFirstName);
  write(8, 0, form.passengerLastName);
  write(8, 1, form.passengerFirstName);
  write(9, 0, WholeNumberText(content.ecoSpeed));
  write(9, 1, std::to_string(content.speedInterval));

  int reportRow = kFirstBlockRow;
  for (int tab = 0; tab < kReportTabCount && ok; ++tab) {
    write(reportRow++, 0, content.titles[tab]);
    if (const ReportTable* table = content.tables[tab]) {
      int last = LastReportedGridRow(tab, table->RowCount());
      int columns = table->ColumnCount();
      // Twelve table columns fill 0 to 11; a thirteenth would land on the first shown text in
      // column 12, so a wider table gets its plain texts only.
      const bool roomForShown = columns <= kShownTextColumn;
      for (int row = std::max(0, table->HeaderRowCount()); row <= last && ok; ++row, ++reportRow)
        for (int column = 0; column < columns; ++column) {
          write(reportRow, column, table->Text(row, column));
          const std::string shown = roomForShown ? table->ShownText(row, column) : std::string();
          if (!shown.empty()) write(reportRow, kShownTextColumn + column, shown);
        }
    }
    ++reportRow;  // one empty row after each block
  }
  return ok;
}

namespace {

std::string DirectoryOf(const std::string& path) {
  // "a.xlsx" gives ".", "/a.xlsx" gives "/" and "out/a.xlsx" gives "out"; cutting at a slash in
  // position 0 would leave an empty path.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteSpreadsheetReport(const std::string& templatePath, const std::string& targetPath,
                            const ReportContent& content, Notifier& notifier, const WorkbookOpener& opener) {
  auto fail = [&](const std::string& text) {
    notifier.ShowMessage(text, MessageIcon::Error);
    return false;
  };
  if (std::optional<std::string> error = FindFormError(content.form)) return fail(*error);

  struct stat st;
  // stat follows links, so the template may be a link to a regular file; the target is examined
  // with lstat, which sees the link itself.
  if (stat(templatePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail("Cannot find the report template " + templatePath + ".");
  // A link at the target is replaced by the report, never followed.
  if (lstat(targetPath.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      return fail("Cannot write the report file " + targetPath + ": it is not a file.");
    // The write bits, not access(): a read-only report stays read-only even
    // for a user whom the system would let replace it.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
      return fail("Cannot write the report file " + targetPath + ": it is read-only.");
  }
  // Replacing a file changes its directory, so the directory must allow writing and searching.
  if (access(DirectoryOf(targetPath).c_str(), W_OK | X_OK) != 0)
    return fail("Cannot write the report file " + targetPath + ": " + std::strerror(errno));
  int64_t rows = ReportSheetRowCount(content);
  if (rows > kSheetRowLimit)
    return fail("The report needs " + std::to_string(rows) + " rows; a sheet holds at most " +
                std::to_string(kSheetRowLimit) + ".");
  for (const ReportTable* table : content.tables)
    if (table && table->ColumnCount() > kSheetColumnLimit)
      return fail("A report table has " + std::to_string(table->ColumnCount()) + " columns; a sheet holds at most " +
                  std::to_string(kSheetColumnLimit) + ".");

  // The template's copy lives in memory until the whole report is in it; only
  // then does it replace the target, so a failure leaves no file behind and
  // an existing target as it was.
  std::string warning;
  ExcelAutomation excel(notifier);
  // No message is added here or after a failed save: excel was given the notifier itself.
  if (!excel.OpenCopyOfWorkbook(templatePath, targetPath, false)) return false;
  if (!WriteReportCells(excel, content)) return fail("Cannot write the report into the sheet.");
  // A template without this defined name gets the data cells alone, with no printable layout.
  if (std::optional<std::string> declared = excel.DefinedName(printed_report::kLayoutName)) {
    quorvan::ReadError refused;
    std::optional<printed_report::Layout> layout = printed_report::ParseLayout(*declared, refused);
    // Holds the parser's text first and is then handed to WritePrintedReport, so one message
    // serves both failures. The || keeps an unset layout from being dereferenced.
    std::string error = quorvan::ReadErrorText(refused);
    if (!layout || !printed_report::WritePrintedReport(excel, content, *layout, error, warning))
      return fail("The report template's printable sheet cannot be laid out: " + error + ".");
  }
  if (!excel.SaveAndShow()) return false;
  // Held back until the save has succeeded, so no warning appears for a report that was not saved.
  if (!warning.empty()) notifier.ShowMessage(warning, MessageIcon::Warning);
  if (opener) opener(targetPath);
  return true;
}

}  // namespace quorvan
