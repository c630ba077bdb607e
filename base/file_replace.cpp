#include "base/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>

namespace quorvan {

namespace {

using quorvan::LinkAtTarget;

FileReplaceResult Failed(FileReplaceStage stage, int error) { return {stage, error}; }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names when links are followed: a settings file
// kept elsewhere and linked in stays where it is.
std::string ResolvedTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTagDigits = 8;

std::string TemporaryPrefix(const std::string& target) {
  return "." + BaseNameOf(target) + std::string(kTemporaryMark);
}

// Opens a new, not yet existing file beside target. O_EXCL refuses any name
// that exists, a planted link included; the umask applies as to any new file.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string stem = DirectoryOf(target) + "/" + TemporaryPrefix(target) + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[kTagDigits + 1];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    tempPath = stem + tag;
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The process number of a name TemporaryPrefix(target) + "PID-TAG", or 0
// when the rest of the name is not of that form.
pid_t TemporaryOwner(std::string_view rest) {
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() != dash + 1 + kTagDigits) return 0;
  long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// Removes what killed runs left of their replaces of target: only our own
// temporaries of this very file, only plain files of ours, and only when the
// process that made them is gone and they have not changed for a while.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  const time_t oldest = time(nullptr) - quorvan::kStaleTemporaryMinutes * 60;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    const pid_t owner = TemporaryOwner(name.substr(prefix.size()));
    if (owner == 0 || owner == getpid()) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_mtime > oldest) continue;
    if (ProcessIsGone(owner)) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// The rename is only as durable as the directory entry it changed.
bool SyncDirectoryOf(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a directory at all; nothing more can be done there.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

}  // namespace

FileReplaceResult ReplaceFileContents(const std::string& path, const void* data, size_t size, LinkAtTarget link) {
  quorvan::FileReplacement replacement(path, link);
  replacement.Write(data, size);
  return replacement.Commit();
}

FileReplaceResult ReplaceFileFromWriter(const std::string& path, const std::function<int(int fd)>& write,
                                        LinkAtTarget link) {
  quorvan::FileReplacement replacement(path, link);
  replacement.WriteWith(write);
  return replacement.Commit();
}

bool WriteAllBytes(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // nothing taken, and no reason given
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

FileReplacement::FileReplacement(const std::string& path, LinkAtTarget link) {
  if (path.empty()) {
    status_ = Failed(FileReplaceStage::Create, ENOENT);
    return;
  }
  target_ = link == LinkAtTarget::Follow ? ResolvedTarget(path) : path;

  struct stat existing;
  const bool exists = lstat(target_.c_str(), &existing) == 0;
  existingFile_ = exists && S_ISREG(existing.st_mode);
  if (exists && !existingFile_) {
    if (S_ISDIR(existing.st_mode)) {
      status_ = Failed(FileReplaceStage::Create, EISDIR);
      return;
    }
    // A link here is replaced; a pipe or a device is not ours to replace.
    if (!S_ISLNK(existing.st_mode)) {
      status_ = Failed(FileReplaceStage::Create, EINVAL);
      return;
    }
  } else if (existingFile_) {
    // A file the user has made read-only is not silently replaced.
    if (access(target_.c_str(), W_OK) != 0) {
      status_ = Failed(FileReplaceStage::Create, errno);
      return;
    }
  } else if (errno != ENOENT) {
    status_ = Failed(FileReplaceStage::Create, errno);
    return;
  }

  fd_ = CreateTemporaryBeside(target_, tempPath_);
  if (fd_ < 0) {
    status_ = Failed(FileReplaceStage::Create, errno);
    tempPath_.clear();
    return;
  }
  if (existingFile_) {
    // Best effort: a file we may not chown keeps our ownership, which is no loss.
    (void)fchmod(fd_, existing.st_mode & 07777);
    (void)!fchown(fd_, existing.st_uid, existing.st_gid);
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0 || !tempPath_.empty()) Abandon(FileReplaceStage::Write, 0);
}

void FileReplacement::Abandon(FileReplaceStage stage, int error) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
  if (status_.ok()) status_ = Failed(stage, error);
}

bool FileReplacement::Write(const void* data, size_t size) {
  // A long file has its room on the disk taken ahead, some megabytes at a
  // time: writing into room already taken costs the file system less than
  // finding room for each page. Only a hint: where it cannot be taken the
  // writes find room as ever, or fail with their own reason. Commit gives
  // back what was not used.
  constexpr uint64_t kReserveAfterBytes = 8 << 20, kReserveBytes = 32 << 20;
  if (written_ >= kReserveAfterBytes && written_ + size > reserved_ && !reserveRefused_ && status_.ok()) {
    const uint64_t end = written_ + size + kReserveBytes;
    if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written_), static_cast<off_t>(end - written_)) == 0)
      reserved_ = end;
    else
      reserveRefused_ = true;
  }
  if (!WriteWith([data, size](int fd) { return WriteAllBytes(fd, data, size) ? 0 : errno; })) return false;
  // A long file's pages go to the disk while the rest is being made, so that
  // the sync at the end waits for its last part only.
  constexpr uint64_t kEarlyFlushBytes = 8 << 20;
  written_ += size;
  if (written_ - flushed_ >= kEarlyFlushBytes) {
    (void)sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                          SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
  return true;
}

bool FileReplacement::WriteWith(const std::function<int(int fd)>& write) {
  if (!status_.ok()) return false;
  if (const int error = write(fd_)) {
    Abandon(FileReplaceStage::Write, error);
    return false;
  }
  return true;
}

FileReplaceResult FileReplacement::Commit() {
  if (!status_.ok()) return status_;
  // The room taken past the end goes back: truncating to the size the file
  // has frees only the blocks beyond it.
  if (reserved_ > 0) {
    struct stat st;
    if (fstat(fd_, &st) != 0 || ftruncate(fd_, st.st_size) != 0) {
      Abandon(FileReplaceStage::Write, errno);
      return status_;
    }
  }
  if (fsync(fd_) != 0) {
    Abandon(FileReplaceStage::Write, errno);
    return status_;
  }
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0 || rename(tempPath_.c_str(), target_.c_str()) != 0) {
    Abandon(FileReplaceStage::Write, errno);
    return status_;
  }
  tempPath_.clear();
  if (!SyncDirectoryOf(target_)) {
    status_ = Failed(FileReplaceStage::Write, errno);
    return status_;
  }
  RemoveStaleTemporaries(target_);
  return status_;
}

bool IsReplaceTemporaryName(const std::string& name) {
  const size_t mark = name.rfind(kTemporaryMark);
  return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 1 &&
         TemporaryOwner(std::string_view(name).substr(mark + kTemporaryMark.size())) != 0;
}

}  // namespace quorvan
