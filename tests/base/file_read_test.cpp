// Names that lead to something other than a file are refused at once and
// with a reason; regular files are read whole, up to their kind's limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/file_read.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

namespace {

using quorvan::ReadError;
using quorvan::ReadRegularFile;

class FileReadTest : public ScratchDirTest {};

TEST_F(FileReadTest, OnlyRegularFilesAreRead) {
  StuckReaderGuard fifo(Path("log.gog"));
  ASSERT_TRUE(fifo.Made());
  struct Case {
    std::string path;
    const char* why;
    bool missing;
  };
  const Case cases[] = {
      {fifo.Path(), "it is not a regular file", false},
      {"/dev/zero", "it is not a regular file", false},
      {dir_, "it is a directory", false},
      {Path("none.ini"), "No such file or directory", true},
      {Path("none/Config.ini"), "No such file or directory", true},
  };
  for (const Case& c : cases) {
    std::string bytes = "old";
    ReadError problem;
    EXPECT_FALSE(ReadRegularFile(c.path, 1 << 20, bytes, problem)) << c.path;
    EXPECT_EQ(problem.reason, c.why) << c.path;
    EXPECT_EQ(problem.Missing(), c.missing) << c.path;
    EXPECT_EQ(problem.path, c.path);
    EXPECT_TRUE(bytes.empty()) << c.path;
  }
  EXPECT_FALSE(fifo.Rescued()) << "the FIFO was opened and waited on";
}

TEST_F(FileReadTest, AFileIsReadWholeUpToTheLimit) {
  WriteFile("Config.ini", "[Config]\n");
  WriteFile("empty.ini", "");
  std::string bytes;
  ReadError problem;
  ASSERT_TRUE(ReadRegularFile(Path("Config.ini"), 9, bytes, problem)) << problem.reason;
  EXPECT_EQ(bytes, "[Config]\n");
  ASSERT_TRUE(ReadRegularFile(Path("empty.ini"), 9, bytes, problem)) << problem.reason;
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(ReadRegularFile(Path("Config.ini"), 8, bytes, problem));
  EXPECT_EQ(problem.reason, "it is larger than 8 bytes");

  // A sparse file costs no disk, only the time to read it when it is not refused.
  ASSERT_EQ(truncate(Path("Config.ini").c_str(), off_t(64) << 20), 0);
  EXPECT_FALSE(ReadRegularFile(Path("Config.ini"), size_t(4) << 20, bytes, problem));
  EXPECT_EQ(problem.reason, "it is larger than 4 MiB");
}

}  // namespace
