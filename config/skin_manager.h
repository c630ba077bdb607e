#pragma once
// The skin file: every visible text, bitmap name and position, looked up by
// section and key index.
#include <array>
#include <initializer_list>
#include <map>
#include <string>

#include "acquisition/device_config.h"
#include "base/read_error.h"
#include "config/skin_keys.h"
#include "config/skin_messages.h"

namespace quorvan {

enum SkinSection : int { SKIN_IMAGE = 0, SKIN_TEXT = 1 };

struct SkinEntry {
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;  // UTF-8; "\n" in the file is a line break here
};

struct SkinRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class CSkinManager {
 public:
  static constexpr size_t kMaxValueChars = 2047;
  // No window of a skin is larger: its background's width and height are
  // cut to this.
  static constexpr int kMaxWindowSide = 8192;

  void SetImageFolder(const std::string& path);  // adds a trailing '/' when missing
  void SetSkinFile(const std::string& path) { skinFile_ = path; }
  const std::string& SkinFile() const { return skinFile_; }
  const std::string& ImageFolder() const { return imageFolder_; }
  // Reads the skin. Every rectangle is cut to the window it lies in (the
  // main window's of BG_Main, the settings dialog's of BG_Setting, whose
  // sizes are cut to kMaxWindowSide; a window without them is taken as that
  // large), so that no entry, whatever its numbers, places anything outside
  // its window or overflows; a column width is cut to 0 .. kMaxWindowSide.
  void LoadSkin();
  // Why the last LoadSkin found a skin file it could not use (a directory,
  // a FIFO or device, a file far too large, no UTF-8 text, an empty file:
  // every entry is then empty); empty when it was read or is not there.
  const quorvan::ReadError& LoadError() const { return loadError_; }

  SkinEntry GetEntry(int section, int index) const;
  std::string GetText(int index) const;       // text of a "UI_TEXT" entry
  std::string GetImagePath(int index) const;  // image folder + bitmap name of a "UI_IMAGE" entry
  SkinRect GetRect(int section, int index) const;
  int GetWidth(int section, int index) const;
  // What the image button of an image key does, in words, from the section
  // "UI_TIP" (keyed by the image key's name): its tooltip and the name that
  // assistive technology reads. Empty when the skin has none.
  std::string GetTip(int imageIndex) const { return GetTip(SKIN_IMAGE, imageIndex); }
  // The tip of any entry: of a field by the text key that places it (what
  // to enter there, for its tooltip and its description to assistive
  // technology). Empty when the skin has none.
  std::string GetTip(int section, int index) const;
  // One of the window's own texts (SkinMessageKey), from the section
  // "UI_MESSAGE" (keyed by the key's name; "\n" is a line break); the
  // English of the key when the skin has none, or when the skin's text lacks
  // one of the English text's placeholders or adds one.
  const std::string& GetMessage(int key) const;
  // The same with its placeholders filled (quorvan::FillMessage).
  std::string Message(int key, std::initializer_list<std::string_view> values = {}) const;

  // The language the skin's words are in, as the skin names it in the
  // optional entry Language of section "UI_SKIN" (a code such as "ja" or
  // "pt_BR"); "en" when it names none.
  const std::string& Language() const { return language_; }

  // Parses one entry value: x, y, width, height, text.
  static SkinEntry ParseEntry(const std::string& value);

  DeviceConfigFile& DeviceConfig() { return deviceConfig_; }
  const DeviceConfigFile& DeviceConfig() const { return deviceConfig_; }

 private:
  static std::array<std::string, MSG_KEY_COUNT> FallbackMessages();
  void ClampRectangles();

  std::map<std::string, SkinEntry> entries_;  // "<key>_IMAGE" / "<key>_TEXT"
  std::map<std::string, std::string> tips_;   // by entry name, as entries_
  std::array<std::string, MSG_KEY_COUNT> messages_ = FallbackMessages();
  std::string skinFile_;
  std::string imageFolder_ = "./";
  quorvan::ReadError loadError_;
  std::string language_ = "en";
  DeviceConfigFile deviceConfig_;
};

// A skin manager that has loaded no skin: every entry empty, every message in
// English.
const CSkinManager& NoSkin();

}  // namespace quorvan
