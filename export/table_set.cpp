#include "export/table_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_replace.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

struct Failure {
  std::string path;
  int error = 0;
};

// An open directory, closed with the object; its lock goes with it.
class DirectoryHandle {
 public:
  explicit DirectoryHandle(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirectoryHandle() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

bool WriteFiles(const std::string& dir, const std::vector<NamedFile>& files, Failure& failure) {
  for (const NamedFile& file : files) {
    const std::string path = dir + "/" + file.name;
    const FileReplaceResult written = ReplaceFileContents(path, file.bytes.data(), file.bytes.size());
    if (!written.ok()) {
      failure = {path, written.error};
      return false;
    }
  }
  return true;
}

void MoveBack(const std::string& from, const std::string& to, std::vector<std::string>& moved);

// Gives the new directory what the old one holds besides the set: a hard
// link to each file, and each directory moved over (listed in moved, to be
// moved back when the exchange cannot be made). False when one cannot be
// carried; what was moved is then back.
bool CarryOver(const std::string& from, const std::string& to, const std::set<std::string>& setNames,
               std::vector<std::string>& moved) {
  DIR* dir = opendir(from.c_str());
  if (!dir) return false;
  std::vector<std::pair<std::string, bool>> entries;  // name, whether it is a directory
  bool listed = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || setNames.count(name)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      listed = false;
      break;
    }
    entries.emplace_back(name, S_ISDIR(st.st_mode));
  }
  closedir(dir);
  if (!listed) return false;
  for (const auto& [name, isDirectory] : entries)
    if (!isDirectory && link((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) return false;
  for (const auto& [name, isDirectory] : entries) {
    if (!isDirectory) continue;
    if (rename((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) {
      MoveBack(to, from, moved);
      return false;
    }
    moved.push_back(name);
  }
  return true;
}

void MoveBack(const std::string& from, const std::string& to, std::vector<std::string>& moved) {
  for (const std::string& name : moved) rename((from + "/" + name).c_str(), (to + "/" + name).c_str());
  moved.clear();
}

mode_t NewDirectoryMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0777 & ~mask;
}

bool WriteSet(const std::string& dir, const std::vector<NamedFile>& files, Failure& failure) {
  // A link to a directory gives the set to the directory it names.
  fs::path target = dir;
  struct stat st;
  if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(dir.c_str(), resolved)) target = resolved;
  }
  if (target.filename().empty()) target = target.parent_path();  // "tables/"
  if (stat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    failure = {dir, ENOTDIR};
    return false;
  }
  const std::string name = target.filename().string();
  const std::string parent = target.has_parent_path() ? target.parent_path().string() : ".";
  std::error_code ec;
  if (name.empty() || name == "." || name == "..") {
    // No name to put a new directory under: the files go in one by one.
    return WriteFiles(target.string(), files, failure);
  }
  fs::create_directories(parent, ec);
  if (ec) {
    failure = {parent, ec.value()};
    return false;
  }
  // Writers of the directory take turns; the lock is the parent's, which
  // stays the same directory while the target is exchanged.
  const DirectoryHandle parentHandle(parent);
  if (parentHandle.Fd() < 0 || flock(parentHandle.Fd(), LOCK_EX) != 0) {
    failure = {parent, errno};
    return false;
  }
  std::string fresh = parent + "/." + name + ".new-XXXXXX";
  if (!mkdtemp(fresh.data())) {
    failure = {dir, errno};
    return false;
  }
  auto discard = [&] { fs::remove_all(fresh, ec); };
  if (!WriteFiles(fresh, files, failure)) {
    discard();
    return false;
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  chmod(fresh.c_str(), exists ? (st.st_mode & 07777) : NewDirectoryMode());
  if (exists && geteuid() == 0 && chown(fresh.c_str(), st.st_uid, st.st_gid) != 0) {
    // Kept as root's: the set is still the user's to read.
  }
  if (!exists) {
    if (rename(fresh.c_str(), target.c_str()) == 0) {
      fsync(parentHandle.Fd());
      return true;
    }
    failure = {dir, errno};
    discard();
    return false;
  }
  std::set<std::string> setNames;
  for (const NamedFile& file : files) setNames.insert(file.name);
  std::vector<std::string> moved;
  if (CarryOver(target, fresh, setNames, moved)) {
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      fsync(parentHandle.Fd());
      discard();  // the old set, now under the fresh name
      return true;
    }
    MoveBack(fresh, target, moved);
  }
  // A file system that cannot exchange directories: the files are replaced
  // one by one, each whole, while the lock keeps other writers out.
  discard();
  return WriteFiles(target.string(), files, failure);
}

}  // namespace

bool WriteTableSet(const std::string& dir, const std::vector<NamedFile>& files, std::string* error,
                   const CSkinManager& words) {
  Failure failure;
  if (WriteSet(dir, files, failure)) return true;
  if (error) *error = words.Message(MSG_ExportNotWritten, {failure.path, std::strerror(failure.error)});
  return false;
}

}  // namespace quorvan
