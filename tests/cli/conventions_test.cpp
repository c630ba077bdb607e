// What every subcommand of quorvan shares, run as the real program: options
// given as "--opt value" or "--opt=value", help for each command with the same
// exit-code words, the version, and Config.ini from anywhere with --config.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/sample_data_test.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Compared with the end of each help text, so nothing may be printed after these lines.
const char kExitCodes[] =
    "Exit codes: 0 done, 1 failure (said on standard error), 2 bad arguments\n"
    "(said on standard error with the usage line), 130 cancelled by Ctrl-C.\n";

// The names listed under "commands:" (or under a group's help) in a help text.
std::vector<std::string> ListedNames(const std::string& help, const std::string& after) {
  // The heading has to occur in the help text, because reading starts right behind it. The caller
  // looks for "actions:\n" before it asks, and checks the command names it gets back.
  std::vector<std::string> names;
  std::istringstream lines(help.substr(help.find(after) + after.size()));
  std::string line;
  // The list ends at the first line without two leading blanks, an empty one included. From each
  // line only the first word is kept, so a description continued on an indented line would be
  // taken for a name.
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}

// The commands are read from the program's own help, and the actions from the help of each
// command, so a new command is checked here without being added to a list.
TEST_F(SampleDataTest, EveryHelpShowsItsUsageAndTheSameExitCodes) {
  const ProgramResult list = Quorvan({"help"});
  ASSERT_EQ(list.status, 0) << ::testing::PrintToString(list);
  EXPECT_EQ(Quorvan({"--help"}).out, list.out);
  std::vector<std::string> commands = ListedNames(list.out, "commands:\n");
  // Stops the test if the list was not parsed, as the loops below would otherwise pass over
  // nothing.
  ASSERT_THAT(commands, ::testing::IsSupersetOf({"track", "report", "fuel", "gis-build", "geocode"}));
  EXPECT_THAT(list.out, EndsWith(kExitCodes));

  std::vector<std::vector<std::string>> named;  // {"track"}, {"fuel", "add"}, ...
  for (const std::string& command : commands) {
    if (command == "help" || command == "version") continue;
    named.push_back({command});
    const std::string help = Quorvan({"help", command}).out;
    // A command whose help has an "actions:" heading is a group, and each of its actions is
    // checked as a two-word name beside the group itself.
    if (help.find("actions:\n") != std::string::npos)
      for (const std::string& action : ListedNames(help, "actions:\n")) named.push_back({command, action});
  }
  // Shows that the branch for groups was taken at least once.
  ASSERT_THAT(named, ::testing::Contains(std::vector<std::string>{"fuel", "add"}));
  for (const std::vector<std::string>& name : named) {
    // For "fuel add" the two forms are "help fuel add" and "fuel add --help". They must print the
    // same text, on standard output only.
    std::vector<std::string> viaHelp = {"help"}, viaOption = name;
    viaHelp.insert(viaHelp.end(), name.begin(), name.end());
    viaOption.push_back("--help");
    const ProgramResult a = Quorvan(viaHelp), b = Quorvan(viaOption);
    const std::string shown = ::testing::PrintToString(name);
    EXPECT_EQ(a.status, 0) << shown;
    EXPECT_EQ(b.status, 0) << shown;
    EXPECT_EQ(a.out, b.out) << shown;
    std::string usage = "usage: quorvan " + name[0];
    if (name.size() > 1) usage += " " + name[1];
    EXPECT_THAT(a.out, StartsWith(usage)) << shown;
    EXPECT_THAT(a.out, EndsWith(kExitCodes)) << shown;
    EXPECT_EQ(a.err, "") << shown;
  }
  const ProgramResult unknown = Quorvan({"help", "frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_THAT(unknown.err, HasSubstr("unknown command 'frobnicate'"));
}

TEST_F(SampleDataTest, TheVersionIsPrintedEitherWay) {
  const ProgramResult option = Quorvan({"--version"}), command = Quorvan({"version"});
  EXPECT_EQ(option.status, 0);
  // The pattern has to match the whole output: two or three numbers, such as 1.2 or 1.2.3, and a
  // single line end.
  EXPECT_THAT(option.out, ::testing::MatchesRegex("quorvan [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"));
  EXPECT_EQ(command.out, option.out);
}

TEST_F(SampleDataTest, OptionsMayCarryTheirValueAfterAnEqualsSign) {
  const std::vector<std::string> log = {"logs/20261214_081000.gog"};
  // The log goes last, behind the options, so a value that was not taken by its option would be
  // left standing as another log.
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), log.begin(), log.end());
    return Quorvan(args);
  };
  const ProgramResult spaced = with({"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses"});
  const ProgramResult joined = with({"report", "--from=2026-12-14", "--to=2026-12-14", "--no-addresses"});
  ASSERT_EQ(spaced.status, 0) << ::testing::PrintToString(spaced);
  EXPECT_EQ(joined.status, 0) << ::testing::PrintToString(joined);
  EXPECT_EQ(joined.out, spaced.out);
  // Only the two spellings are compared with each other; what the mask does to the track is not
  // checked here.
  EXPECT_EQ(with({"track", "--mask=0x5A"}).out, with({"track", "--mask", "0x5A"}).out);

  const ProgramResult built =
      Quorvan({"gis-build", "--csv=gis/tokyo_sample.csv", "--out=copy.gis", "--block-size=0.1"});
  EXPECT_EQ(built.status, 0) << ::testing::PrintToString(built);
  // The database built with joined options must equal, byte for byte, the one that already lies in
  // the scratch directory.
  EXPECT_EQ(ReadWholeFile(dir_.File("copy.gis")), ReadWholeFile(dir_.File("Jp_addr_2011.gis")));
}

