#pragma once
// Conversions between the database's Shift-JIS (code page 932), the UTF-16
// of the library's callers and the UTF-8 of this system, through iconv.
#include <string>
#include <string_view>

#include "geocode/utf16_text.h"

namespace quorvan {

namespace gis {

// Bytes that are not Shift-JIS become U+FFFD; std::bad_alloc when no
// converter can be opened (memory ran out).
std::u16string ShiftJisToUtf16(std::string_view sjis);
// Closes the converter ShiftJisToUtf16 keeps open; the library calls it when
// it is unloaded.
void ReleaseShiftJisDecoder();

// UTF-8 to Shift-JIS; false when the text is not UTF-8 or holds a character
// that Shift-JIS cannot hold.
bool Utf8ToShiftJis(std::string_view utf8, std::string& sjis);

// Shift-JIS to UTF-8; false on bytes that are not Shift-JIS.
bool ShiftJisToUtf8(std::string_view sjis, std::string& utf8);

// The longest prefix of a Shift-JIS text that fits in maxBytes without
// splitting a two-byte character.
std::string_view CutShiftJis(std::string_view sjis, size_t maxBytes);

}  // namespace gis

}  // namespace quorvan
