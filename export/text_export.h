#pragma once
// A report table as a text file a spreadsheet program opens directly: UTF-16LE
// with a byte-order mark, cells separated by tabs, lines ended by CR LF, under
// three heading lines (the table's title and its two caption lines). A cell
// that a spreadsheet would take for a formula ("=1+2", "@x") is written with a
// leading apostrophe, so that it shows as the text it is.
#include <string>

#include "config/skin_manager.h"

namespace quorvan {

class ReportGrid;

// The file's text without the byte-order mark.
std::u16string TextExportContent(const ReportGrid& grid, const std::string& title, const std::string& caption1,
                                 const std::string& caption2);

// The whole file: the byte-order mark, then the text in UTF-16LE.
std::string TextExportBytes(const ReportGrid& grid, const std::string& title, const std::string& caption1,
                            const std::string& caption2);

// Writes the whole file, replacing an existing one only once it is complete.
// Returns false and says why in error, in the words of the skin given, when
// it cannot be written.
bool WriteTextExport(const std::string& path, const ReportGrid& grid, const std::string& title,
                     const std::string& caption1, const std::string& caption2, std::string* error = nullptr,
                     const CSkinManager& words = NoSkin());

}  // namespace quorvan
