// The log archive through the quorvan program: import from a made-up card,
// the listing, and runs over a vehicle's archived logs, which give exactly
// the tables of the same logs named on the command line.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/cli/sample_data_test.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Blanks and three double-width characters make this name a test of arguments, folder names and
// column widths at once. It is 14 characters and 20 bytes long but takes 17 columns on a terminal.
const std::string kVehicle = "品川 300 あ 12-34";

// Each test gets a card of its own in the scratch directory. The program is given names relative
// to that directory ("card", "arch"), while the test reads the same files through Path().
class ArchiveCliTest : public SampleDataTest {
 protected:
  // The base class comes first, because the copies below read the sample logs from its scratch
  // directory.
  void SetUp() override {
    SampleDataTest::SetUp();
    fs::create_directories(Path("card/DCIM/GPS"));
    // Only the file name is kept, so the logs lie two folders below "card", the folder given to
    // the import, which has to search downwards for them.
    for (const std::string& log : SampleLogs())
      fs::copy_file(Path(log), Path("card/DCIM/GPS") / fs::path(log).filename());
    // The video has the stem of a sample log and reaches the archive only with --with-video.
    // MISC.TXT matches no log and must not appear in any count.
    std::ofstream(Path("card/DCIM/GPS/20261214_081000.MP4")) << "a video";
    std::ofstream(Path("card/MISC.TXT")) << "not a log";
  }
  fs::path Path(const std::string& relative) const { return fs::path(dir_.Path()) / relative; }

  // Extra arguments go last, so every call names the same card, vehicle and archive. The exit
  // status is left for the caller to check.
  ProgramResult Import(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"import", "card", "--vehicle", kVehicle, "--archive", "arch"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Quorvan(args);
  }

  // Every file below a folder, by its path in it.
  std::map<std::string, std::string> Files(const std::string& folder) const {
    // Comparing two of these maps compares names and contents together, so a missing, added or
    // changed file makes them differ. Empty folders leave no entry.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Path(folder)))
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), Path(folder)).string()] = ReadWholeFile(entry.path());
    return files;
  }
};

TEST_F(ArchiveCliTest, ACardImportsOnceAndTheListingShowsIt) {
  const ProgramResult first = Import();
  ASSERT_EQ(first.status, 0) << ::testing::PrintToString(first);
  EXPECT_EQ(first.out,
            "9 new logs of " + kVehicle + " imported into " + Path("arch").string() + " (0 already there)\n");
  // The second import finds all 9 logs in place and copies none, yet the video still comes over: a
  // log already archived must not keep its video out.
  const ProgramResult again = Import({"--with-video"});
  ASSERT_EQ(again.status, 0) << ::testing::PrintToString(again);
  EXPECT_EQ(again.out,
            "0 new logs of " + kVehicle + " imported into " + Path("arch").string() + " (9 already there), 1 videos\n");
  // The month folder follows the date in the name: 20261214 goes to 2026-12.
  EXPECT_EQ(ReadWholeFile(Path("arch/" + kVehicle + "/2026-12/20261214_081000.MP4")), "a video");

  const ProgramResult list = Quorvan({"archive", "list", "--archive", "arch"});
  ASSERT_EQ(list.status, 0) << ::testing::PrintToString(list);
  // Columns are padded by display width, not by bytes or characters: the name takes 17 columns and
  // two blanks follow, so "Vehicle" with its 7 letters is followed by 12.
  EXPECT_EQ(list.out,
            "Vehicle            Month    Logs  First                Last                 Size\n"
            "品川 300 あ 12-34  2026-12  9     2026-12-14 08:10:00  2026-12-16 18:35:00  2.9 MB\n");
  EXPECT_EQ(Quorvan({"archive", "list", "--vehicle", kVehicle, "--archive", "arch"}).out, list.out);
  // A vehicle the archive does not know is a failure with status 1, not an empty table.
  const ProgramResult other = Quorvan({"archive", "list", "--vehicle", "other", "--archive", "arch"});
  EXPECT_EQ(other.status, 1);
  EXPECT_THAT(other.err, HasSubstr("holds no log of the vehicle 'other'"));
}

