#pragma once
// Cached results for the formulas of a workbook's sheets: every formula cell
// gets the value its formula gives (see formula_evaluator.h), written as a
// spreadsheet program writes it on saving, so that readers that do not
// compute see the sheet as it shows. A formula whose result cannot be known
// keeps no cached value.
#include <string>
#include <vector>

namespace quorvan {

struct SheetXml {
  std::string name;  // as the workbook names the sheet
  std::string xml;   // the worksheet part; rewritten when a result was written
  bool changed = false;
};

// The texts of a shared-strings part, by index.
std::vector<std::string> ReadSharedStrings(const std::string& xml);

// Fills in the results of the sheets' formulas. False when a sheet's XML
// does not read (the sheets are then left as they are).
bool CacheFormulaResults(std::vector<SheetXml>& sheets, const std::vector<std::string>& sharedStrings);

}  // namespace quorvan
