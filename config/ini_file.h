#pragma once
// A small INI layer with the profile-file semantics the system relies on:
// section and key names match without regard to case; a write replaces the
// value in its own line and keeps every other line (comments included), adds
// the key or the section when missing, and creates the file.
//
// Lines: "[Section]" headers, "key = value" entries, ";" comment lines and
// blank lines. A UTF-8 byte-order mark is accepted and kept; each line keeps
// its own line end (CR LF or LF), and added lines take the file's first one
// (LF for a new file). When a section or key occurs twice, the first counts.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/read_error.h"

namespace quorvan {

// Reads section/key of the file; returns fallback when the file, the section
// or the key is missing. The value is cut to maxChars characters (UTF-8 code
// points). Leading and trailing blanks of the value are dropped.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& fallback, size_t maxChars);

// Writes section/key = value; returns false when the file cannot be written.
// A value holding a line break or NUL, or a name that could not be read back
// as the same name, is refused (false) and the file stays as it was.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// One INI file in memory, for callers that read or write many keys at once.
class IniDocument {
 public:
  // No settings or skin file comes near this; a larger one (or a device that
  // never ends) is not read into memory.
  static constexpr size_t kMaxFileBytes = size_t(4) << 20;

  // A missing file loads as an empty document (true); false when the file
  // exists but cannot be read (a directory, a FIFO or device, a file larger
  // than kMaxFileBytes) or holds no INI text (UTF-16, binary data: a write
  // would only add to the damage), and Error() then says why.
  bool Load(const std::string& path);
  const quorvan::ReadError& Error() const { return error_; }
  // Whether the last Load found a file there, readable or not.
  bool Found() const { return found_; }
  // No section header and no entry: nothing but blank and comment lines.
  bool IsEmpty() const;
  bool HasSection(const std::string& section) const { return FindSection(section) != nullptr; }
  bool Has(const std::string& section, const std::string& key) const;
  // The document of a file's bytes, as Load reads them.
  void SetText(std::string_view bytes);

  // As ReadProfileString, on the loaded lines.
  std::string Get(const std::string& section, const std::string& key, const std::string& fallback,
                  size_t maxChars) const;
  // As WriteProfileString, in memory only.
  bool Set(const std::string& section, const std::string& key, const std::string& value);

  // The whole file as it would be written.
  std::string Text() const;
  // Writes Text() to path through a temporary file, so a failure keeps the
  // old file. A path that is a symbolic link updates the file it points to.
  bool Save(const std::string& path) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" (a last line without line end)
  };
  // Where a section's header and its keys are, by their names in lower
  // case: the first section of a name and the first of each key in it.
  struct SectionIndex {
    int header = 0;
    std::unordered_map<std::string, int> keys;  // entry lines
  };
  // A skin is read a few hundred keys at a time; a scan of every line for
  // each of them would cost more than the rest of a command's start. The
  // index is made again whenever lines come or go.
  void Reindex();
  const SectionIndex* FindSection(const std::string& section) const;       // nullptr when missing
  int FindKey(const SectionIndex& section, const std::string& key) const;  // entry line, or -1
  int SectionEnd(int sectionLine) const;                                   // first line after the section
  const std::string& NewLineEnd() const;

  std::vector<Line> lines_;
  std::unordered_map<std::string, SectionIndex> sections_;
  bool byteOrderMark_ = false;
  bool found_ = false;
  quorvan::ReadError error_;
};

// Why a file's bytes are no INI text, or "": UTF-16 or UTF-32 text, or
// binary data (a zero byte, or a control character other than tab, line
// breaks and form feed).
std::string NoIniTextReason(std::string_view bytes);

// Cuts a UTF-8 text after maxChars code points, never inside a sequence.
std::string CutToCharacters(const std::string& text, size_t maxChars);

}  // namespace quorvan