TEST_F(ArchiveCliTest, ARunOverTheArchiveEqualsTheSameLogsNamedDirectly) {
  ASSERT_EQ(Import().status, 0);
  const std::string month = "arch/" + kVehicle + "/2026-12";
  struct Run {
    const char* name;
    std::vector<std::string> args;  // before the logs
    std::vector<std::string> outputs;
  };
  // OUT at the start of an argument is a placeholder for the output name of one run. The names in
  // outputs begin with it as well, so both are turned into real names by cutting three characters.
  const Run runs[] = {
      {"a day's eight tables", {"report", "--from", "2026-12-15", "--to", "2026-12-15", "--csv", "OUT"}, {"OUT"}},
      {"every day as CSV",
       {"report", "--from", "2026-12-14", "--to", "2026-12-16", "--format", "csv", "--out", "OUT"},
       {"OUT"}},
      {"trips between days",
       {"trips", "--from", "2026-12-14T12:00", "--to", "2026-12-15T12:30", "--format", "json", "--out", "OUT.json"},
       {"OUT.json"}},
      {"the map of every log", {"export", "--geojson", "OUT.geojson"}, {"OUT.geojson"}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    auto with = [&](const std::string& out, std::vector<std::string> tail) {
      std::vector<std::string> args;
      // For example, with out "out-named", "OUT.geojson" becomes "out-named.geojson" and "OUT"
      // becomes "out-named". Each of the three runs thus writes to a place of its own and none
      // overwrites what another is compared with.
      for (const std::string& a : run.args) args.push_back(a.rfind("OUT", 0) == 0 ? out + a.substr(3) : a);
      args.insert(args.end(), tail.begin(), tail.end());
      return Quorvan(args);
    };
    // The archive run picks its logs by --vehicle. The two runs after it are given folders and
    // take the same name through --car, so the name cannot make the tables differ.
    const ProgramResult archived = with("out-archived", {"--vehicle", kVehicle, "--archive", "arch"});
    ASSERT_EQ(archived.status, 0) << ::testing::PrintToString(archived);
    const ProgramResult named = with("out-named", {"--car", kVehicle, month});
    ASSERT_EQ(named.status, 0) << ::testing::PrintToString(named);
    // This folder also holds the video, which must be passed over without an error.
    const ProgramResult card = with("out-card", {"--car", kVehicle, "card/DCIM/GPS"});
    ASSERT_EQ(card.status, 0) << ::testing::PrintToString(card);
    for (const std::string& output : run.outputs) {
      const std::string a = "out-archived" + output.substr(3), b = "out-named" + output.substr(3),
                        c = "out-card" + output.substr(3);
      // The program decides whether an output is a folder of tables or one file. Both branches
      // also ask for a least size, since two empty results would compare equal and prove nothing.
      if (fs::is_directory(Path(a))) {
        EXPECT_EQ(Files(a), Files(b));
        EXPECT_EQ(Files(a), Files(c));
        EXPECT_GE(Files(a).size(), 8u);  // the eight tables (and, as data, their totals and columns)
      } else {
        EXPECT_EQ(ReadWholeFile(Path(a)), ReadWholeFile(Path(b)));
        EXPECT_EQ(ReadWholeFile(Path(a)), ReadWholeFile(Path(c)));
        EXPECT_GT(ReadWholeFile(Path(a)).size(), 100u);
      }
    }
  }
  // Without files to write, the summary on standard output.
  const std::vector<std::string> day = {"report", "--from", "2026-12-15", "--to", "2026-12-15"};
  // Both commands start from the same day and differ only in how the logs are found.
  std::vector<std::string> archived = day, named = day;
  for (const char* a : {"--vehicle", kVehicle.c_str(), "--archive", "arch"}) archived.push_back(a);
  for (const char* a : {"--car", kVehicle.c_str(), month.c_str()}) named.push_back(a);
  const ProgramResult a = Quorvan(archived), b = Quorvan(named);
  ASSERT_EQ(a.status, 0) << ::testing::PrintToString(a);
  EXPECT_EQ(a.out, b.out);
}

TEST_F(ArchiveCliTest, WrongUseIsToldAndTheArchiveIsNeverWrittenOver) {
  ASSERT_EQ(Import().status, 0);
  const std::string month = "arch/" + kVehicle + "/2026-12";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const std::vector<std::string> range = {"--from", "2026-12-15", "--to", "2026-12-15"};
  // The range is valid in each report case, so only the extra arguments can be what the program
  // objects to.
  auto report = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), range.begin(), range.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Status 2 stands for arguments that are wrong in themselves, status 1 for a well-formed command
  // whose vehicle, archive or folder is not there. The byte \xff occurs in no valid UTF-8 text, so
  // it cannot be a vehicle's name.
  const Case cases[] = {
      {"logs and a vehicle", report({"--vehicle", kVehicle, "logs"}), 2, "give no LOG with it"},
      {"an archive without a vehicle", report({"--archive", "arch", "logs"}), 2, "--archive goes with --vehicle"},
      {"an empty vehicle", report({"--vehicle", ""}), 2, "--vehicle needs a name"},
      {"an unknown vehicle", report({"--vehicle", "other", "--archive", "arch"}), 1,
       "holds no log of the vehicle 'other' for the range"},
      {"no archive", report({"--vehicle", kVehicle, "--archive", "nowhere"}), 1, "no log archive at"},
      {"a table into the archive", report({"--vehicle", kVehicle, "--archive", "arch", "--csv", month}), 2,
       "inside the log archive"},
      {"an import without vehicle", {"import", "card", "--archive", "arch"}, 2, "--vehicle is required"},
      {"a vehicle no folder can hold", {"import", "card", "--vehicle", "\xff", "--archive", "arch"}, 2, "not UTF-8"},
      {"two folders", {"import", "card", "logs", "--vehicle", "x", "--archive", "arch"}, 2, "give one folder"},
      {"a folder that is not there",
       {"import", "nothing", "--vehicle", "x", "--archive", "arch"},
       1,
       "cannot read nothing"},
  };
  // Taken after the import and compared after the last case. It covers the index as well as the
  // logs, so even a refused command may not alter a byte below "arch".
  const auto before = Files("arch");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Quorvan(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.says));
  }
  EXPECT_EQ(Files("arch"), before);
}

