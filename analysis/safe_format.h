#pragma once
// printf-style formatting of texts that come from a data file (the skin).
// Every conversion is checked against the argument given for it: a format
// whose conversions do not match its arguments in number and kind is shown
// as the text it is, so a mistyped skin can never read memory it should not.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvan {

class FormatArg {
 public:
  enum class Kind { Integer, Unsigned, Double, Text, Char };

  FormatArg(int v) : kind_(Kind::Integer), integer_(v) {}
  FormatArg(long v) : kind_(Kind::Integer), integer_(v) {}
  FormatArg(long long v) : kind_(Kind::Integer), integer_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(double v) : kind_(Kind::Double), double_(v) {}
  FormatArg(float v) : kind_(Kind::Double), double_(v) {}
  FormatArg(char c) : kind_(Kind::Char), integer_(static_cast<unsigned char>(c)) {}
  FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  unsigned long long unsignedValue() const { return unsigned_; }
  double number() const { return double_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  unsigned long long unsigned_ = 0;
  double double_ = 0;
  std::string_view text_;  // the caller's text lives for the whole call
};

// Formats like snprintf for the conversions d i u x X o c s f F e E g G and
// %% with flags (-+ #0), width and precision, and the length modifiers
// h hh l ll L. Integer conversions take integer arguments (%u %x %o also
// signed ones, %d %i also unsigned ones, as printf reads their bits), %c a
// char or an integer, the floating conversions a double, %s a text.
// Width and precision count characters (code points) for %s and %c.
// Returns the format unchanged when any conversion is unknown (%n, %p,
// positional or '*' widths among them), does not match its argument, or
// when there are more or fewer arguments than conversions. Widths and
// precisions above 512 count as a mismatch too.
std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args);

// The same check without formatting: true when the format would be filled.
bool FormatMatches(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace quorvan
