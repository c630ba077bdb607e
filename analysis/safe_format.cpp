/*
 * Cuts a format text into literal pieces and conversions, checks each conversion against the
 * argument in its place, and only then produces output. SafeFormat and FormatMatches share Check,
 * so they agree on which texts can be filled. No part of the format reaches snprintf as it was
 * written: numbers go through a conversion text rebuilt from the parsed fields, while texts and
 * characters are cut and padded here by code point. A format that fails comes back whole, with any
 * "%%" still doubled.
 */
#include "analysis/safe_format.h"

#include <cstdio>
#include <vector>

namespace quorvan {

namespace {

// ReadNumber gives up as soon as a number passes this, so a long run of digits cannot overflow,
// and output sizes stay bounded.
constexpr int kMaxWidth = 512;

// For width and precision, -1 means not given. That differs from a precision of 0, which prints no
// decimals or cuts a text to nothing.
struct Conversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  std::string length;  // "", "h", "hh", "l", "ll", "L"
  char type = 0;
};

// One piece of the format: literal text, or a conversion.
struct Piece {
  std::string literal;
  bool isConversion = false;
  Conversion conversion;
};

// Returns false both when there is no digit and when the number passes the limit, and leaves value
// alone either way. Parse looks for a digit before calling, so there false means too large: "600"
// is refused on its third digit.
bool ReadNumber(std::string_view format, size_t& pos, int& value) {
  if (pos >= format.size() || format[pos] < '0' || format[pos] > '9') return false;
  long long v = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    v = v * 10 + (format[pos] - '0');
    if (v > kMaxWidth) return false;
    ++pos;
  }
  value = static_cast<int>(v);
  return true;
}

// Splits the format into pieces; false when a conversion is not one we fill.
bool Parse(std::string_view format, std::vector<Piece>& pieces) {
  std::string literal;
  size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos++];
    if (c != '%') {
      literal += c;
      continue;
    }
    if (pos >= format.size()) return false;  // a lone '%' at the end
    if (format[pos] == '%') {
      literal += '%';
      ++pos;
      continue;
    }
    Conversion conv;
    // The zero is taken as a flag here, so a width never starts with one: "%05d" gives flags "0"
    // and width 5.
    while (pos < format.size() && std::string_view("-+ #0").find(format[pos]) != std::string_view::npos) {
      conv.flags += format[pos++];
    }
    if (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
      if (!ReadNumber(format, pos, conv.width)) return false;
      if (pos < format.size() && format[pos] == '$') return false;  // positional arguments
    }
    if (pos < format.size() && format[pos] == '.') {
      ++pos;
      // A point without digits means precision 0, as in printf, so "%.f" prints no decimals.
      conv.precision = 0;
      if (pos < format.size() && format[pos] >= '0' && format[pos] <= '9' && !ReadNumber(format, pos, conv.precision))
        return false;
    }
    if (pos < format.size() && (format[pos] == 'h' || format[pos] == 'l')) {
      conv.length += format[pos++];
      // Only a repeat of the same letter is joined, giving "hh" or "ll". In "%lhd" the h is left
      // to be read as the type, which the switch refuses.
      if (pos < format.size() && format[pos] == conv.length[0]) conv.length += format[pos++];
    } else if (pos < format.size() && format[pos] == 'L') {
      conv.length += format[pos++];
    }
    if (pos >= format.size()) return false;
    conv.type = format[pos++];
    switch (conv.type) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (conv.length == "L") return false;
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        // A single "l" passes because printf gives it no meaning on floating conversions, so "%lf"
        // equals "%f".
        if (conv.length == "h" || conv.length == "hh" || conv.length == "ll") return false;
        break;
      case 'c':
      case 's':
        if (!conv.length.empty() && conv.length != "l") return false;
        break;
      default:
        return false;  // %n, %p, %*, %a and anything unknown
    }
    pieces.push_back({literal, false, {}});
    literal.clear();
    Piece piece;
    piece.isConversion = true;
    piece.conversion = conv;
    pieces.push_back(piece);
  }
  pieces.push_back({literal, false, {}});
  return true;
}

// Kinds are not converted into one another: an integer does not fit "%.1f" and a char does not fit
// "%d", so callers cast to double where the text expects one.
bool Fits(const Conversion& conv, const FormatArg& arg) {
  using K = FormatArg::Kind;
  switch (conv.type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return arg.kind() == K::Integer || arg.kind() == K::Unsigned;
    case 'c':
      return arg.kind() == K::Char || arg.kind() == K::Integer || arg.kind() == K::Unsigned;
    case 's':
      return arg.kind() == K::Text;
    default:
      return arg.kind() == K::Double;
  }
}

bool Check(std::string_view format, std::initializer_list<FormatArg> args, std::vector<Piece>& pieces) {
  if (!Parse(format, pieces)) return false;
  size_t conversions = 0;
  for (const Piece& p : pieces) conversions += p.isConversion ? 1 : 0;
  // Comparing the counts first keeps the walk below from stepping past the last argument.
  if (conversions != args.size()) return false;
  auto arg = args.begin();
  for (const Piece& p : pieces) {
    if (!p.isConversion) continue;
    if (!Fits(p.conversion, *arg)) return false;
    ++arg;
  }
  return true;
}

