#pragma once
// Replacing a whole file so that a failure never leaves it half written: the
// new contents go to a temporary file in the same directory, which then takes
// the file's name in one rename. Until that rename the old file is untouched.
#include <cstddef>
#include <string>

enum class FileReplaceStage {
  Done,    // the file now holds the new contents
  Create,  // the file could not be created (or an existing one may not be replaced)
  Write    // writing, flushing or renaming the new contents failed
};

struct FileReplaceResult {
  FileReplaceStage stage = FileReplaceStage::Done;
  int error = 0;  // errno of the failing call
  bool ok() const { return stage == FileReplaceStage::Done; }
};

// Writes size bytes to path, creating the file or replacing it. A symbolic
// link is followed, so the file it names is replaced rather than the link. An
// existing file keeps its permission bits (and its owner where we may keep it).
FileReplaceResult ReplaceFileContents(const std::string& path, const void* data, size_t size);
