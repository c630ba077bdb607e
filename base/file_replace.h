#pragma once
// Replacing a whole file so that neither a failure nor a crash leaves it half
// written: the new contents go to a fresh temporary file made beside the
// target (created exclusively, so nothing planted there is ever followed),
// are synced to the disk, and take the target's name in one rename; the
// directory is synced after it, so the new name survives a power cut too.
// Until the rename the old file is untouched.
//
// Temporary files are named ".NAME.tmp-PID-TAG" (PID the writing process,
// TAG eight random hexadecimal digits). A run that was killed leaves its
// temporary behind; the next replace of the same file removes it once the
// process that made it is gone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvan {

enum class FileReplaceStage {
  Done,    // the file now holds the new contents
  Create,  // the file could not be created (or an existing one may not be replaced)
  Write    // writing, syncing or renaming the new contents failed
};

struct FileReplaceResult {
  FileReplaceStage stage = FileReplaceStage::Done;
  int error = 0;  // errno of the failing call
  bool ok() const { return stage == FileReplaceStage::Done; }
};

// What a symbolic link at the target's path stands for.
enum class LinkAtTarget {
  Replace,  // the link is replaced by the new file; whatever it points to is never touched
  Follow    // the file it points to is replaced: a settings file kept elsewhere and linked in on purpose
};

// How old a temporary of a process that is gone must be before a later run
// removes it: a writer on another machine sharing the directory, or in
// another process namespace, may run under a number this system does not see.
inline constexpr int kStaleTemporaryMinutes = 10;

// Writes size bytes to path, creating the file or replacing it. An existing
// file keeps its permission bits (and its owner where we may keep it); a file
// that is read-only for us, a directory or a special file is not replaced.
FileReplaceResult ReplaceFileContents(const std::string& path, const void* data, size_t size,
                                      quorvan::LinkAtTarget link = quorvan::LinkAtTarget::Replace);

// The same for contents too large to hold in memory (a video copied into
// the archive): write puts them into the temporary file through its
// descriptor and returns 0, or an errno value to give up, which leaves the
// target as it was.
FileReplaceResult ReplaceFileFromWriter(const std::string& path, const std::function<int(int fd)>& write,
                                        quorvan::LinkAtTarget link = quorvan::LinkAtTarget::Replace);

// Whether a file name is that of a replace's temporary file
// (".NAME.tmp-PID-TAG"), which a writer that holds its folder's lock may
// remove as left by a run that was killed.
bool IsReplaceTemporaryName(const std::string& name);

// Writes all size bytes to fd, going on after interruptions and short
// writes; false (errno tells why) when a write fails.
bool WriteAllBytes(int fd, const void* data, size_t size);

// A replacement written piece by piece, for contents too long to hold whole
// (an export streamed as it is made): the temporary is made at once, Write
// appends to it, Commit makes it the file. A replacement that is not committed (a failed write, an error,
// an exception that unwinds past it) removes its temporary and leaves the
// old file as it was.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path, LinkAtTarget link = LinkAtTarget::Replace);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Done while the replacement can go on; else where it failed.
  const FileReplaceResult& Status() const { return status_; }
  bool Write(const void* data, size_t size);
  // Hands the temporary's descriptor to write, which puts the contents in
  // and returns 0, or an errno value to give up.
  bool WriteWith(const std::function<int(int fd)>& write);
  FileReplaceResult Commit();

 private:
  void Abandon(FileReplaceStage stage, int error);
  std::string target_, tempPath_;
  int fd_ = -1;
  bool existingFile_ = false;
  uint64_t written_ = 0, flushed_ = 0;  // bytes written, and handed to the disk early
  uint64_t reserved_ = 0;               // room taken on the disk, from the start
  bool reserveRefused_ = false;         // the file system takes no room ahead
  FileReplaceResult status_;
};

}  // namespace quorvan
