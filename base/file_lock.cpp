#include "base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

namespace quorvan {

namespace {

// The locks this thread holds, by lock file, and how often each was taken.
std::map<std::string, int>& HeldByThisThread() {
  thread_local std::map<std::string, int> held;
  return held;
}

}  // namespace

std::string LockFileFor(const std::string& path) {
  std::string file = path;
  struct stat st;
  char resolved[PATH_MAX];
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved)) file = resolved;
  return file + ".lock";
}

ExclusiveFileLock::ExclusiveFileLock(std::string lockPath) : path_(std::move(lockPath)) {
  int& count = HeldByThisThread()[path_];
  if (count > 0) {
    ++count;
    held_ = true;
    return;
  }
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  int result = fd_ < 0 ? -1 : 0;
  if (fd_ >= 0)
    while ((result = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
  if (result != 0) {
    error_ = "cannot lock " + path_ + ": " + std::strerror(errno);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    HeldByThisThread().erase(path_);
    return;
  }
  count = 1;
  held_ = true;
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (!held_) return;
  auto& held = HeldByThisThread();
  if (--held[path_] > 0) return;
  held.erase(path_);
  // Closing the descriptor releases the lock; the file stays, since a
  // removed lock file could be locked by two at once.
  if (fd_ >= 0) close(fd_);
}

}  // namespace quorvan
