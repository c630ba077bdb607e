/*
 * Decides whether a cell's text can be stored as a number, and prepares other text for the sheet's
 * XML or for a text file. CellTextForXml deals with what XML cannot hold but leaves markup
 * characters alone, so its result still has to pass through AppendXmlEscaped. SpreadsheetText adds
 * its apostrophe on the word of ReadsAsFormula. The functions share no state.
 */
#include "export/cell_text.h"

#include <cstdint>
#include <cstdio>

namespace quorvan {

bool IsPlainDecimalNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  size_t wholeStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  size_t wholeDigits = i - wholeStart;
  if (wholeDigits == 0) return false;
  if (wholeDigits > 1 && text[wholeStart] == '0') return false;
  size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t fractionStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fractionDigits = i - fractionStart;
    if (fractionDigits == 0) return false;
  }
  if (i != text.size()) return false;
  // A double holds 15 significant decimal digits exactly; more would change
  // what the reader sees.
  size_t significant = wholeDigits + fractionDigits;
  if (text[wholeStart] == '0') {
    --significant;
    // Zeros before the first other digit do not count. "0.0012" has 1 + 4 digits; the whole zero
    // and two fraction zeros go, which leaves 2.
    for (size_t k = wholeStart + 2; k < text.size() && text[k] == '0'; ++k) --significant;
  }
  // "-0" would read back as "0".
  if (text[0] == '-' && text.find_first_of("123456789") == std::string_view::npos) return false;
  return significant <= 15;
}

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view text, size_t i, uint32_t& codePoint) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length;
  uint32_t cp;
  if (c < 0x80) {
    codePoint = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char d = static_cast<unsigned char>(text[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF. E0 80 AF has the right shape, for
  // example, but decodes to 0x2F, which has a one-byte form.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  codePoint = cp;
  return length;
}

void AppendFormatEscape(std::string& out, uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "_x%04X_", static_cast<unsigned>(value));
  out += buffer;
}

}  // namespace

std::string CellTextForXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t length = Utf8SequenceLength(text, i, cp);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // read.
      ++i;
      continue;
    }
    if (cp == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && IsHexDigit(text[i + 2]) && IsHexDigit(text[i + 3]) &&
        IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]) && text[i + 6] == '_') {
      // The underscore itself is written escaped, so the reader does not
      // take the text after it for an escape.
      AppendFormatEscape(out, '_');
      // Only the underscore is used up: "_x0041_" becomes "_x005F_x0041_". The closing underscore
      // is looked at again, as it may open another escape, as in "_x0041_x0042_".
      ++i;
      continue;
    } else if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF) {
      AppendFormatEscape(out, cp);
      i += length;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        // An XML parser turns a raw carriage return into a line feed, so it has to be written as a
        // character reference to survive.
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

bool NeedsSpacePreserve(std::string_view text) {
  if (text.empty()) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (blank(text.front()) || blank(text.back())) return true;
  return text.find_first_of("\n\r\t") != std::string_view::npos || text.find("  ") != std::string_view::npos;
}

namespace {
// "-12", "-3.50": what the tables print as numbers.
bool IsNegativeNumber(std::string_view text) {
  // Looser than IsPlainDecimalNumber: "-007" and numbers of more than 15 digits pass, since the
  // question here is only whether the text is a formula.
  if (text.size() < 2 || text[0] != '-') return false;
  size_t i = 1, digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  if (digits == 0) return false;
  if (i < text.size() && text[i] == '.') {
    size_t fraction = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++fraction;
    if (fraction == 0) return false;
  }
  return i == text.size();
}
}  // namespace

bool ReadsAsFormula(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) return false;
  // "-5" is left alone, while "-5+A1" has text after its digits and so counts as a formula.
  return text != "-" && !IsNegativeNumber(text);
}

std::string SpreadsheetText(std::string_view text) {
  return ReadsAsFormula(text) ? "'" + std::string(text) : std::string(text);
}

}  // namespace quorvan
