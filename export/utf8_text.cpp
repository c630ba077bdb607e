/*
 * Checks and measures UTF-8 that may be damaged. CleanUtf8 steps through the text by
 * SequenceLength, copying what it accepts and substituting the rest, while DisplayWidth decodes on
 * its own with ICU and adds up column widths. Neither stops at malformed input; both carry on
 * behind it.
 */
#include "export/utf8_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quorvan {
namespace {
constexpr const char kReplacement[] = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at text[i], or 0 when none starts there
// (overlong forms, surrogates and values past U+10FFFF are no sequence).
size_t SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // Tested before the loop, so that a sequence cut off by the end of the text is refused without
  // reading past it.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it is
  // refused as overlong.
  static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}
}  // namespace

std::string CleanUtf8(std::string_view text, bool xmlSafe) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceLength(text, i);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so E2 82 41 gives two replacements and still keeps the A.
      ++i;
      continue;
    }
    const auto c = static_cast<uint8_t>(text[i]);
    if (xmlSafe && length == 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      out += kReplacement;
    else
      out.append(text, i, length);
    i += length;
  }
  return out;
}

size_t DisplayWidth(std::string_view text) {
  size_t width = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      ++width;
      continue;
    }
    const int category = u_charType(c);
    // Tested before the width lookup, so an e followed by U+0301 measures 1.
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) continue;
    const int eastAsian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    width += eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ? 2 : 1;
  }
  return width;
}

}  // namespace quorvan
