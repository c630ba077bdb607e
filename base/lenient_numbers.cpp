/*
 * Reads the number at the start of a text. The integer reading clamps as it goes; the floating one
 * takes the cheapest path that fits: integer digits and one division for short decimals, then
 * from_chars, with strtod kept for hexadecimal, infinity, NaN and out-of-range values. Both skip
 * leading blanks first.
 */
#include "base/lenient_numbers.h"

#include <locale.h>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace quorvan {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

// Hexadecimal, infinity and NaN forms are rare in logs; read them through
// the C library in the "C" locale.
double StrtodInCLocale(std::string_view text) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // strtod needs a terminating null, which a string_view does not promise.
  std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, cLocale);
}
}  // namespace

int LenientInt(std::string_view text) {
  text = SkipBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps a long run of digits from overflowing. The cap is one above
    // INT_MAX so that "-2147483648" still reaches INT_MIN, while the same digits without a sign
    // end as INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double LenientDouble(std::string_view text) {
  text = SkipBlanks(text);
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return 0.0;
  const char c = body[0];
  const bool hex = c == '0' && body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
  if (hex || c == 'i' || c == 'I' || c == 'n' || c == 'N') return StrtodInCLocale(text);
  if (!((c >= '0' && c <= '9') || c == '.')) return 0.0;
  // Most numbers of a log are short plain decimals: digits, a point, digits.
  {
    size_t i = 0;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    // A long run may wrap digits, which is harmless: count then exceeds kPlainDigits and the
    // result is not used.
    for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++count) digits = digits * 10 + (body[i] - '0');
    if (i < body.size() && body[i] == '.') {
      for (++i; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++count, ++fraction)
        digits = digits * 10 + (body[i] - '0');
    }
    const bool exponentFollows = i < body.size() && (body[i] == 'e' || body[i] == 'E');
    // "12.50" gives digits 1250 and fraction 2, hence 1250 / 100 = 12.5. A lone "." has count 0
    // and ends as 0 through from_chars.
    if (count > 0 && count <= kPlainDigits && !exponentFollows) {
      const double value = PlainDecimal(digits, fraction);
      return negative ? -value : value;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  // from_chars leaves value unset here; strtod gets text with its sign, so nothing is negated
  // afterwards.
  if (result.ec == std::errc::result_out_of_range) return StrtodInCLocale(text);
  return negative ? -value : value;
}

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  // Converting a double outside the int range is undefined, so the limits are tested before the
  // cast.
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace quorvan
