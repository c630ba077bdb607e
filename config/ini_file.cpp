#include "config/ini_file.h"

#include <algorithm>
#include <string_view>

#include "base/file_read.h"
#include "base/file_replace.h"

namespace quorvan {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match without regard to case: they are kept and looked up in lower case.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = AsciiLower(c);
  return key;
}

bool HoldsAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed
  size_t valueStart = 0;   // where the value begins in the line (after "=" and blanks)
};

ParsedLine ParseLine(std::string_view text) {
  ParsedLine p;
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size()) {
    p.kind = LineKind::Blank;
  } else if (text[i] == ';') {
    p.kind = LineKind::Comment;
  } else if (text[i] == '[') {
    p.kind = LineKind::Section;
    size_t close = text.find(']', i + 1);
    p.name = Trim(text.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
  } else if (size_t eq = text.find('=', i); eq != std::string_view::npos) {
    p.kind = LineKind::Entry;
    p.name = Trim(text.substr(i, eq - i));
    p.valueStart = eq + 1;
    while (p.valueStart < text.size() && IsBlank(text[p.valueStart])) ++p.valueStart;
    p.value = Trim(text.substr(p.valueStart));
  }
  return p;
}

}  // namespace

std::string CutToCharacters(const std::string& text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsCharacter && chars++ == maxChars) return text.substr(0, i);
  }
  return text;
}

std::string NoIniTextReason(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    const bool wide = bytes.size() >= 4 && bytes.substr(2, 2) == std::string_view("\0\0", 2);
    return wide ? "it is UTF-32 text, not UTF-8" : "it is UTF-16 text, not UTF-8";
  }
  // UTF-16 without a byte-order mark: the ASCII letters of an INI file come
  // with a zero byte each, all on the same side.
  size_t zeros[2] = {0, 0};
  const size_t head = std::min<size_t>(bytes.size(), 512);
  for (size_t i = 0; i < head; ++i) zeros[i % 2] += bytes[i] == '\0';
  if ((zeros[0] == 0) != (zeros[1] == 0) && std::max(zeros[0], zeros[1]) * 4 >= head / 2 && head >= 8)
    return "it is UTF-16 text, not UTF-8";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v') || u == 0x7F)
      return "it is not a text file";
  }
  return {};
}

bool IniDocument::Load(const std::string& path) {
  SetText({});
  found_ = false;
  std::string bytes;
  quorvan::ReadError problem;
  if (!quorvan::ReadRegularFile(path, kMaxFileBytes, bytes, problem)) {
    if (problem.Missing()) return true;  // not there yet: an empty file
    found_ = true;
    error_ = problem;
    return false;
  }
  found_ = true;
  if (std::string why = NoIniTextReason(bytes); !why.empty()) {
    error_ = {path, 0, 0, true, why};
    return false;
  }
  SetText(bytes);
  return true;
}

bool IniDocument::IsEmpty() const {
  for (const Line& line : lines_) {
    const LineKind kind = ParseLine(line.text).kind;
    if (kind != LineKind::Blank && kind != LineKind::Comment) return false;
  }
  return true;
}

bool IniDocument::Has(const std::string& section, const std::string& key) const {
  const SectionIndex* found = FindSection(section);
  return found && FindKey(*found, key) >= 0;
}

void IniDocument::SetText(std::string_view rest) {
  lines_.clear();
  byteOrderMark_ = false;
  error_ = {};
  if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    byteOrderMark_ = true;
    rest.remove_prefix(kByteOrderMark.size());
  }
  while (!rest.empty()) {
    size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
      lines_.push_back({std::string(rest), ""});
      break;
    }
    bool crlf = lf > 0 && rest[lf - 1] == '\r';
    lines_.push_back({std::string(rest.substr(0, crlf ? lf - 1 : lf)), crlf ? "\r\n" : "\n"});
    rest.remove_prefix(lf + 1);
  }
  Reindex();
}

void IniDocument::Reindex() {
  sections_.clear();
  SectionIndex* current = nullptr;  // null before the first header and in a repeated section
  for (size_t i = 0; i < lines_.size(); ++i) {
    ParsedLine p = ParseLine(lines_[i].text);
    if (p.kind == LineKind::Section) {
      auto [at, added] = sections_.try_emplace(NameKey(p.name));
      current = added ? &at->second : nullptr;
      if (current) current->header = static_cast<int>(i);
    } else if (p.kind == LineKind::Entry && current) {
      current->keys.try_emplace(NameKey(p.name), static_cast<int>(i));
    }
  }
}

