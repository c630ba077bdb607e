#pragma once
// How a text written into a sheet cell is stored in the sheet's XML.
#include <string>
#include <string_view>

namespace quorvan {

// True for a plain decimal number: an optional "-", whole digits without a
// leading zero (a lone "0" is fine), an optional "." with digits, at most 15
// significant digits in all. Such a text is stored as a number so that the
// template's formulas can compute with it; everything else ("0012", "1e5",
// "1,234", "7:5", " 12") stays text, so nothing a reader sees is changed.
bool IsPlainDecimalNumber(std::string_view text);

// The text as the workbook format can carry it: bytes that are no valid UTF-8
// become U+FFFD, control characters that XML 1.0 cannot hold become the
// format's "_xHHHH_" escapes, and a literal "_xHHHH_" in the text is itself
// escaped so that it reads back unchanged.
std::string CellTextForXml(std::string_view text);

// Appends text as XML character data (escapes &, <, > and carriage returns).
void AppendXmlEscaped(std::string& out, std::string_view text);

// True when the text must be marked xml:space="preserve" to keep its
// leading or trailing blanks or its line breaks.
bool NeedsSpacePreserve(std::string_view text);

// True for a text that a spreadsheet program, opening a text or CSV file,
// would take for a formula: one that starts with "=", "+", "-", "@", a tab or
// a carriage return. A number (negative ones too) and the lone "-" of an
// unknown value are no formulas.
bool ReadsAsFormula(std::string_view text);

// The text as a spreadsheet program shows it as text: a leading apostrophe
// before one that would read as a formula, any other text as it is.
std::string SpreadsheetText(std::string_view text);

}  // namespace quorvan
