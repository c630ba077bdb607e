/*
 * Tells a missing file by its errno, and joins whichever parts are set into one message.
 */
#include "base/read_error.h"

#include <cerrno>

namespace quorvan {

// ENOTDIR counts too: a parent in the path is not a directory.
bool ReadError::Missing() const { return error == ENOENT || error == ENOTDIR; }

std::string ReadErrorText(const ReadError& error, PathShown shown) {
  std::string text;
  if (!error.path.empty()) text = (shown == PathShown::Quoted ? "'" + error.path + "'" : error.path) + ": ";
  if (error.line > 0) text += "line " + std::to_string(error.line) + ": ";
  return text + error.reason;
}

}  // namespace quorvan
