/*
 * Checks a printf-style formatter that takes its arguments as a typed list and compares each
 * conversion with the value meant for it. If the count or a type disagrees, or a conversion is not
 * accepted, the whole format text comes back unchanged, never half filled in. Most cases are rows
 * of a table run by one parameterised test; separate tests cover a very long result and
 * FormatMatches, which gives the verdict alone.
 */
#include "analysis/safe_format.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvan;

namespace {

struct FormatCase {
  const char* name;
  // A closure, because argument lists of differing types and lengths would not fit one plain
  // field.
  std::function<std::string()> run;
  const char* expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name for the
  // parameter.
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

// Two rows hide a rule: "%.2s" counts characters, not bytes, and "%hd" narrows 65537 to 65537 -
// 65536 = 1.
const FormatCase kCases[] = {
    {"Integers",
     [] {
       return SafeFormat("%d-%i-%u", {-5, 7, 9u});
     },
     "-5-7-9"},
    {"ZeroPadded",
     [] {
       return SafeFormat("%02d:%02d:%02d", {1, 2, 5});
     },
     "01:02:05"},
    {"Floats",
     [] {
       return SafeFormat("%.2f|%f|%lf", {12.345, 1.5f, 2.25});
     },
     "12.35|1.500000|2.250000"},
    {"FlagsWidthPrecision",
     [] {
       return SafeFormat("[%-6.1f][%+d][%5s][%-4s]", {3.14159, 4, "ab", "c"});
     },
     "[3.1   ][+4][   ab][c   ]"},
    {"Text", [] { return SafeFormat("Distance (%s)", {std::string("Km")}); }, "Distance (Km)"},
    {"Char",
     [] {
       return SafeFormat("%%y%c%%m%c%%d", {'.', '.'});
     },
     "%y.%m.%d"},
    {"Percent", [] { return SafeFormat("100%% sure", {}); }, "100% sure"},
    {"StringPrecisionCountsCharacters", [] { return SafeFormat("%.2s", {"時速キロ"}); }, "時速"},
    {"LongLong", [] { return SafeFormat("%lld", {1234567890123LL}); }, "1234567890123"},
    {"ShortNarrows", [] { return SafeFormat("%hd", {65537}); }, "1"},
    {"TextWhereNumberGoes",
     [] {
       // The 10 fits %d, yet the mismatch at %s leaves both unfilled.
       return SafeFormat("Over %s for %d s", {80.0, 10});
     },
     "Over %s for %d s"},
    {"NumberWhereTextGoes", [] { return SafeFormat("Unit %d", {std::string("Km/h")}); }, "Unit %d"},
    {"IntegerWhereFloatGoes", [] { return SafeFormat("%.2f", {3}); }, "%.2f"},
    {"TooManyConversions",
     [] {
       return SafeFormat("%d %d %d", {1, 2});
     },
     "%d %d %d"},
    {"TooFewConversions",
     [] {
       return SafeFormat("%d", {1, 2});
     },
     "%d"},
    {"WritesNothingThroughN",
     [] {
       // In printf %n stores through a pointer argument, so it is refused even though the counts
       // agree.
       return SafeFormat("%d%n", {1, 2});
     },
     "%d%n"},
    {"StarWidth",
     [] {
       // The star would take its width from the arguments; it is refused too.
       return SafeFormat("%*d", {3, 4});
     },
     "%*d"},
    {"Positional", [] { return SafeFormat("%1$d", {3}); }, "%1$d"},
    {"Pointer", [] { return SafeFormat("%p", {3}); }, "%p"},
    {"Unknown", [] { return SafeFormat("%k", {3}); }, "%k"},
    {"LonePercentAtEnd", [] { return SafeFormat("50%", {}); }, "50%"},
    {"HugeWidth", [] { return SafeFormat("%99999999d", {1}); }, "%99999999d"},
    {"ConversionWithoutArgs", [] { return SafeFormat("%s", {}); }, "%s"},
    {"NoConversionsNoArgs", [] { return SafeFormat("Fuel", {}); }, "Fuel"},
};

class SafeFormatCases : public testing::TestWithParam<FormatCase> {};

TEST_P(SafeFormatCases, FormatsOrShowsTheFormat) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Formats, SafeFormatCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(SafeFormat, LongResultsAreComplete) {
  const std::string out = SafeFormat("%.400f", {1e300});
  // 1e300 has 301 digits before the point, so with 400 decimals the text runs to 702 characters.
  EXPECT_EQ(out.size(), 301u + 1u + 400u);
  EXPECT_EQ(out.substr(0, 2), "10");
}

TEST(SafeFormat, MatchesTellsWithoutFormatting) {
  EXPECT_TRUE(FormatMatches("%d/%s", {1, "a"}));
  EXPECT_FALSE(FormatMatches("%d/%s", {1, 2}));
}

}  // namespace
