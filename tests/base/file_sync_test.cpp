// A replaced file reaches the disk before it takes the target's name, and the
// new name reaches the disk after: a power cut leaves the old file or the new
// one, never an empty or half one.
#include <gtest/gtest.h>

#include "base/file_replace.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sync_recorder.h"

using namespace quorvan;

namespace {

TEST(FileSync, TheFileIsSyncedBeforeItsRenameAndTheDirectoryAfter) {
  ScratchDirectory dir;
  const std::string target = dir.File("Config.ini");
  sync_recorder::Take();
  ASSERT_TRUE(ReplaceFileContents(target, "[Config]\n", 9).ok());
  const std::vector<sync_recorder::Call> calls = sync_recorder::Take();
  EXPECT_TRUE(sync_recorder::SyncedIntoPlace(calls, target));
  // The temporary is synced, nothing else but the directory.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].path.rfind(dir.File(".Config.ini.tmp-"), 0), 0u) << calls[0].path;
}

}  // namespace
