#pragma once
// The look of both skins: colours, type sizes and corner radii. Every bitmap
// the generator paints takes its colours from here, so the look changes in
// one place.
#include <QColor>
#include <QFont>
#include <QString>

namespace quorvan {

namespace skingen {

namespace theme {
// One light, neutral background with white surfaces on it.
inline const QColor kWindow{0xF2, 0xF4, 0xF7};
inline const QColor kSurface{0xFF, 0xFF, 0xFF};
inline const QColor kOutline{0xB9, 0xC0, 0xCA};  // the window's own edge
inline const QColor kBorder{0xD4, 0xD9, 0xE1};
inline const QColor kDivider{0xE4, 0xE8, 0xED};
// Text: both reach well over 4.5 : 1 on the window and on white.
inline const QColor kText{0x1F, 0x23, 0x28};
inline const QColor kTextMuted{0x55, 0x5F, 0x6B};
// The one accent: the selected tab, the analysis button, the focus ring.
inline const QColor kAccent{0x1D, 0x5F, 0xD1};
inline const QColor kAccentHover{0x17, 0x4F, 0xB0};
inline const QColor kAccentPressed{0x11, 0x3E, 0x8C};
inline const QColor kAccentSoft{0xE6, 0xEE, 0xFB};
inline const QColor kOnAccent{0xFF, 0xFF, 0xFF};
// Neutral buttons and the tabs that are not selected.
inline const QColor kButton{0xFF, 0xFF, 0xFF};
inline const QColor kButtonHover{0xE9, 0xEE, 0xF5};
inline const QColor kButtonPressed{0xD6, 0xDE, 0xE9};
inline const QColor kButtonBorder{0xC3, 0xCA, 0xD4};
inline const QColor kTab{0xE4, 0xE8, 0xEE};
// Icon-only buttons on the window's background.
inline const QColor kBareHover{0xE1, 0xE6, 0xED};
inline const QColor kBarePressed{0xCF, 0xD7, 0xE2};
inline const QColor kTabText{0x3A, 0x44, 0x50};
// Colours the window cuts away or draws through.
inline const QColor kCutAway{255, 0, 255};   // outside a window's or a button's outline
inline const QColor kSeeThrough{254, 0, 0};  // transparent in the other bitmaps

constexpr int kWindowRadius = 16;
constexpr int kCardRadius = 10;
constexpr int kButtonRadius = 7;
constexpr int kTabRadius = 8;
}  // namespace theme

// The one face of both languages, so Latin and Japanese share a baseline.
inline const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");

// A font of the face at a pixel size.
inline QFont SkinFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
  QFont font(kFontFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace skingen

}  // namespace quorvan
