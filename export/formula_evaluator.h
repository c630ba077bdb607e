#pragma once
// Works out the results of a workbook's formulas, so that the workbook can
// carry them as the cells' cached values: readers that do not compute (data
// tools, viewers) then see what a spreadsheet program shows. It knows the
// functions and operators the report templates use, with the spreadsheet
// programs' rules for empty cells, texts, numbers and errors. A formula it
// cannot read, or one that calls a function it does not know, gets no
// result, and neither does any formula that reads it: such a cell keeps no
// cached value, and the spreadsheet program computes it on opening as ever.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

struct FormulaValue {
  enum class Type { Empty, Number, Text, Boolean, Error };
  Type type = Type::Empty;
  double number = 0;  // Number; Boolean as 1 or 0
  std::string text;   // Text (UTF-8); Error: "#VALUE!", "#N/A", ...

  static FormulaValue Num(double v) { return {Type::Number, v, {}}; }
  static FormulaValue Str(std::string t) { return {Type::Text, 0, std::move(t)}; }
  static FormulaValue Bool(bool b) { return {Type::Boolean, b ? 1.0 : 0.0, {}}; }
  static FormulaValue Err(const char* e) { return {Type::Error, 0, e}; }
};

class WorkbookCalculator {
 public:
  WorkbookCalculator();
  ~WorkbookCalculator();
  WorkbookCalculator(const WorkbookCalculator&) = delete;
  WorkbookCalculator& operator=(const WorkbookCalculator&) = delete;

  // Sheets are known by their names (compared regardless of ASCII case, as
  // the programs do); returns the sheet's number.
  int AddSheet(const std::string& name);

  // Cells by 0-based row and column.
  void SetValue(int sheet, int row, int column, FormulaValue value);
  // The values of a sheet's cells that hold no formula, asked for as they
  // are read (a large sheet of data need not be copied); an empty cell is
  // an empty value.
  using ValueSource = std::function<FormulaValue(int row, int column)>;
  void SetValueSource(int sheet, ValueSource source);
  // A formula, without its leading "=".
  void SetFormula(int sheet, int row, int column, std::string_view formula);
  // A cell of a shared formula: group id of its sheet. The group's first cell
  // gives the text (masterText) for its own position; the others leave it
  // empty, and their relative references move with them.
  void SetSharedFormula(int sheet, int row, int column, int group, std::string_view masterText);

  // The result of the formula in a cell, worked out on first asking; nothing
  // when the cell holds no formula or its result cannot be known. A formula
  // whose result is an empty cell gives 0, as the programs show it.
  std::optional<FormulaValue> Result(int sheet, int row, int column);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A number as a cell's text shows it in the general format: up to 15
// significant digits, no exponent for everyday values ("25.3", "7", "0.1").
std::string GeneralNumberText(double value);

}  // namespace quorvan
