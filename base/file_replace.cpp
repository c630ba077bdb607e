#include "base/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

FileReplaceResult Failed(FileReplaceStage stage, int error) { return {stage, error}; }

// The file a path finally names: a link is replaced through its target, so a
// settings file kept elsewhere and linked in stays where it is.
std::string ResolvedTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Opens a new, not yet existing file beside target; the umask applies to it
// as to any file we create.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileReplaceResult ReplaceFileContents(const std::string& path, const void* data, size_t size) {
  if (path.empty()) return Failed(FileReplaceStage::Create, ENOENT);
  const std::string target = ResolvedTarget(path);

  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return Failed(FileReplaceStage::Create, EISDIR);
    if (!S_ISREG(existing.st_mode)) return Failed(FileReplaceStage::Create, EINVAL);
    // A file the user has made read-only is not silently replaced.
    if (access(target.c_str(), W_OK) != 0) return Failed(FileReplaceStage::Create, errno);
  } else if (errno != ENOENT) {
    return Failed(FileReplaceStage::Create, errno);
  }

  std::string tempPath;
  int fd = CreateTemporaryBeside(target, tempPath);
  if (fd < 0) return Failed(FileReplaceStage::Create, errno);

  auto abandon = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(tempPath.c_str());
    return Failed(FileReplaceStage::Write, error);
  };

  if (exists) {
    // Best effort: a file we may not chown keeps our ownership, which is no loss.
    (void)fchmod(fd, existing.st_mode & 07777);
    (void)!fchown(fd, existing.st_uid, existing.st_gid);
  }
  if (!WriteAll(fd, static_cast<const unsigned char*>(data), size)) return abandon(errno);
  if (fsync(fd) != 0) return abandon(errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (rename(tempPath.c_str(), target.c_str()) != 0) return abandon(errno);
  return {};
}
