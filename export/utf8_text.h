#pragma once
// Texts for files that must hold well-formed UTF-8 (JSON, XML): what comes
// from outside (addresses, skin texts, vehicle names) is cleaned on the way out.
#include <string>
#include <string_view>

namespace quorvan {

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD;
// with xmlSafe, also every character XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return).
std::string CleanUtf8(std::string_view text, bool xmlSafe = false);

// The columns a text takes on a terminal or in a sheet's cell: two for each
// East Asian wide or full-width character, none for a combining mark or a
// format character, one for every other character (a byte that is no UTF-8
// counts one).
size_t DisplayWidth(std::string_view text);

}  // namespace quorvan
