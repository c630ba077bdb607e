#pragma once
// Where everything sits: the one place for the rectangles of both skins.
// The main window's rectangles are in its client coordinates, the settings
// dialog's in the dialog's. Both languages share the layout; only texts and
// the bitmaps that carry text differ.
#include <string>

#include "config/skin_keys.h"

namespace quorvan {

namespace skingen {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kSettingWidth = 640;
constexpr int kSettingHeight = 528;
constexpr int kButtonFrames = 3;  // normal, hover, pressed, side by side

// The rectangle of a "UI_IMAGE" key; for a button, one frame's size.
Box ImageBox(int imageKey);
// The rectangle of a "UI_TEXT" key (zero for keys that carry text only); for
// a column header key only the width is set: the column's width.
Box TextBox(int textKey);

bool IsButton(int imageKey);
// True for the "UI_TEXT" keys that place a field the user fills in.
bool IsField(int textKey);
// True for the images that show the language (labels painted in).
bool IsLanguageImage(int imageKey);
// The bitmap file of an image key, relative to the image folder: "common/..."
// for the images both languages share, "<language folder>/..." otherwise.
std::string ImageFileName(int imageKey, const std::string& languageFolder);

// The grid that shows each tab's table, and the tab's two rule rectangles.
int GridKeyOfTab(int tab);
int RuleKeyOfTab(int tab, int line);  // line 1 or 2

// The first and last header key of each table's columns (count keys 1-8).
struct TableColumns {
  int countKey, firstKey, columns, gridKey;
};
const TableColumns* ReportTables();  // eight entries, in the order of the count keys

}  // namespace skingen

}  // namespace quorvan
