// The one way files are written: a fresh temporary beside the target, synced,
// renamed over it; links at the target replaced or followed as asked; what
// killed runs left behind cleaned up, and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/file_replace.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

using quorvan::LinkAtTarget;

// Calls ReplaceFileContents on names in a scratch directory and then looks at what is on disk:
// contents, links, permissions and the full list of entries. Replace passes the bytes on and by
// default asks for a link to be replaced, so a test that wants it followed says so. Comparing the
// whole list also catches a temporary left behind, which a look at the target alone would miss.
class FileReplaceTest : public ScratchDirTest {
 protected:
  FileReplaceResult Replace(const std::string& name, const std::string& text,
                            LinkAtTarget link = LinkAtTarget::Replace) {
    return ReplaceFileContents(Path(name), text.data(), text.size(), link);
  }
  // lstat describes the link itself, so a dangling link counts too; stat would follow it and never
  // report a link. A missing name gives false.
  bool IsLink(const std::string& name) const {
    struct stat st;
    return lstat(Path(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
};

TEST_F(FileReplaceTest, ALinkAtTheTargetIsReplacedOrFollowedAsAsked) {
  WriteFile("victim", "precious");
  ASSERT_EQ(symlink(Path("victim").c_str(), Path("drive.csv").c_str()), 0);
  ASSERT_TRUE(Replace("drive.csv", "export").ok());
  EXPECT_FALSE(IsLink("drive.csv"));
  EXPECT_EQ(ReadFile("drive.csv"), "export");
  EXPECT_EQ(ReadFile("victim"), "precious") << "a planted link was followed";

  // A dangling link is replaced all the same, and creates nothing where it points.
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("table.csv").c_str()), 0);
  ASSERT_TRUE(Replace("table.csv", "x").ok());
  EXPECT_FALSE(IsLink("table.csv"));

  WriteFile("real.ini", "old");
  // The link holds a bare name, which counts from the directory the link lies in, not from the
  // working directory of the process.
  ASSERT_EQ(symlink("real.ini", Path("Config.ini").c_str()), 0);
  ASSERT_TRUE(Replace("Config.ini", "new", LinkAtTarget::Follow).ok());
  EXPECT_TRUE(IsLink("Config.ini"));
  EXPECT_EQ(ReadFile("real.ini"), "new");
  // "nowhere" is not in the list, which proves that nothing was written through the dangling link.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Config.ini", "drive.csv", "real.ini", "table.csv", "victim"}));
}

TEST_F(FileReplaceTest, WhatIsNoPlainFileIsNeverReplaced) {
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
  EXPECT_EQ(Replace("folder", "x").error, EISDIR);
  // A rename would put a file over a FIFO without complaint, so the refusal has to come from a
  // look at what the target is.
  const FileReplaceResult pipe = Replace("pipe", "x");
  EXPECT_EQ(pipe.stage, FileReplaceStage::Create);
  EXPECT_EQ(pipe.error, EINVAL);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "pipe"}));
}