const IniDocument::SectionIndex* IniDocument::FindSection(const std::string& section) const {
  const auto found = sections_.find(NameKey(Trim(section)));
  return found == sections_.end() ? nullptr : &found->second;
}

int IniDocument::SectionEnd(int sectionLine) const {
  size_t i = static_cast<size_t>(sectionLine) + 1;
  while (i < lines_.size() && ParseLine(lines_[i].text).kind != LineKind::Section) ++i;
  return static_cast<int>(i);
}

int IniDocument::FindKey(const SectionIndex& section, const std::string& key) const {
  std::string_view wanted = Trim(key);
  if (wanted.empty()) return -1;
  const auto found = section.keys.find(NameKey(wanted));
  return found == section.keys.end() ? -1 : found->second;
}

const std::string& IniDocument::NewLineEnd() const {
  static const std::string kLf = "\n";
  for (const Line& line : lines_)
    if (!line.end.empty()) return line.end;
  return kLf;
}

std::string IniDocument::Get(const std::string& section, const std::string& key, const std::string& fallback,
                             size_t maxChars) const {
  const SectionIndex* found = FindSection(section);
  if (!found) return fallback;
  int keyLine = FindKey(*found, key);
  if (keyLine < 0) return fallback;
  return CutToCharacters(std::string(ParseLine(lines_[static_cast<size_t>(keyLine)].text).value), maxChars);
}

bool IniDocument::Set(const std::string& section, const std::string& key, const std::string& value) {
  // Anything that would break the line apart, or read back as another name,
  // could change other keys or sections of the file: refuse it.
  const std::string_view lineBreaks("\r\n\0", 3);
  std::string_view sectionName = Trim(section);
  std::string_view keyName = Trim(key);
  if (sectionName.empty() || HoldsAny(sectionName, lineBreaks) || HoldsAny(sectionName, "]")) return false;
  if (keyName.empty() || HoldsAny(keyName, lineBreaks) || HoldsAny(keyName, "=") || keyName.front() == ';' ||
      keyName.front() == '[')
    return false;
  if (HoldsAny(value, lineBreaks)) return false;

  const std::string entry = std::string(keyName) + "=" + value;
  auto insertAt = [&](size_t at, std::string text) {
    // A last line without a line end gets one. A carriage return that ends
    // such a line is its text, and stays so only before a whole CR LF.
    if (at > 0 && lines_[at - 1].end.empty())
      lines_[at - 1].end = !lines_[at - 1].text.empty() && lines_[at - 1].text.back() == '\r' ? "\r\n" : NewLineEnd();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), NewLineEnd()});
  };

  const SectionIndex* found = FindSection(section);
  if (!found) {
    if (!lines_.empty() && ParseLine(lines_.back().text).kind != LineKind::Blank) insertAt(lines_.size(), "");
    insertAt(lines_.size(), "[" + std::string(sectionName) + "]");
    insertAt(lines_.size(), entry);
    Reindex();
    return true;
  }
  // A new value leaves the line where it is and its name as it was.
  if (int keyLine = FindKey(*found, key); keyLine >= 0) {
    Line& line = lines_[static_cast<size_t>(keyLine)];
    line.text = line.text.substr(0, ParseLine(line.text).valueStart) + value;
    return true;
  }
  // After the section's last entry, so blank lines and the comments that
  // introduce the next section stay in front of it.
  int after = found->header;
  int end = SectionEnd(found->header);
  for (int i = found->header + 1; i < end; ++i)
    if (ParseLine(lines_[static_cast<size_t>(i)].text).kind == LineKind::Entry) after = i;
  insertAt(static_cast<size_t>(after) + 1, entry);
  Reindex();
  return true;
}

std::string IniDocument::Text() const {
  std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
  for (const Line& line : lines_) text += line.text + line.end;
  return text;
}

bool IniDocument::Save(const std::string& path) const {
  std::string text = Text();
  // People link a settings file kept elsewhere into place on purpose.
  return ReplaceFileContents(path, text.data(), text.size(), quorvan::LinkAtTarget::Follow).ok();
}

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& fallback, size_t maxChars) {
  IniDocument document;
  if (!document.Load(path)) return fallback;
  return document.Get(section, key, fallback, maxChars);
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  IniDocument document;
  return document.Load(path) && document.Set(section, key, value) && document.Save(path);
}

}  // namespace quorvan
