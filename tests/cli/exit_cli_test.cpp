// How the analysing commands end when they cannot go on, run as the real
// program on the shipped sample: Ctrl-C ends a run with 130 and leaves no
// output; memory that runs out (an address-space limit, as `prlimit --as`
// sets it) is a failure that says what could not be done and leaves no
// file half written; and on a terminal the progress shows each stage's own
// text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/cli/sample_data_test.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using ExitTest = SampleDataTest;

const std::vector<std::string> kDay = {"--from", "2026-12-14", "--to", "2026-12-14", "logs"};

std::vector<std::string> WithDay(std::vector<std::string> args) {
  args.insert(args.end(), kDay.begin(), kDay.end());
  return args;
}

// Whether the process has its own handler for SIGINT (bit 2 of SigCgt).
bool CatchesInterrupt(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & 2) != 0;
  return false;
}

// Starts "quorvan ARGS..." in dir with standard error on a pipe, presses
// Ctrl-C as soon as the program is ready to take it, and reads on until the
// program ends. Returns what it printed on standard error and its exit code.
ProgramResult RunAndInterrupt(const std::string& dir, std::vector<std::string> args) {
  int pipeEnds[2];
  ProgramResult result;
  if (pipe(pipeEnds) != 0) return result;
  args.insert(args.begin(), "quorvan");
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const char* entry : {"LC_ALL=C", "TZ=Asia/Tokyo"}) putenv(const_cast<char*>(entry));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(QUORVAN_BIN_DIR "/quorvan", argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  // The program waits for the fuel database the test holds: it cannot end
  // before the key is pressed. Until it catches the key, the test waits.
  while (!CatchesInterrupt(child) && waitpid(child, nullptr, WNOHANG) == 0) sched_yield();
  kill(child, SIGINT);
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Ctrl-C while the command waits for the fuel database, which another
// program holds: the wait stops at once, the command ends with 130, nothing
// is written.
TEST_F(ExitTest, CtrlCEndsTheRunWith130AndWritesNothing) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.File("fuel.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const struct {
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {{"export", "--gpx", "day.gpx"}, "day.gpx"},
      {{"report", "--csv", "tables"}, "tables"},
      {{"trips", "--format", "csv", "--out", "trips.csv"}, "trips.csv"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = RunAndInterrupt(dir_.Path(), WithDay(c.args));
    EXPECT_EQ(r.status, 130) << c.output << "\n" << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr("quorvan " + c.args[0] + ": cancelled"));
    EXPECT_FALSE(fs::exists(dir_.File(c.output))) << c.output;
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

// "quorvan ARGS..." in the test's directory with its address space limited
// to kilobytes, standard output into the file out.
ProgramResult RunLimited(const std::string& dir, rlim_t kilobytes, std::vector<std::string> args) {
  ProgramResult result;
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{kilobytes << 10, kilobytes << 10};
    FILE* out = std::freopen((dir + "/out").c_str(), "w", stdout);
    FILE* err = std::freopen((dir + "/err").c_str(), "w", stderr);
    if (!out || !err || chdir(dir.c_str()) != 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    for (const char* entry : {"LC_ALL=C", "TZ=Asia/Tokyo"}) putenv(const_cast<char*>(entry));
    args.insert(args.begin(), "quorvan");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(QUORVAN_BIN_DIR "/quorvan", argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) == child)
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadWholeFile(dir + "/out");
  result.err = ReadWholeFile(dir + "/err");
  return result;
}

// The files under dir (recursively) with their contents.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadWholeFile(entry.path().string());
  return files;
}

// Under every limit from the least the program starts in to well above what
// a run of the sample needs, each command either does all its work or fails
// with exit 1, saying what it could not do for want of memory: never an
// abort, never a file under its name that is not whole, never a temporary
// left behind.
TEST_F(ExitTest, OutOfMemoryIsAFailureThatSaysWhatCouldNotBeDone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime reserves more address space than any limit leaves";
#endif
  // The least limit the program starts in, to 64 KB.
  rlim_t least = 16 << 10, most = 1 << 20;
  ASSERT_EQ(RunLimited(dir_.Path(), most, {"--version"}).status, 0);
  while (most - least > 64) {
    const rlim_t middle = (least + most) / 2;
    (RunLimited(dir_.Path(), middle, {"--version"}).status == 0 ? most : least) = middle;
  }
  // Half a megabyte apart over the first 16 MB (a run of the sample needs a
  // few), then 4 MB apart to 64 MB above.
  std::vector<rlim_t> limits;
  for (rlim_t kilobytes = most; kilobytes <= most + (64 << 10); kilobytes += kilobytes < most + (16 << 10) ? 512 : 4096)
    limits.push_back(kilobytes);
  const struct {
    std::vector<std::string> args;
    const char* outputs;  // the directory its files go into (its standard output for none)
  } cases[] = {
      {WithDay({"export", "--gpx", "maps/day.gpx", "--kml", "maps/day.kml", "--geojson", "maps/day.geojson"}), "maps"},
      {WithDay({"report", "--csv", "tables"}), "tables"},
      {{"track", "logs"}, nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<std::string>& args = c.args;
    const std::string name = c.args[0];
    SCOPED_TRACE(name);
    const std::string outputs = c.outputs ? dir_.File(c.outputs) : std::string();
    if (c.outputs) fs::create_directories(outputs);
    const ProgramResult whole = RunLimited(dir_.Path(), 4 << 20, args);
    ASSERT_EQ(whole.status, 0) << ::testing::PrintToString(whole);
    const std::map<std::string, std::string> done = c.outputs ? Files(outputs) : std::map<std::string, std::string>{};
    int failures = 0;
    for (const rlim_t kilobytes : limits) {
      SCOPED_TRACE(std::to_string(kilobytes) + " KB");
      if (c.outputs) {
        fs::remove_all(outputs);
        fs::create_directories(outputs);
      }
      const ProgramResult r = RunLimited(dir_.Path(), kilobytes, args);
      ASSERT_TRUE(r.status == 0 || r.status == 1) << ::testing::PrintToString(r);
      // The day has recordings: a log left unread for want of memory must
      // not make it look empty.
      EXPECT_THAT(r.err, Not(HasSubstr("No recording lies in the selected period")));
      if (r.status == 1) {
        ++failures;
        // What could not be done for want of memory: a step of the command,
        // a log or a directory that could not be read.
        EXPECT_THAT(r.err, ::testing::ContainsRegex("(quorvan " + name +
                                                    ": not enough memory to |cannot read .*(not enough memory|"
                                                    "Cannot allocate memory))"));
      } else if (!c.outputs) {
        EXPECT_EQ(r.out, whole.out);
      }
      if (!c.outputs) continue;
      // What is there is whole: a file the run finished, nothing half done.
      for (const auto& [file, bytes] : Files(outputs)) {
        ASSERT_TRUE(done.count(file)) << file << " is no file of the run";
        EXPECT_EQ(bytes, done.at(file)) << file;
      }
      if (r.status == 0) {
        EXPECT_EQ(Files(outputs).size(), done.size());
      }
    }
    EXPECT_GT(failures, 0) << "no limit was tight enough to see a failure";
  }
}

// On a terminal the progress is a bar with the stage's own text: the
// address step says "Get Address...", as it does when standard error is a
// file, not what the stage before it said.
TEST_F(ExitTest, OnATerminalEachStageShowsItsOwnText) {
  if (std::system("command -v script > /dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
  std::string command = std::string(QUORVAN_BIN_DIR) + "/quorvan";
  for (const std::string& arg : WithDay({"report"})) command += " " + arg;
  const std::string transcript = dir_.File("terminal.txt");
  const std::string shell = "cd '" + dir_.Path() + "' && LC_ALL=C TZ=Asia/Tokyo script -qec '" + command + "' '" +
                            transcript + "' > /dev/null 2>&1 < /dev/null";
  ASSERT_EQ(std::system(shell.c_str()), 0);
  const std::string seen = ReadWholeFile(transcript);
  const size_t addresses = seen.rfind("(5/5)");
  ASSERT_NE(addresses, std::string::npos) << seen;
  EXPECT_THAT(seen.substr(addresses), HasSubstr("Get Address..."));
  EXPECT_THAT(seen.substr(addresses), ::testing::Not(HasSubstr("Checking GPS Data")));
  EXPECT_THAT(seen, HasSubstr("\033[K")) << "drawn as a bar, on a terminal";
}

}  // namespace
