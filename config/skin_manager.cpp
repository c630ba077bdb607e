#include "config/skin_manager.h"

#include <algorithm>
#include <cstdint>

#include "config/config_setup.h"
#include "config/ini_file.h"

namespace quorvan {

namespace {

constexpr const char* kSectionNames[2] = {"UI_IMAGE", "UI_TEXT"};
constexpr const char* kEntrySuffixes[2] = {"_IMAGE", "_TEXT"};
constexpr int kKeyCounts[2] = {IMG_KEY_COUNT, TXT_KEY_COUNT};
constexpr const char* kTipSection = "UI_TIP";
constexpr const char* kMessageSection = "UI_MESSAGE";
constexpr const char* kSkinSection = "UI_SKIN";
constexpr const char* kDefaultLanguage = "en";

const char* KeyName(int section, int index) {
  return section == SKIN_IMAGE ? SkinImageKeyName(index) : SkinTextKeyName(index);
}

bool ValidKey(int section, int index) {
  return (section == SKIN_IMAGE || section == SKIN_TEXT) && index >= 0 && index < kKeyCounts[section];
}

std::string EntryName(int section, int index) { return std::string(KeyName(section, index)) + kEntrySuffixes[section]; }

// "\n" written in the file is a line break.
std::string WithLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Which window a rectangle of the skin lies in. The grid header keys give
// column widths, not places.
enum class Place { MainWindow, SettingsDialog, Window, ColumnWidth };
Place PlaceOf(int section, int index) {
  if (section == SKIN_IMAGE) {
    if (index == IMG_BG_Main || index == IMG_BG_Setting) return Place::Window;
    return index > IMG_BG_Setting && index <= IMG_Save_Setting ? Place::SettingsDialog : Place::MainWindow;
  }
  if (index >= TXT_DriveCol1 && index <= TXT_SpeedCol4) return Place::ColumnWidth;
  return index >= TXT_SettingPark1 && index <= TXT_SettingEcoTime ? Place::SettingsDialog : Place::MainWindow;
}

int Clamp(long long value, long long low, long long high) {
  return static_cast<int>(std::clamp(value, low, std::max(low, high)));
}

// The part of the entry's rectangle inside a window of that size: what can
// show of it. Beyond the window nothing can, and numbers of any size then
// never reach the window system.
void ClampInto(SkinEntry& e, int width, int height) {
  const long long right = static_cast<long long>(e.x) + e.width, bottom = static_cast<long long>(e.y) + e.height;
  e.x = Clamp(e.x, 0, width);
  e.y = Clamp(e.y, 0, height);
  e.width = Clamp(right, e.x, width) - e.x;
  e.height = Clamp(bottom, e.y, height) - e.y;
}

}  // namespace

void CSkinManager::SetImageFolder(const std::string& path) {
  imageFolder_ = path;
  if (imageFolder_.empty() || imageFolder_.back() != '/') imageFolder_ += '/';
}

void CSkinManager::LoadSkin() {
  entries_.clear();
  IniDocument skin;
  // A missing, unreadable or empty skin leaves every entry empty; only one
  // that is there has a reason to give.
  skin.Load(skinFile_);
  loadError_ = skin.Error();
  if (loadError_.Empty() && skin.Found() && skin.IsEmpty()) loadError_ = {skinFile_, 0, 0, true, "it is empty"};
  for (int section : {SKIN_IMAGE, SKIN_TEXT}) {
    for (int i = 0; i < kKeyCounts[section]; ++i) {
      std::string value = skin.Get(kSectionNames[section], KeyName(section, i), "", kMaxValueChars);
      entries_.emplace(EntryName(section, i), ParseEntry(value));  // the first entry of a name stays
    }
  }
  ClampRectangles();
  language_ = skin.Get(kSkinSection, "Language", "", kMaxValueChars);
  if (language_.empty()) language_ = kDefaultLanguage;
  tips_.clear();
  for (int section : {SKIN_IMAGE, SKIN_TEXT}) {
    for (int i = 0; i < kKeyCounts[section]; ++i) {
      std::string tip = skin.Get(kTipSection, KeyName(section, i), "", kMaxValueChars);
      if (!tip.empty()) tips_.emplace(EntryName(section, i), std::move(tip));
    }
  }
  messages_ = FallbackMessages();
  for (int key = 0; key < MSG_KEY_COUNT; ++key) {
    std::string text = WithLineBreaks(skin.Get(kMessageSection, SkinMessageKeyName(key), "", kMaxValueChars));
    // A text that lost a placeholder would no longer name the file or the
    // cause the English names: that skin's text is not used.
    if (!text.empty() && quorvan::PlaceholdersOf(text) == quorvan::PlaceholdersOf(messages_[key]))
      messages_[key] = std::move(text);
  }
}

void CSkinManager::ClampRectangles() {
  auto entry = [this](int section, int index) -> SkinEntry& { return entries_[EntryName(section, index)]; };
  for (int window : {IMG_BG_Main, IMG_BG_Setting}) {
    SkinEntry& e = entry(SKIN_IMAGE, window);
    e.width = Clamp(e.width, 0, kMaxWindowSide);
    e.height = Clamp(e.height, 0, kMaxWindowSide);
  }
  // A skin without a window's background shows no window (it is refused);
  // its rectangles are still kept to the largest window there can be.
  auto sizeOf = [&](int window) {
    SkinEntry e = entry(SKIN_IMAGE, window);
    if (e.width <= 0 || e.height <= 0) e.width = e.height = kMaxWindowSide;
    return e;
  };
  const SkinEntry main = sizeOf(IMG_BG_Main), dialog = sizeOf(IMG_BG_Setting);
  for (int section : {SKIN_IMAGE, SKIN_TEXT}) {
    for (int i = 0; i < kKeyCounts[section]; ++i) {
      SkinEntry& e = entry(section, i);
      switch (PlaceOf(section, i)) {
        case Place::Window:
          break;
        case Place::ColumnWidth:
          e.width = Clamp(e.width, 0, kMaxWindowSide);
          break;
        case Place::MainWindow:
          ClampInto(e, main.width, main.height);
          break;
        case Place::SettingsDialog:
          ClampInto(e, dialog.width, dialog.height);
          break;
      }
    }
  }
}

const CSkinManager& NoSkin() {
  static const CSkinManager none;
  return none;
}

std::array<std::string, MSG_KEY_COUNT> CSkinManager::FallbackMessages() {
  std::array<std::string, MSG_KEY_COUNT> english;
  for (int key = 0; key < MSG_KEY_COUNT; ++key) english[key] = SkinMessageFallback(key);
  return english;
}

const std::string& CSkinManager::GetMessage(int key) const {
  static const std::string none;
  return key >= 0 && key < MSG_KEY_COUNT ? messages_[static_cast<size_t>(key)] : none;
}

std::string CSkinManager::Message(int key, std::initializer_list<std::string_view> values) const {
  return quorvan::FillMessage(GetMessage(key), values);
}

std::string CSkinManager::GetTip(int section, int index) const {
  if (!ValidKey(section, index)) return {};
  auto found = tips_.find(EntryName(section, index));
  return found == tips_.end() ? std::string() : found->second;
}

SkinEntry CSkinManager::GetEntry(int section, int index) const {
  if (!ValidKey(section, index)) return {};
  auto found = entries_.find(EntryName(section, index));
  return found == entries_.end() ? SkinEntry{} : found->second;
}

std::string CSkinManager::GetText(int index) const { return GetEntry(SKIN_TEXT, index).text; }

std::string CSkinManager::GetImagePath(int index) const { return imageFolder_ + GetEntry(SKIN_IMAGE, index).text; }

SkinRect CSkinManager::GetRect(int section, int index) const {
  SkinEntry e = GetEntry(section, index);
  // Summed in 64 bits: a skin may hold any numbers, and the sum must not overflow.
  auto clampedSum = [](int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
  };
  return {e.x, e.y, clampedSum(e.x, e.width), clampedSum(e.y, e.height)};
}

int CSkinManager::GetWidth(int section, int index) const { return GetEntry(section, index).width; }

SkinEntry CSkinManager::ParseEntry(const std::string& value) {
  SkinEntry entry;
  int* numbers[4] = {&entry.x, &entry.y, &entry.width, &entry.height};
  size_t start = 0;
  for (int field = 0; field < 5 && start <= value.size(); ++field) {
    size_t comma = value.find(',', start);
    std::string text = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (field < 4) {
      *numbers[field] = LeadingInteger(text);
    } else {
      // A further comma ends the text.
      entry.text = WithLineBreaks(text);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return entry;
}

}  // namespace quorvan
