// The skin reader on any skin file, and the entry parser on any value: a
// text never holds the comma that ends it, rectangles never overflow and stay
// inside their window, and a file that cannot be used leaves every entry
// empty.
#include "config/ini_file.h"
#include "config/skin_manager.h"
#include "fuzz/fuzz_support.h"

using namespace quorvan;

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
  // A file that is no text is refused and leaves every entry empty.
  if (!NoIniTextReason(input.Rest()).empty()) FUZZ_CHECK(!skin.LoadError().Empty() && skin.GetText(0).empty());
  SkinEntry window = skin.GetEntry(SKIN_IMAGE, IMG_BG_Main);
  FUZZ_CHECK(window.width >= 0 && window.width <= CSkinManager::kMaxWindowSide);
  FUZZ_CHECK(window.height >= 0 && window.height <= CSkinManager::kMaxWindowSide);
  // A window without its background's size is taken as the largest there can be.
  if (window.width == 0 || window.height == 0) window.width = window.height = CSkinManager::kMaxWindowSide;
  auto insideTheWindow = [&](int section, int index) {
    const SkinRect r = skin.GetRect(section, index);
    FUZZ_CHECK(r.left >= 0 && r.top >= 0 && r.right <= window.width && r.bottom <= window.height);
  };
  for (int i = 0; i < IMG_KEY_COUNT; ++i) {
    CheckRect(skin, SKIN_IMAGE, i);
    FUZZ_CHECK(skin.GetImagePath(i).rfind("/images/", 0) == 0);
    if (i > IMG_BG_Main && i < IMG_BG_Setting) insideTheWindow(SKIN_IMAGE, i);
  }
  for (int i = 0; i < TXT_KEY_COUNT; ++i) {
    CheckRect(skin, SKIN_TEXT, i);
    FUZZ_CHECK(skin.GetText(i).size() <= 4 * CSkinManager::kMaxValueChars);
    if (i < TXT_DriveCol1 || i > TXT_SettingEcoTime) insideTheWindow(SKIN_TEXT, i);
  }
  return 0;
}