TEST_F(FileReplaceTest, AReplacedFileKeepsItsPermissions) {
  WriteFile("report.csv", "old");
  ASSERT_EQ(chmod(Path("report.csv").c_str(), 0640), 0);
  ASSERT_TRUE(Replace("report.csv", "new").ok());
  struct stat st;
  ASSERT_EQ(stat(Path("report.csv").c_str(), &st), 0);
  // The contents arrive in a new file, so the old mode has to be carried over to it. The mask
  // drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The number of a process that has ended, for names of temporaries nobody owns any more.
pid_t EndedProcess() {
  const pid_t child = fork();
  // _exit keeps the child from running the exit handlers and flushing the output buffers it
  // inherited from the test.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child keeps its process number and would still look alive.
  waitpid(child, nullptr, 0);
  return child;
}

// Sets both the access and the modification time back; 60 minutes become 3600 seconds.
void SetAge(const std::string& path, int minutes) {
  timeval times[2];
  gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= minutes * 60;
  times[1] = times[0];
  ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

TEST_F(FileReplaceTest, OnlyStaleTemporariesOfTheSameFileAreRemoved) {
  const std::string gone = std::to_string(EndedProcess());
  // The parent is a process that runs during the test and is not the test itself.
  const std::string alive = std::to_string(getppid());
  struct Leftover {
    std::string name;
    int ageMinutes;
    bool removed;
  };
  // The first row meets every condition for removal, and each later one breaks a single condition.
  // The fresh row also ends in another digit, only to keep its name apart from the first.
  const std::vector<Leftover> leftovers = {
      {".drive.csv.tmp-" + gone + "-0a1b2c3d", 60, true},
      {".drive.csv.tmp-" + alive + "-0a1b2c3d", 60, false},  // its writer still runs
      {".drive.csv.tmp-" + gone + "-0a1b2c3e", 1, false},    // too fresh to be sure
      {".drive.csv.tmp-" + gone + "-notmine", 60, false},    // not a name we make
      {".drive.csv.tmp-" + gone + "-0a1b2c3d.keep", 60, false},
      {".parking.csv.tmp-" + gone + "-0a1b2c3d", 60, false},  // another file's
      {"drive.csv.tmp-" + gone + "-0a1b2c3d", 60, false},
  };
  for (const Leftover& l : leftovers) {
    WriteFile(l.name, "half");
    SetAge(Path(l.name), l.ageMinutes);
  }
  ASSERT_EQ(symlink("victim", Path(".drive.csv.tmp-" + gone + "-00000000").c_str()), 0);

  // The cleanup is part of an ordinary replace of the same target; no separate call asks for it.
  ASSERT_TRUE(Replace("drive.csv", "table").ok());
  for (const Leftover& l : leftovers) {
    struct stat st;
    EXPECT_EQ(lstat(Path(l.name).c_str(), &st) != 0, l.removed) << l.name;
  }
  EXPECT_TRUE(IsLink(".drive.csv.tmp-" + gone + "-00000000")) << "only plain files are removed";
}

// A file written piece by piece, long enough to have its room on the disk
// taken ahead (twice) and its pages handed to the disk on the way: it holds
// its bytes and no more, nor keeps room beyond them.
TEST_F(FileReplaceTest, ALongFileHoldsExactlyItsBytes) {
  WriteFile("track.gpx", "old");
  std::string expected;
  {
    quorvan::FileReplacement file(Path("track.gpx"));
    std::string piece;
    for (int k = 0; k < 49; ++k) {
      piece.assign((1 << 20) - k, static_cast<char>('a' + k % 26));
      ASSERT_TRUE(file.Write(piece.data(), piece.size()));
      expected += piece;
    }
    EXPECT_EQ(ReadFile("track.gpx"), "old") << "replaced before the commit";
    ASSERT_TRUE(file.Commit().ok());
  }
  EXPECT_TRUE(ReadFile("track.gpx") == expected);
  struct stat st;
  ASSERT_EQ(stat(Path("track.gpx").c_str(), &st), 0);
  EXPECT_EQ(static_cast<size_t>(st.st_size), expected.size());
  EXPECT_LT(st.st_blocks * 512, st.st_size + (1 << 20)) << "room taken ahead was kept";
  EXPECT_EQ(Entries(), std::vector<std::string>{"track.gpx"});
}

TEST_F(FileReplaceTest, ReplacingOneFileFromManyThreadsLeavesOneWholeVersion) {
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([this, i] {
      // Each thread writes one letter throughout, 'a' for thread 0 up to 'h' for thread 7, so a
      // mix of two versions would show two letters.
      const std::string text(4096, static_cast<char>('a' + i));
      for (int round = 0; round < 20; ++round) EXPECT_TRUE(Replace("shared.csv", text).ok());
    });
  for (std::thread& t : writers) t.join();
  const std::string text = ReadFile("shared.csv");
  ASSERT_EQ(text.size(), 4096u);
  // Whichever thread came last may win. The size check above has to stop the test first, so that
  // text[0] exists.
  EXPECT_EQ(text, std::string(4096, text[0]));
  // The threads share one process number, so it alone cannot keep their temporaries apart; after
  // 160 replaces none may remain.
  EXPECT_EQ(Entries(), std::vector<std::string>{"shared.csv"});
}

}  // namespace
