#include "base/number_text.h"

#include <charconv>

namespace quorvan {

// to_chars with a precision is defined to write what printf writes in the
// "C" locale.
std::string FixedText(double value, int decimals) {
  char text[400];  // the longest double, 309 digits, with 60 decimals
  const auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (printed.ec != std::errc()) return {};
  return std::string(text, printed.ptr);
}

std::string IntegerText(long long value) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace quorvan
