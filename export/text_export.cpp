/*
 * Builds a report table as tab-separated UTF-16 text in layers: TextExportContent assembles the
 * text in memory, TextExportBytes turns it into file bytes, and WriteTextExport hands those to
 * SaveExportFile. Title, captions and cells alike go through AppendUtf8, so the formula guard and
 * the conversion from UTF-8 apply to all of them.
 */
#include "export/text_export.h"

#include <unicode/unistr.h>

#include <cstring>

#include "analysis/report_grid.h"
#include "export/cell_text.h"
#include "export/export_file.h"

namespace quorvan {

namespace {
// A text that would read as a formula is written as text (see SpreadsheetText).
void AppendUtf8(std::u16string& out, const std::string& text) {
  // The converted string stays in a named local because getBuffer points into it. Its length
  // counts UTF-16 units, so U+1F600 appends two.
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(quorvan::SpreadsheetText(text));
  out.append(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

// Headings carry as many fields as a table row, so the columns line up.
void AppendHeading(std::u16string& out, const std::string& text, int columnCount) {
  AppendUtf8(out, text);
  for (int i = 1; i < columnCount; ++i) out += u'\t';
  out += u"\r\n";
}
}  // namespace

std::u16string TextExportContent(const ReportGrid& grid, const std::string& title, const std::string& caption1,
                                 const std::string& caption2) {
  std::u16string out;
  const int columns = grid.GetColumnCount();
  AppendHeading(out, title, columns);
  AppendHeading(out, caption1, columns);
  AppendHeading(out, caption2, columns);
  for (int row = 0; row < grid.GetRowCount(); ++row) {
    for (int column = 0; column < columns; ++column) {
      AppendUtf8(out, grid.GetItemText(row, column));
      out += u'\t';
    }
    out += u"\r\n";
  }
  return out;
}

std::string TextExportBytes(const ReportGrid& grid, const std::string& title, const std::string& caption1,
                            const std::string& caption2) {
  const std::u16string text = TextExportContent(grid, title, caption1, caption2);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (char16_t unit : text) {
    // The mask and shift put the low byte first whatever the host's byte order: U+20AC becomes AC
    // 20. Surrogate pairs are already two units and need no special case.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

bool WriteTextExport(const std::string& path, const ReportGrid& grid, const std::string& title,
                     const std::string& caption1, const std::string& caption2, std::string* error,
                     const CSkinManager& words) {
  return quorvan::SaveExportFile(path, TextExportBytes(grid, title, caption1, caption2), error, words);
}

}  // namespace quorvan
