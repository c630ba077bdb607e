#pragma once
// Cached results for the formulas of a workbook's sheets: every formula cell
// gets the value its formula gives (see formula_evaluator.h), written as a
// spreadsheet program writes it on saving, so that readers that do not
// compute see the sheet as it shows. A formula whose result cannot be known
// keeps no cached value.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "export/formula_evaluator.h"

namespace quorvan {

struct SheetXml {
  std::string name;  // as the workbook names the sheet
  std::string xml;   // the worksheet part; rewritten when a result was written
  bool changed = false;
  // Instead of the part: the values of a sheet that holds no formula, asked
  // for cell by cell (a large sheet of data need not be read again).
  WorkbookCalculator::ValueSource values;
};

// The texts of a shared-strings part, by index.
std::vector<std::string> ReadSharedStrings(const std::string& xml);

// The cells of a worksheet part that hold values, by 0-based row and
// column; false when the part does not read or holds a formula.
bool ReadSheetValues(const std::string& xml, const std::vector<std::string>& sharedStrings,
                     std::map<std::pair<int, int>, FormulaValue>& values);

// Fills in the results of the sheets' formulas. False when a sheet's XML
// does not read (the sheets are then left as they are).
bool CacheFormulaResults(std::vector<SheetXml>& sheets, const std::vector<std::string>& sharedStrings);

}  // namespace quorvan
