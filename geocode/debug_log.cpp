/*
 * Turns a printf-like format and typed arguments into one line and appends it to a log file. Both
 * logging calls go through AppendLine, which opens, writes and closes the file each time, so no
 * descriptor or other state is kept between calls. Whether a missing file is created depends only
 * on the flags passed down.
 */
#include "geocode/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "geocode/coordinate_text.h"
#include "geocode/sjis_text.h"

namespace quorvan {

namespace gis {
namespace {

constexpr size_t kLineBuffer = 1024;
constexpr size_t kLongestFormat = 512;

// The argument's kind picks the text, not the conversion letter; millionths affects integers only.
std::string ArgText(const LogArg& arg, bool millionths) {
  switch (arg.kind) {
    case LogArg::Kind::Integer:
      return millionths ? FormatMillionths(arg.integer) : std::to_string(arg.integer);
    case LogArg::Kind::Text:
      return arg.text ? arg.text : "<null>";
    case LogArg::Kind::WideText:
      return arg.wideText ? Utf16ToUtf8(arg.wideText) : "<null>";
  }
  return {};
}

// Opens the file for appending without following a link and without
// blocking on a FIFO; only a regular file is accepted.
int OpenForAppend(const char* path, int extraFlags) {
  int fd = open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags, 0644);
  if (fd < 0) return -1;
  // Checked on the open descriptor, since a FIFO that has a reader still opens.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

void WriteAll(int fd, const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

void AppendLine(const char* path, int extraFlags, const char* format, std::initializer_list<LogArg> args) {
  // Opened before formatting, so a line with no file to go to costs no formatting.
  int fd = OpenForAppend(path, extraFlags);
  if (fd < 0) return;
  WriteAll(fd, FormatLogLine(format, args));
  close(fd);
}

}  // namespace

// Conversions take arguments in order; one with none left adds nothing, and surplus arguments are
// ignored.
std::string FormatLogLine(const char* format, std::initializer_list<LogArg> args) {
  if (std::strlen(format) > kLongestFormat) return format;
  std::string line;
  const LogArg* next = args.begin();
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      line += *p;
      continue;
    }
    const char* conversion = p + 1;
    bool millionths = false;
    size_t length = 0;
    if (!std::strncmp(conversion, "%", 1)) {
      line += '%';
      p = conversion;
      continue;
    }
    if (!std::strncmp(conversion, ".6d", 3)) {
      millionths = true;
      length = 3;
    } else if (!std::strncmp(conversion, "lld", 3) || !std::strncmp(conversion, "ws", 2)) {
      length = conversion[0] == 'l' ? 3 : 2;
    } else if (*conversion == 'd' || *conversion == 's') {
      length = 1;
    } else {
      // An unknown conversion keeps its '%', and the characters after it are copied as ordinary
      // text.
      line += '%';
      continue;
    }
    if (next != args.end()) line += ArgText(*next++, millionths);
    // Stops on the conversion's last character, as the loop's ++p steps past it: for "%lld",
    // length 3 leaves p on the 'd'.
    p = conversion + length - 1;
  }
  if (line.size() > kLineBuffer - 1) line.resize(kLineBuffer - 1);
  return line;
}

std::string DebugLogPath() {
  const char* overridePath = std::getenv("QUORVAN_TESSALY_DEBUG_LOG");
  // A variable set to nothing counts as unset.
  return overridePath && *overridePath ? overridePath : "/DEBUG.TXT";
}

bool DebugLogEnabled() {
  // Without O_CREAT, so asking never turns logging on.
  int fd = OpenForAppend(DebugLogPath().c_str(), 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void DebugLog(const char* format, std::initializer_list<LogArg> args) {
  AppendLine(DebugLogPath().c_str(), 0, format, args);
}

// The cast selects one LogArg constructor; a bare uint64_t would be ambiguous.
void AllocLog(uint64_t bytes) { AppendLine("DEBUG.TXT", O_CREAT, "AllocMem(%d) Error\r\n", {int64_t(bytes)}); }

}  // namespace gis

}  // namespace quorvan
