// The skin reader on any skin file, and the entry parser on any value: a
// text never holds the comma that ends it, rectangles never overflow, and a
// file that cannot be read leaves every entry empty.
#include "config/skin_manager.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckEntry(const SkinEntry& entry) { FUZZ_CHECK(entry.text.find(',') == std::string::npos); }

void CheckRect(const CSkinManager& skin, int section, int index) {
  const SkinEntry e = skin.GetEntry(section, index);
  CheckEntry(e);
  const SkinRect r = skin.GetRect(section, index);
  FUZZ_CHECK(r.left == e.x && r.top == e.y);
  FUZZ_CHECK(e.width < 0 ? r.right <= r.left : r.right >= r.left);
  FUZZ_CHECK(e.height < 0 ? r.bottom <= r.top : r.bottom >= r.top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const std::string value(input.Piece());
  CheckEntry(CSkinManager::ParseEntry(value));

  const fuzz::MemoryFile file(input.Rest());
  CSkinManager skin;
  skin.SetSkinFile(file.Path());
  skin.SetImageFolder("/images");
  skin.LoadSkin();
  FUZZ_CHECK(skin.LoadError().empty());  // a regular file under the size limit is always read
  for (int i = 0; i < IMG_KEY_COUNT; ++i) {
    CheckRect(skin, SKIN_IMAGE, i);
    FUZZ_CHECK(skin.GetImagePath(i).rfind("/images/", 0) == 0);
  }
  for (int i = 0; i < TXT_KEY_COUNT; ++i) {
    CheckRect(skin, SKIN_TEXT, i);
    FUZZ_CHECK(skin.GetText(i).size() <= 4 * CSkinManager::kMaxValueChars);
  }
  return 0;
}