// A file that cannot be read says why in one line, with its name; a row that
// cannot be used says its line.
TEST_F(SampleDataTest, AnInputThatCannotBeReadIsNamedWithItsLineAndTheReason) {
  const std::string header = "level1,level2,level3,name,latitude,longitude\n";
  // One fault to a file: no bytes at all, two fields where six are expected, a quote opened and
  // never closed, and a latitude of 95 where 90 is the limit.
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"empty.csv", ""},
                                   {"short.csv", header + "a,b\n"},
                                   {"quote.csv", header + "a,b,\"c,d,35,139\n"},
                                   {"range.csv", header + "a,b,c,d,95.0,139\n"}})
    std::ofstream(dir_.File(name)) << text;
  // The database path is expected in full with its links resolved, hence canonical(): a scratch
  // directory reached through a symbolic link would otherwise not match. The coordinates given to
  // geocode are ordinary ones, so that only the file can be at fault.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"gis-build", "--csv", "missing.csv", "--out", "o.gis"},
       "missing.csv: cannot read 'missing.csv': No such file or directory"},
      {{"gis-build", "--csv", "logs", "--out", "o.gis"}, "logs: cannot read 'logs': not a regular file"},
      {{"gis-build", "--csv", "empty.csv", "--out", "o.gis"}, "empty.csv: the file is empty"},
      {{"gis-build", "--csv", "short.csv", "--out", "o.gis"}, "short.csv: line 2: expected 6 fields, found 2"},
      {{"gis-build", "--csv", "quote.csv", "--out", "o.gis"}, "quote.csv: line 2: a quoted field is not closed"},
      {{"gis-build", "--csv", "range.csv", "--out", "o.gis"},
       "range.csv: line 2: coordinate 95, 139 outside latitude 0 to 90 and longitude 0 to 180"},
      {{"track", "missing.gog"}, "cannot read 'missing.gog': No such file or directory"},
      {{"geocode", "--db", "empty.csv", "35.6", "139.7"},
       "cannot use the address database " + std::filesystem::canonical(dir_.Path()).string() +
           "/empty.csv: the database is cut short"},
  };
  for (const auto& [args, said] : cases) {
    const ProgramResult run = Quorvan(args);
    EXPECT_EQ(run.status, 1) << said;
    // The line end belongs to what is compared, so the reason must make up the whole first line.
    // Further lines may follow it.
    EXPECT_THAT(run.err, StartsWith("quorvan " + args[0] + ": " + said + "\n"));
  }
}

TEST_F(SampleDataTest, ConfigIniIsReadFromTheGivenDirectoryAndLogsFromHere) {
  ScratchDirectory elsewhere;
  ASSERT_TRUE(elsewhere.IsCreated());
  // Without options, copy() takes the files directly in "logs" and no subfolders. The new name
  // "mine" exists only here, so a log path resolved against the --config directory would not be
  // found.
  std::filesystem::copy(dir_.File("logs"), elsewhere.File("mine"));
  const std::vector<std::string> report = {
      "report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "mine/20261214_081000.gog"};
  // The reference run: the same log and range, started in the directory that holds Config.ini.
  const ProgramResult here =
      RunQuorvan(dir_.Path(),
                 {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "logs/20261214_081000.gog"},
                 kSampleEnv);
  ASSERT_EQ(here.status, 0) << ::testing::PrintToString(here);
  // Three spellings, each before and after the subcommand with its arguments, make six runs that
  // must all print what the reference run printed.
  for (const std::vector<std::string>& config :
       {std::vector<std::string>{"-C", dir_.Path()}, {"--config", dir_.Path()}, {"--config=" + dir_.Path()}}) {
    std::vector<std::string> before = config, after = report;
    before.insert(before.end(), report.begin(), report.end());
    after.insert(after.end(), config.begin(), config.end());
    for (const std::vector<std::string>& args : {before, after}) {
      const ProgramResult r = RunQuorvan(elsewhere.Path(), args, kSampleEnv);
      EXPECT_EQ(r.status, 0) << ::testing::PrintToString(args) << ::testing::PrintToString(r);
      EXPECT_EQ(r.out, here.out) << ::testing::PrintToString(args);
    }
  }
  // This directory holds nothing but the copied logs, so the refuelling listed can only have been
  // found through -C.
  const ProgramResult fuel = RunQuorvan(elsewhere.Path(), {"fuel", "list", "--car", "0000", "-C", dir_.Path()});
  EXPECT_EQ(fuel.status, 0) << ::testing::PrintToString(fuel);
  EXPECT_THAT(fuel.out, HasSubstr("\t2026-12-14\t08:00:00\t40.00\n"));
}

TEST_F(SampleDataTest, EveryCommandThatReadsConfigIniFailsWithoutOne) {
  ScratchDirectory empty;
  ASSERT_TRUE(empty.IsCreated());
  // x.gog does not exist either, yet the message must be about Config.ini. The last command names
  // a folder that is not there; its path begins with that of the empty directory, so the same text
  // is found in its message.
  const std::vector<std::vector<std::string>> commands = {
      {"track", "x.gog"},
      {"report", "--from", "2026-12-14", "--to", "2026-12-14", "x.gog"},
      {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--csv", "tables", "x.gog"},
      {"fuel", "list", "--car", "0000"},
      {"track", "--config", empty.File("nowhere"), "x.gog"},
  };
  for (const std::vector<std::string>& args : commands) {
    const ProgramResult r = RunQuorvan(empty.Path(), args, kSampleEnv);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(args) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr("no Config.ini in " + empty.Path())) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
  }
  // The run with --csv must fail before it creates its output folder.
  EXPECT_FALSE(std::filesystem::exists(empty.File("tables")));
}

}  // namespace
