#pragma once
// The spreadsheet report: the values of the Excel form and their checks, the
// report's time window, the report numbering, and where the form and the
// eight report tables go in the sheet "EMS_DATA" of a copy of the template.
// No user interface here: the desktop program and the command line both
// gather the values, re-run the analysis, and call WriteSpreadsheetReport.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/report_frame.h"
#include "base/notifier.h"
#include "config/skin_manager.h"
#include "export/workbook_package.h"

namespace quorvan {

// The values of the Excel form.
struct ReportForm {
  std::string companyName, branchName;
  int startHour = 0, startMinute = 0;  // 0-23, 0-59
  int endHour = 23, endMinute = 59;    // 0-23, 0-59
  unsigned startMeter = 0;
  std::string carModel;
  std::string carNumber1, carNumber2, carNumber3;  // written joined by "-"
  std::string reportNumber;                        // at most 12 characters
  std::string driverLastName, driverFirstName;
  std::string passengerLastName, passengerFirstName;
  std::string startDateText, endDateText;  // "%04d/%02d/%02d", see ReportDateText
};

inline constexpr int kReportNumberMaxLength = 12;

// A value of the form the report refuses, and why.
struct FormProblem {
  enum class Kind {
    OutOfRange,  // a number outside low-high
    NotOneLine,  // a text holding a line break
    TooLong      // a text longer than high characters
  };
  Kind kind = Kind::OutOfRange;
  int label = 0;  // the field's name, a SkinMessageKey
  int low = 0, high = 0;
  // The field: one of the two is set.
  const std::string ReportForm::*text = nullptr;
  const int ReportForm::*number = nullptr;
};

// The first value of the form outside its range (or a text holding a line
// break, or a report number too long); nothing when every value is fine.
std::optional<FormProblem> FindFormProblem(const ReportForm& form);
// What to tell the user, in the skin's words.
std::string FormProblemMessage(const FormProblem& problem, const CSkinManager& words);
// FindFormProblem's message, in English.
std::optional<std::string> FindFormError(const ReportForm& form);

// The form's date text: "2026/12/14".
std::string ReportDateText(int year, int month, int day);

// The time of a date picker after the form's hour and minute were put into
// it (hour limited to 0-23, minute to 0-59), in local-time seconds.
int64_t PickerTime(int year, int month, int day, int hour, int minute, int second);

// A report covers 1 to 1439 whole minutes (end - start in seconds, divided by
// 60 and truncated toward zero); otherwise the skin text XlsTimeError is shown.
inline constexpr int64_t kReportSpanMinMinutes = 1;
inline constexpr int64_t kReportSpanMaxMinutes = 1439;
int64_t ReportSpanMinutes(int64_t startTime, int64_t endTime);
bool IsReportSpanAccepted(int64_t startTime, int64_t endTime);

// What the report reads of a report table.
class ReportTable {
 public:
  virtual ~ReportTable() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual int HeaderRowCount() const = 0;
  virtual std::string Text(int row, int column) const = 0;
  // The text the printable sheet shows for a cell where it differs from
  // Text: one form of date and of duration for the whole sheet, "-" for an
  // economy that is not known. Empty: the cell's text.
  virtual std::string ShownText(int /*row*/, int /*column*/) const { return {}; }
};

// How the printable sheet writes the form's moments, in the tables' style
// ("12/14/26 8:00 AM"), and the speed unit; empty texts leave the
// template's own forms.
struct ReportShownTexts {
  std::string startMoment, endMoment;  // date and time of the form's start and end
  std::string endTime;                 // the end's time alone, for an end on the start's day
  std::string speedUnit;
  // Units for headings that name none, by tab and column ("Top speed").
  std::array<std::vector<std::string>, kReportTabCount> headingUnits;
};

struct ReportContent {
  ReportForm form;
  std::array<std::string, kReportTabCount> titles;           // the print headers of the tabs
  std::array<const ReportTable*, kReportTabCount> tables{};  // null: a tab without rows
  double ecoSpeed = 0;
  int speedInterval = 0;
  ReportShownTexts shown;
};

// The last grid row of a tab that goes into the report: the drive and
// summary tables end in a row that the report leaves out.
int LastReportedGridRow(int tab, int rowCount);

// The table rows a tab's block holds: those after the header rows, up to
// LastReportedGridRow. 0 for a tab without a table.
int64_t ReportedRowCount(int tab, const ReportTable* table);

// Sheet rows the report fills: the header block, one empty row, and per tab
// its title, its rows and one empty row.
int64_t ReportSheetRowCount(const ReportContent& content);

// Beside a table block's row, from this column on (M), what ShownText gives
// for its cells, column by column, for the printable sheet; a table of more
// columns than that has none.
inline constexpr int kShownTextColumn = 12;

// Writes the header block into A1..B10 and the eight table blocks from row
// 12 (with their shown texts). False when a cell could not be written.
bool WriteReportCells(ExcelAutomation& excel, const ReportContent& content);

// The report command after the analysis was run again: checks the form,
// copies the template in memory, writes the report into the copy (and, when
// the template describes a printable sheet, what that sheet needs: see
// printed_report.h), and only then replaces the target with it, so a failure
// (always told to the notifier) leaves no file behind and an existing target
// as it was. When an opener is given it is called with the
// target afterwards. True on success; the caller then advances the counter.
bool WriteSpreadsheetReport(const std::string& templatePath, const std::string& targetPath,
                            const ReportContent& content, Notifier& notifier, const WorkbookOpener& opener = {});

}  // namespace quorvan
