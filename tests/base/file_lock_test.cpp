// The lock around a read-modify-write of a shared file: programs and threads
// that change the same file one after the other lose none of each other's
// changes, and a locked step may call steps that lock for themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/file_lock.h"
#include "base/file_replace.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

using quorvan::ExclusiveFileLock;
using quorvan::LockFileFor;

class FileLockTest : public ScratchDirTest {
 protected:
  // One read-modify-write of a counter in a file, under its lock.
  void Increment(const std::string& path) {
    const ExclusiveFileLock lock(LockFileFor(path));
    ASSERT_TRUE(lock.Held()) << lock.Error();
    const std::string text = std::to_string(std::stoi(ReadWholeFile(path)) + 1);
    ASSERT_TRUE(ReplaceFileContents(path, text.data(), text.size()).ok());
  }
};

TEST_F(FileLockTest, ProgramsChangingOneFileAtOnceLoseNothing) {
  WriteFile("counter", "0");
  std::vector<pid_t> children;
  for (int p = 0; p < 4; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      for (int i = 0; i < 50; ++i) Increment(Path("counter"));
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ReadFile("counter"), "200");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"counter", "counter.lock"}));
}

TEST_F(FileLockTest, AThreadSharesItsOwnLockAndOthersWaitForIt) {
  const std::string lockPath = Path("Config.ini.lock");
  std::atomic<bool> otherHeld{false};
  std::thread other;
  {
    const ExclusiveFileLock outer(lockPath);
    ASSERT_TRUE(outer.Held());
    {
      const ExclusiveFileLock inner(lockPath);  // would wait forever if it were not shared
      EXPECT_TRUE(inner.Held());
    }
    other = std::thread([&] {
      const ExclusiveFileLock lock(lockPath);
      otherHeld = lock.Held();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherHeld) << "another thread took a lock that was held";
  }
  other.join();
  EXPECT_TRUE(otherHeld);
}

TEST_F(FileLockTest, TheLockIsBesideTheFileALinkLeadsTo) {
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  WriteFile("real/Config.ini", "[Config]\n");
  ASSERT_EQ(symlink(Path("real/Config.ini").c_str(), Path("Config.ini").c_str()), 0);
  EXPECT_EQ(LockFileFor(Path("Config.ini")), Path("real/Config.ini.lock"));
  EXPECT_EQ(LockFileFor(Path("real/Config.ini")), Path("real/Config.ini.lock"));

  const ExclusiveFileLock nowhere(Path("missing/Config.ini.lock"));
  EXPECT_FALSE(nowhere.Held());
  EXPECT_NE(nowhere.Error().find("No such file or directory"), std::string::npos) << nowhere.Error();
}

}  // namespace
