#pragma once
// An exclusive lock for a read-modify-write of a shared file: programs that
// read a file, change it and write it back (two report commands raising the
// same counter) take the lock around the whole change, so that none loses
// another's. The lock is flock on a lock file of its own, which goes with
// the process however it ends.
#include <string>

namespace quorvan {

// The lock file of a file: "NAME.lock" beside it (beside the file a link
// points to, so that every way to the file shares one lock).
std::string LockFileFor(const std::string& path);

// Waits for the lock and holds it while the object lives. Within one thread
// a lock already held is shared with the holder, so a locked step may call
// steps that lock for themselves; other threads and processes wait.
class ExclusiveFileLock {
 public:
  explicit ExclusiveFileLock(std::string lockPath);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  bool Held() const { return held_; }
  // Why the lock could not be taken (the lock file cannot be created).
  const std::string& Error() const { return error_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool held_ = false;
  std::string error_;
};

}  // namespace quorvan
