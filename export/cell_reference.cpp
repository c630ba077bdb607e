/*
 * Converts between 0-based cell coordinates and "A1" addresses and checks the grid limits in both
 * directions. A cell outside the grid gives an empty string when formatting and false when
 * parsing, and ParseCellReference sets row and column only on success.
 */
#include "export/cell_reference.h"

namespace quorvan {

std::string ColumnName(int column) {
  if (column < 0 || column >= kSheetColumnLimit) return {};
  // Bijective base 26: there is no zero digit, so "Z" is followed by "AA".
  std::string name;
  // Column 27 starts with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 puts "A" before it,
  // "AB".
  for (int n = column + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
  return name;
}

std::string CellReference(int row, int column) {
  if (row < 0 || row >= kSheetRowLimit) return {};
  std::string name = ColumnName(column);
  if (name.empty()) return {};
  return name + std::to_string(row + 1);
}

bool ParseCellReference(std::string_view text, int& row, int& column) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  long col = 0;
  size_t letters = 0;
  // A fourth letter is read only so that the check below can refuse it.
  for (; i < text.size() && letters < 4; ++i, ++letters) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
  }
  if (letters == 0 || letters > 3) return false;
  if (i < text.size() && text[i] == '$') ++i;
  long r = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    if (c < '0' || c > '9' || digits >= 7) return false;
    r = r * 10 + (c - '0');
  }
  if (digits == 0 || r < 1 || r > kSheetRowLimit || col > kSheetColumnLimit) return false;
  row = int(r - 1);
  column = int(col - 1);
  return true;
}

}  // namespace quorvan
