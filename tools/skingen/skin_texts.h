#pragma once
// The words of one language: the texts of the skin file and the labels the
// generator paints into its bitmaps. One table per language.
#include <map>
#include <string>
#include <vector>

namespace quorvan {

namespace skingen {

struct PaintedTexts {
  std::string tabs[8];                 // tab labels, tabs 0-7
  std::map<int, std::string> buttons;  // image key -> label beside the icon
  // The left column's cards.
  std::string recordings, vehicle, vehicleHint, period, from, to;
  // The fuel tab: the panel beside the table and the first-row marker.
  std::string ecoTitle;
  std::vector<std::string> ecoAbout;  // what the figures mean
  std::string ecoHowTitle;
  std::vector<std::string> ecoHow;  // how to edit the table
  std::string ecoStartTitle, ecoStartLine;
  // The settings dialog.
  std::string settingTitle;
  std::string settingSections[4];  // parking, acceleration, braking, over-speed
  std::string speedUnit;
};

struct LanguageTexts {
  std::string name;                 // the skin file is <name>.ini
  std::string folder;               // its own bitmaps are in <image folder>/<folder>/
  std::string language;             // the language code the skin names ("en", "ja")
  std::string header;               // first comment lines of the skin file
  int bodyPixels = 13;              // painted labels
  int smallPixels = 12;             // painted hints, never below the language's smallest readable size
  std::map<int, std::string> keys;  // "UI_TEXT" key -> text
  // "UI_TIP": what each image button and tab does, in a short sentence: the
  // tooltip, and the name screen readers say. Tabs by their normal image key.
  std::map<int, std::string> tips;
  // "UI_TIP" too: what to enter in each field, keyed by the text key that
  // places it: the field's tooltip and its description for screen readers.
  std::map<int, std::string> fieldTips;
  // "UI_MESSAGE": the window's own texts (SkinMessageKey), every one, with
  // the placeholders of its English.
  std::map<int, std::string> messages;
  PaintedTexts painted;
};

const LanguageTexts& EnglishTexts();
const LanguageTexts& JapaneseTexts();

// Texts that are not words: table column counts, the web address, the
// car-information limit. Both languages take them from here.
void AddSharedTexts(std::map<int, std::string>& keys);

}  // namespace skingen

}  // namespace quorvan
