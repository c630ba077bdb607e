#pragma once
// Why a reader could not read its input: every reader of a file (a log, an
// INI file, a skin, an address CSV, a workbook, the device's settings) says
// so in this one shape, and its caller turns it into the message the user
// sees.
#include <string>

namespace quorvan {

struct ReadError {
  std::string path;      // the file read; empty when the text did not come from a file
  int line = 0;          // the line (from 1) the reader stopped at; 0 when the fault is not on a line
  int error = 0;         // errno of the failing system call; 0 when no call failed
  bool content = false;  // the file was read, but what it holds was refused
  std::string reason;    // "No such file or directory", "it is a directory", "a quoted field is not closed", ...

  // No error: a reader that read its input leaves the reason empty.
  bool Empty() const { return reason.empty(); }
  // The file is not there at all.
  bool Missing() const;
};

// How the path leads the text.
enum class PathShown { Plain, Quoted };

// "path: line N: reason", the path (in single quotes when asked) and the
// line left out where there is none.
std::string ReadErrorText(const ReadError& error, PathShown shown = PathShown::Plain);

}  // namespace quorvan
