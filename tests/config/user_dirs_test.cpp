/*
 * Checks where the per-user config, data and cache folders lie and how MakeUserDir creates them.
 * The path test changes HOME and the XDG variables through ScopedVariable, whose destructor
 * restores them, so nested scopes can try several settings in one process. The folder test works
 * in a scratch directory.
 */
#include "config/user_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  // The old value is copied into a string before the change, because setenv may invalidate the
  // pointer that getenv returned. A null value removes the variable, which differs from setting it
  // to "".
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDirs, FollowTheVariablesWhenAbsoluteElseTheHome) {
  const ScopedVariable home("HOME", "/home/ann");
  {
    const ScopedVariable config("XDG_CONFIG_HOME", "/tmp/cfg");
    const ScopedVariable data("XDG_DATA_HOME", "relative/data");  // ignored: not absolute
    const ScopedVariable cache("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(quorvan::UserConfigDir(), "/tmp/cfg/quorvan");
    EXPECT_EQ(quorvan::UserDataDir(), "/home/ann/.local/share/quorvan");
    EXPECT_EQ(quorvan::UserCacheDir(), "/home/ann/.cache/quorvan");
  }
  // An empty value is not an absolute path, so the folder under HOME is used.
  const ScopedVariable config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(quorvan::UserConfigDir(), "/home/ann/.config/quorvan");
}

TEST(UserDirs, MakesMissingFoldersPrivate) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsCreated());
  const std::string path = scratch.File("a/b/quorvan");
  std::string error;
  ASSERT_TRUE(quorvan::MakeUserDir(path, error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(quorvan::MakeUserDir(path, error)) << "an existing folder is fine";
  const std::string file = scratch.File("plain");
  // The temporary stream closes at the end of the statement, so a regular file now stands where
  // the next call needs a folder.
  std::ofstream(file) << "x";
  EXPECT_FALSE(quorvan::MakeUserDir(file + "/below", error));
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
  EXPECT_FALSE(quorvan::MakeUserDir("", error));
}

}  // namespace
