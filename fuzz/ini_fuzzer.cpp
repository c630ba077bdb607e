// The INI layer on any file: a file reads back exactly as it was, and a
// write of one key changes that key alone. The input is the name of a
// section, of a key, a value, then the file.
#include <string>
#include <utility>
#include <vector>

#include "config/ini_file.h"
#include "fuzz/fuzz_support.h"

using namespace quorvan;

namespace {

// Every section and key of the document as a caller could name them: the
// names found on its lines, read back through Get.
std::vector<std::pair<std::string, std::string>> NamesIn(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> names;
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t open = line.find('[');
    const size_t equals = line.find('=');
    if (open != std::string::npos && line.find_first_not_of(" \t") == open) {
      section = line.substr(
          open + 1, line.find(']', open) == std::string::npos ? std::string::npos : line.find(']', open) - open - 1);
    } else if (equals != std::string::npos && equals > 0) {
      names.emplace_back(section, line.substr(0, equals));
    }
    start = end + 1;
  }
  return names;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameTrimmed(std::string a, std::string b) {
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  };
  trim(a);
  trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;  // every key is compared before and after: keep it quick
  fuzz::Input input(data, size);
  const std::string section(input.Piece()), key(input.Piece()), value(input.Piece());
  const std::string file(input.Rest());

  IniDocument document;
  document.SetText(file);
  FUZZ_CHECK(document.Text() == file);

  const auto names = NamesIn(file);
  std::vector<std::string> before;
  for (const auto& [s, k] : names) before.push_back(document.Get(s, k, "\x01missing", 1023));

  if (!document.Set(section, key, value)) {
    FUZZ_CHECK(document.Text() == file);  // a refused write changes nothing
    return 0;
  }
  IniDocument reread;
  reread.SetText(document.Text());
  std::string expected = value;
  while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\t')) expected.pop_back();
  while (!expected.empty() && (expected.front() == ' ' || expected.front() == '\t')) expected.erase(expected.begin());
  FUZZ_CHECK(reread.Get(section, key, "\x01missing", 1u << 20) == expected);
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameNameTrimmed(names[i].first, section) && SameNameTrimmed(names[i].second, key)) continue;
    FUZZ_CHECK(reread.Get(names[i].first, names[i].second, "\x01missing", 1023) == before[i]);
  }
  const std::string cut = CutToCharacters(file, 7);
  FUZZ_CHECK(file.compare(0, cut.size(), cut) == 0);
  FUZZ_CHECK(cut.size() == file.size() || (static_cast<unsigned char>(file[cut.size()]) & 0xC0) != 0x80);
  return 0;
}
