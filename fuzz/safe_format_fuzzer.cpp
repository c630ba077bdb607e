// SafeFormat with any format and arguments of each kind: a format that does
// not match its arguments comes back as it is, and one that matches gives
// exactly what the C library's printf gives where the two must agree.
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/safe_format.h"
#include "fuzz/fuzz_support.h"

using namespace quorvan;

namespace {

// The printf result of a format that SafeFormat found to match one argument.
template <typename T>
std::string Printf(const std::string& format, T value) {
  const int n = std::snprintf(nullptr, 0, format.c_str(), value);
  FUZZ_CHECK(n >= 0);
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Where SafeFormat and printf must agree: no length modifier (SafeFormat
// narrows as printf reads, which printf itself does only for the right
// argument types), no character conversion beyond ASCII, no NUL.
bool PrintfAgrees(const std::string& format, bool nonAsciiChar) {
  if (format.find_first_of(std::string("hlL\0", 4)) != std::string::npos) return false;
  return !(nonAsciiChar && format.find('c') != std::string::npos);
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const uint8_t kinds = input.Byte();
  int integer = 0;
  for (int i = 0; i < 4; ++i) integer = static_cast<int>(static_cast<unsigned>(integer) << 8 | input.Byte());
  double number = 0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | input.Byte();
  std::memcpy(&number, &bits, sizeof number);
  const std::string text(input.Piece());
  const std::string format(input.Rest());

  std::string out;
  bool matches = false;
  switch (kinds % 6) {
    case 0:
      matches = FormatMatches(format, {integer});
      out = SafeFormat(format, {integer});
      if (matches && PrintfAgrees(format, integer < 0 || integer > 0x7F)) FUZZ_CHECK(out == Printf(format, integer));
      break;
    case 1:
      matches = FormatMatches(format, {number});
      out = SafeFormat(format, {number});
      if (matches && PrintfAgrees(format, false)) FUZZ_CHECK(out == Printf(format, number));
      break;
    case 2:
      matches = FormatMatches(format, {text});
      out = SafeFormat(format, {text});
      if (matches && PrintfAgrees(format, false) && IsAscii(text) && text.find('\0') == std::string::npos)
        FUZZ_CHECK(out == Printf(format, text.c_str()));
      break;
    case 3:
      matches = FormatMatches(format, {integer, number, text});
      out = SafeFormat(format, {integer, number, text});
      break;
    case 4:
      matches = FormatMatches(format, {static_cast<unsigned>(integer), static_cast<char>(integer)});
      out = SafeFormat(format, {static_cast<unsigned>(integer), static_cast<char>(integer)});
      break;
    default:
      matches = FormatMatches(format, {});
      out = SafeFormat(format, {});
      break;
  }
  if (!matches) FUZZ_CHECK(out == format);
  // Widths and precisions stop at 512, so each conversion adds a bounded amount.
  FUZZ_CHECK(out.size() <= format.size() * 2 + 4 * (1100 + text.size()));
  return 0;
}