// A real kill at some moment of a long import, whichever: the next import
// makes the archive a clean import would have made.
TEST_F(ArchiveCliTest, AnImportKilledOnTheWayIsCompletedByTheNextOne) {
  ASSERT_EQ(std::system((std::string(QUORVAN_BIN_DIR) + "/quorvan_make_logs --days 10 --out '" + Path("big").string() +
                         "' > /dev/null")
                            .c_str()),
            0);
  // The loop adds files to the folder it is walking, and the iterator may or may not show them. An
  // .mp4 met here is written again under its own name with the same 1 MiB, so the result is the
  // same either way.
  for (const auto& entry : fs::directory_iterator(Path("big")))  // a video with every recording, to copy a while
    std::ofstream(entry.path().parent_path() / (entry.path().stem().string() + ".mp4")) << std::string(1 << 20, 'v');

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child changes directory itself, so the test process keeps its own. It leaves only through
  // exec or _exit, as a plain exit would run the test program's exit handlers a second time.
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet < 0 || chdir(dir_.Path().c_str()) != 0) _exit(127);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execl(QUORVAN_BIN_DIR "/quorvan", "quorvan", "import", "big", "--vehicle", "van", "--archive", "killed",
          "--with-video", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Killed once it has archived something (or when it is done already).
  const fs::path month = Path("killed/van/2027-01");
  int status = 0;
  bool ended = false;
  // At most 6000 waits of 10 ms, about a minute, after which the child is killed whatever it has
  // done. exists() is asked before is_empty(), which throws for a folder that is not there yet.
  for (int i = 0; i < 6000 && !ended && !(fs::exists(month) && !fs::is_empty(month)); ++i) {
    // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. That call
    // also reaps it, so the pid must not be signalled afterwards, which is what ended guards.
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    // SIGKILL cannot be caught, so the import gets no chance to tidy up. The blocking wait makes
    // sure it is gone before the next import opens the same archive.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }

  const ProgramResult resumed = Quorvan({"import", "big", "--vehicle", "van", "--archive", "killed", "--with-video"});
  ASSERT_EQ(resumed.status, 0) << ::testing::PrintToString(resumed);
  const ProgramResult clean = Quorvan({"import", "big", "--vehicle", "van", "--archive", "clean", "--with-video"});
  ASSERT_EQ(clean.status, 0) << ::testing::PrintToString(clean);
  // Every file by its name and its size and digest (a difference then reads short).
  auto archived = [&](const std::string& folder) {
    // The bytes of an SQLite file depend on the history of its writes, so the index and its lock
    // are left out here and the index is compared through the listing below. Any other name left
    // behind by the killed import would show as a difference.
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : Files(folder))
      if (name != "index.sqlite" && name != "index.sqlite.lock")
        files[name] = std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes));
    return files;
  };
  EXPECT_EQ(archived("killed"), archived("clean"));
  const ProgramResult listKilled = Quorvan({"archive", "list", "--archive", "killed"});
  const ProgramResult listClean = Quorvan({"archive", "list", "--archive", "clean"});
  EXPECT_EQ(listKilled.out, listClean.out);
  // Guards against two listings that are equal only because both are empty.
  EXPECT_THAT(listClean.out, HasSubstr("van      2027-01"));
}

}  // namespace
