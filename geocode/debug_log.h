#pragma once
// The library's diagnostic lines. The debug log is written only when its file
// already exists, so a user turns logging on by creating the file; the
// allocation log in the current directory is created when needed.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace quorvan {

namespace gis {

// One argument of a log line. The format conventions: "%d" and "%lld" signed
// decimal, "%s" text ("<null>" for a null pointer), "%ws" UTF-16 text written
// as UTF-8, "%.6d" millionths as FormatMillionths writes them.
struct LogArg {
  enum class Kind { Integer, Text, WideText };
  Kind kind;
  int64_t integer = 0;
  const char* text = nullptr;
  const char16_t* wideText = nullptr;

  LogArg(int64_t v) : kind(Kind::Integer), integer(v) {}
  LogArg(int v) : kind(Kind::Integer), integer(v) {}
  LogArg(unsigned v) : kind(Kind::Integer), integer(v) {}
  LogArg(const char* v) : kind(Kind::Text), text(v) {}
  LogArg(const char16_t* v) : kind(Kind::WideText), wideText(v) {}
};

// The line as it is written: at most 1023 bytes, and a format longer than
// 512 bytes is taken as it stands.
std::string FormatLogLine(const char* format, std::initializer_list<LogArg> args);

// Where the debug log lives: QUORVAN_TESSALY_DEBUG_LOG when set, else
// "/DEBUG.TXT".
std::string DebugLogPath();

// True when the debug log can be opened now; lets a caller skip building
// arguments for lines nobody will read.
bool DebugLogEnabled();

// Appends the line to the debug log when that file exists. A symbolic link
// is not followed and nothing but a regular file is written; failures are
// silent.
void DebugLog(const char* format, std::initializer_list<LogArg> args = {});

// Appends "AllocMem(%d) Error\r\n" to "DEBUG.TXT" in the current directory,
// creating the file.
void AllocLog(uint64_t bytes);

}  // namespace gis

}  // namespace quorvan
