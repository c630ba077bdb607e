#pragma once
// Records the fsync and rename calls of the test program, in order, with the
// paths they concern, so a test can see that a writer syncs a file before it
// renames it into place and syncs the directory after. Include it in one
// source file of a test program: its definitions take the place of the C
// library's for the whole program, and pass every call on unchanged.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace sync_recorder {

struct Call {
  std::string what;  // "fsync" or "rename"
  std::string path;  // the synced file or directory; the new name of a rename
};

inline std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
inline std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
inline std::vector<Call> Take() {
  std::lock_guard<std::mutex> lock(Mutex());
  std::vector<Call> calls;
  calls.swap(Calls());
  return calls;
}
inline void Record(const char* what, std::string path) {
  std::lock_guard<std::mutex> lock(Mutex());
  Calls().push_back({what, std::move(path)});
}

// Where an open descriptor leads.
inline std::string PathOf(int fd) {
  char link[64], target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// That the file at target (an absolute path without links) took its name
// the durable way: a temporary beside it synced, renamed to target, then the
// directory synced.
inline ::testing::AssertionResult SyncedIntoPlace(const std::vector<Call>& calls, const std::string& target) {
  const std::string directory = target.substr(0, target.rfind('/'));
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].what != "rename" || calls[i].path != target) continue;
    bool fileSynced = false, directorySynced = false;
    for (size_t j = 0; j < i; ++j)
      fileSynced |= calls[j].what == "fsync" && calls[j].path.rfind(directory + "/", 0) == 0;
    for (size_t j = i + 1; j < calls.size(); ++j)
      directorySynced |= calls[j].what == "fsync" && calls[j].path == directory;
    if (!fileSynced)
      return ::testing::AssertionFailure() << "no file beside " << target << " was synced before the rename";
    if (!directorySynced)
      return ::testing::AssertionFailure() << "the directory of " << target << " was not synced after the rename";
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "nothing was renamed to " << target;
}

}  // namespace sync_recorder

extern "C" int fsync(int fd) {
  sync_recorder::Record("fsync", sync_recorder::PathOf(fd));
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
  const int result = static_cast<int>(syscall(SYS_rename, from, to));
  char resolved[PATH_MAX];
  sync_recorder::Record("rename", result == 0 && realpath(to, resolved) ? resolved : to);
  return result;
}
