#pragma once
// The report workbook. The report is written into a copy of a workbook
// template: an Office Open XML package (a zip of XML parts, plus the VBA
// project of a macro-enabled template). ExcelAutomation finds the data sheet
// by its name, writes cells into that sheet's XML, and saves the package with
// every other part left byte for byte, the template's macros included.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/notifier.h"

namespace quorvan {

// The sheet that receives the report data; the name is matched exactly.
inline constexpr char kReportDataSheetName[] = "EMS_DATA";
// Shown when the file is no workbook or has no sheet of that name.
inline constexpr char kLoadingWorkbookFailed[] = "Loading Excel file fail...";

// The open package's parts and the cells written so far.
struct WorkbookPackage;

using WorkbookOpener = std::function<void(const std::string& path)>;

class ExcelAutomation {
 public:
  explicit ExcelAutomation(Notifier& notifier);
  ~ExcelAutomation();  // ReleaseExcel
  ExcelAutomation(const ExcelAutomation&) = delete;
  ExcelAutomation& operator=(const ExcelAutomation&) = delete;

  // Opens the workbook file at path for editing and looks for the sheet
  // "EMS_DATA". True when it was found. Otherwise the notifier is told:
  // "Loading Excel file fail..." for a file that is no workbook or lacks the
  // sheet, a message naming the file when it cannot be read at all. Nothing
  // on disk changes before SaveAndShow. visible asks for the workbook to be
  // shown when the object is released after a save.
  bool OpenWorkbook(const std::string& path, bool visible);
  // The same on a copy of the workbook at sourcePath (a template) that is to
  // become the workbook file at path: the copy is made in memory, and path
  // is first written by SaveAndShow.
  bool OpenCopyOfWorkbook(const std::string& sourcePath, const std::string& path, bool visible);

  // Puts text into the cell at 0-based row and column of the sheet (row 0,
  // column 1 is B1), replacing its value or formula and keeping its style.
  // An empty text empties the cell. Does nothing and returns false while no
  // sheet is open or when the cell lies outside the sheet's grid.
  bool WriteCell(int row, int column, const std::string& text);

  // The formula of a defined name of the workbook: a global one when sheet is
  // empty, else the one local to the named sheet (as print areas are).
  // Nothing while no workbook is open or the name is not defined.
  std::optional<std::string> DefinedName(std::string_view name, std::string_view sheet = {}) const;

  // Gives an existing defined name a new formula; it is saved with the
  // sheet. False while no workbook is open or the name is not defined.
  bool SetDefinedName(std::string_view name, std::string_view sheet, const std::string& formula);

  // Writes the edited sheet into the workbook file. The whole package is
  // made in memory, then replaces the file in one piece (through a synced
  // temporary file beside it; a link at the path is replaced, never
  // followed), so a failed save leaves the file as it was; the notifier is
  // told why. Then records that showing was asked and, when given, calls
  // opener(workbook path) to hand the workbook to a spreadsheet program.
  bool SaveAndShow(const WorkbookOpener& opener = {});
  // The package SaveAndShow would write, as bytes, written nowhere; the
  // workbook is released after it.
  bool SaveToBytes(std::string& bytes);

  // Drops the open workbook; edits not saved are discarded. Safe to repeat.
  void ReleaseExcel();

  bool SheetFound() const;
  bool ShowRequested() const { return visible_; }

 private:
  Notifier& notifier_;
  std::unique_ptr<WorkbookPackage> package_;
  std::string path_;
  bool visible_ = false;
};

// One part of a package: its name ("xl/workbook.xml") and its bytes.
struct PackagePart {
  std::string name;
  std::string bytes;
};

// A new package (a zip of the parts, in their order, compressed, with a
// fixed time so that the same parts give the same bytes) as bytes. False,
// with why in error, when it cannot be made.
bool BuildPackage(const std::vector<PackagePart>& parts, std::string& bytes, std::string& error);

}  // namespace quorvan
