#pragma once
// Numbers as the program itself writes them in tables, files and messages:
// with a point whatever the process locale (the desktop program switches
// LC_NUMERIC to the user's), byte for byte what printf writes in the "C"
// locale, and without parsing a format for each number.
#include <string>

namespace quorvan {

// What "%.<decimals>f" writes: the value rounded to that many decimals,
// "-0.00" for a small negative value, "nan", "inf" and their signs as printf.
std::string FixedText(double value, int decimals);
// The same appended to out, for writers of long files: a value of the
// magnitudes a track holds (positions, speeds, courses) with up to six
// decimals is written without the general conversion.
void AppendFixedText(std::string& out, double value, int decimals);
// The same written at `at`, which has room for kFixedTextMax bytes; returns
// the end of what it wrote.
inline constexpr size_t kFixedTextMax = 400;
char* WriteFixedText(char* at, double value, int decimals);

// What "%lld" writes.
std::string IntegerText(long long value);

}  // namespace quorvan
