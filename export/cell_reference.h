#pragma once
// Cell addresses of a spreadsheet sheet: "A1" style, columns A..Z, AA..ZZ,
// AAA..XFD, rows 1-based in the text and 0-based in code.
#include <string>
#include <string_view>

namespace quorvan {

// The sheet grid of the workbook format: 1,048,576 rows and 16,384 columns.
inline constexpr int kSheetRowLimit = 1048576;
inline constexpr int kSheetColumnLimit = 16384;

// Column 0 is "A", 25 is "Z", 26 is "AA". Empty for a column outside the grid.
std::string ColumnName(int column);

// Row 0, column 1 gives "B1". Empty for a cell outside the grid.
std::string CellReference(int row, int column);

// Reads "B1" (letters, then digits; "$" marks are allowed) into 0-based row and
// column. False for anything else or a cell outside the grid.
bool ParseCellReference(std::string_view text, int& row, int& column);

}  // namespace quorvan
