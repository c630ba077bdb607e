#pragma once
// Pictures of the main window (one per tab) and of the settings dialog,
// composed from a written skin alone: its file and its bitmaps, drawn the way
// the window draws them, with labelled boxes where the window's controls go
// and sample texts in the real font. Texts that do not fit their place are
// reported.
#include <QImage>
#include <string>
#include <vector>

namespace quorvan {

namespace skingen {

struct PreviewFonts {
  int mainPixels = 13;     // MainFontSize of Config.ini
  int settingPixels = 13;  // SettingFontSize
};

struct Preview {
  std::vector<QImage> tabs;  // the main window showing tabs 0-7
  QImage setting;
  QImage parts;                       // every button strip and tab image, twice their size
  std::vector<std::string> problems;  // texts that are cut, rectangles that miss
};

Preview ComposePreview(const std::string& skinFile, const std::string& imageFolder, const PreviewFonts& fonts);

}  // namespace skingen

}  // namespace quorvan
