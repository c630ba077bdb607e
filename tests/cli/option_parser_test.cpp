// The one reader of subcommand arguments: every way of giving an option reads
// the same, and every argument list that does not fit says why.
#include "cli/option_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

using cli::OptionKind;
using cli::OptionSpec;
using cli::ParsedOptions;

// The table the parsing tests share. The third field completes the "needs" message, so a bare
// --from reports "--from needs a date"; the fourth is a one-letter form, and errors for -C still
// say --config.
const OptionSpec kSpecs[] = {
    {"from", OptionKind::Value, "a date"},
    {"no-addresses", OptionKind::Flag},
    {"form", OptionKind::Repeated, "KEY=VALUE"},
    {"config", OptionKind::Value, "a directory", 'C'},
};

// For argument lists that must fit. An error fails the calling test with its text but does not
// stop it, so the result is returned either way.
ParsedOptions Parse(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  const auto error = cli::ParseArguments(args, kSpecs, parsed);
  EXPECT_FALSE(error) << *error;
  return parsed;
}

TEST(OptionParser, EveryWayOfGivingAValueReadsTheSame) {
  // Between them the rows cover a separate value, one joined by "=", and one attached to the
  // letter (-C/d), with the operand first, in the middle and last.
  const std::vector<std::vector<std::string>> ways = {
      {"--from", "2026-12-14", "--config", "/d", "a.gog"},
      {"--from=2026-12-14", "--config=/d", "a.gog"},
      {"a.gog", "-C", "/d", "--from", "2026-12-14"},
      {"-C/d", "a.gog", "--from=2026-12-14"},
  };
  for (const auto& args : ways) {
    const ParsedOptions parsed = Parse(args);
    EXPECT_EQ(parsed.Value("from"), "2026-12-14") << ::testing::PrintToString(args);
    EXPECT_EQ(parsed.Value("config"), "/d") << ::testing::PrintToString(args);
    EXPECT_THAT(parsed.Operands(), ::testing::ElementsAre("a.gog")) << ::testing::PrintToString(args);
    EXPECT_FALSE(parsed.Has("no-addresses"));
  }
}

TEST(OptionParser, FlagsRepeatsOperandsAndValuesThatLookLikeOptions) {
  // Only the first "=" splits, so --form=b==2 gives "b==2". The -C after "--" is an operand and
  // needs no value.
  const ParsedOptions parsed =
      Parse({"--form", "a=1", "-", "--no-addresses", "--form=b==2", "-35.68", "--from=", "--", "--form", "-C"});
  EXPECT_TRUE(parsed.Has("no-addresses"));
  EXPECT_THAT(parsed.Values("form"), ::testing::ElementsAre("a=1", "b==2"));
  EXPECT_EQ(parsed.Value("from"), "");  // given, and empty
  // "-" (standard input), a negative number and everything after "--" are operands.
  EXPECT_THAT(parsed.Operands(), ::testing::ElementsAre("-", "-35.68", "--form", "-C"));
  EXPECT_FALSE(parsed.Value("config"));
  EXPECT_TRUE(parsed.Values("config").empty());
  // A value may start with a dash when it names no option.
  EXPECT_EQ(Parse({"--from", "-x"}).Value("from"), "-x");
}

TEST(OptionParser, ArgumentsThatDoNotFitSayWhy) {
  // The next word is refused as a value only if it names an option in the table: --no-addresses
  // leaves --from without its date, whereas -x was accepted above. Mixing the two spellings of
  // --from still counts as twice.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--to", "x"}, "unknown option --to"},
      {{"--to=x"}, "unknown option --to"},
      {{"-x"}, "unknown option -x"},
      {{"--from"}, "--from needs a date"},
      {{"--from", "--no-addresses"}, "--from needs a date"},
      {{"-C"}, "--config needs a directory"},
      {{"--from", "a", "--from=b"}, "--from given twice"},
      {{"--no-addresses=yes"}, "--no-addresses takes no value"},
  };
  for (const auto& c : cases) {
    ParsedOptions parsed;
    EXPECT_EQ(cli::ParseArguments(c.args, kSpecs, parsed), c.error) << ::testing::PrintToString(c.args);
  }
}

TEST(OptionParser, HelpIsAskedForAnywhereBeforeTheEndOfOptions) {
  // No option table is passed, so an unknown --bogus does not hide the -h after it.
  EXPECT_TRUE(cli::AsksForHelp({"a.gog", "--help"}));
  EXPECT_TRUE(cli::AsksForHelp({"--bogus", "-h"}));
  EXPECT_FALSE(cli::AsksForHelp({"--", "--help"}));
  EXPECT_FALSE(cli::AsksForHelp({"--helpful"}));
}

}  // namespace