// The type of value must be the one conversionText names, since snprintf cannot check it. Convert
// ensures this by widening integers to long long and adding "ll".
std::string Printf(const std::string& conversionText, auto value) {
  // The longest number is a double near 1.8e308 under "%.512f": a sign, 309 digits, a point and
  // 512 decimals make 823 characters, which fit. A longer result would be printed again into a
  // string of the size snprintf reported.
  char buffer[1100];
  const int n = std::snprintf(buffer, sizeof buffer, conversionText.c_str(), value);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), conversionText.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Number of bytes of the first `count` code points of a UTF-8 text.
size_t PrefixBytes(std::string_view text, size_t count) {
  size_t pos = 0;
  while (pos < text.size() && count > 0) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    --count;
  }
  return pos;
}

size_t CodePoints(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Pads with spaces even under the 0 flag. "été" under "%5s" gets two spaces because it counts as 3
// characters, where a width in bytes would add none.
std::string Pad(std::string text, const Conversion& conv) {
  const size_t length = CodePoints(text);
  if (conv.width < 0 || length >= static_cast<size_t>(conv.width)) return text;
  const std::string fill(static_cast<size_t>(conv.width) - length, ' ');
  return conv.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

std::string Convert(const Conversion& conv, const FormatArg& arg) {
  using K = FormatArg::Kind;
  if (conv.type == 's') {
    std::string_view text = arg.text();
    if (conv.precision >= 0) text = text.substr(0, PrefixBytes(text, static_cast<size_t>(conv.precision)));
    return Pad(std::string(text), conv);
  }
  if (conv.type == 'c') {
    // A negative integer turns into a huge code here and ends as the replacement mark below, as do
    // surrogates and codes above 0x10FFFF. A char above 0x7F is taken as the code point of that
    // number, so 0xE9 becomes the two bytes of U+00E9.
    const unsigned long long code =
        arg.kind() == K::Unsigned ? arg.unsignedValue() : static_cast<unsigned long long>(arg.integer());
    std::string text;
    if (code < 0x80) {
      text = std::string(1, static_cast<char>(code));
    } else if (code < 0x800) {
      text = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else if (code < 0x10000 && (code < 0xD800 || code > 0xDFFF)) {
      text = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
              static_cast<char>(0x80 | (code & 0x3F))};
    } else if (code >= 0x10000 && code < 0x110000) {
      text = {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    } else {
      text = "\xEF\xBF\xBD";  // not a character: the replacement mark
    }
    return Pad(text, conv);
  }
  std::string conversionText = "%" + conv.flags;
  if (conv.width >= 0) conversionText += std::to_string(conv.width);
  if (conv.precision >= 0) conversionText += "." + std::to_string(conv.precision);
  const bool isSigned = conv.type == 'd' || conv.type == 'i';
  if (conv.type == 'f' || conv.type == 'F' || conv.type == 'e' || conv.type == 'E' || conv.type == 'g' ||
      conv.type == 'G') {
    // The length is left out because the value is a double: with "L" kept, snprintf would read a
    // long double.
    return Printf(conversionText + conv.type, arg.number());
  }
  // Integers are narrowed as printf would read them with the given length.
  const unsigned long long bits =
      arg.kind() == K::Unsigned ? arg.unsignedValue() : static_cast<unsigned long long>(arg.integer());
  // The narrowing is done here because the value is then printed as a long long. 200 under "%hhd"
  // becomes -56, as it would in printf. "l" keeps all 64 bits, even on platforms where long has
  // 32.
  if (isSigned) {
    long long v;
    if (conv.length == "hh")
      v = static_cast<signed char>(bits);
    else if (conv.length == "h")
      v = static_cast<short>(bits);
    else if (conv.length == "l" || conv.length == "ll")
      v = static_cast<long long>(bits);
    else
      v = static_cast<int>(bits);
    return Printf(conversionText + "ll" + conv.type, v);
  }
  // The same for the unsigned conversions: -1 under "%u" keeps its low 32 bits and prints
  // 4294967295.
  unsigned long long v;
  if (conv.length == "hh")
    v = static_cast<unsigned char>(bits);
  else if (conv.length == "h")
    v = static_cast<unsigned short>(bits);
  else if (conv.length == "l" || conv.length == "ll")
    v = bits;
  else
    v = static_cast<unsigned>(bits);
  return Printf(conversionText + "ll" + conv.type, v);
}

}  // namespace

bool FormatMatches(std::string_view format, std::initializer_list<FormatArg> args) {
  std::vector<Piece> pieces;
  return Check(format, args, pieces);
}

std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  std::vector<Piece> pieces;
  if (!Check(format, args, pieces)) return std::string(format);
  std::string out;
  // Check has paired the arguments with the conversions in this same order, so each one is present
  // and of a fitting kind.
  auto arg = args.begin();
  for (const Piece& p : pieces) {
    if (!p.isConversion) {
      out += p.literal;
      continue;
    }
    out += Convert(p.conversion, *arg);
    ++arg;
  }
  return out;
}

}  // namespace quorvan
