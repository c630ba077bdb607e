#pragma once
// Paints every bitmap of one language's skin.
#include <QImage>
#include <map>
#include <string>

#include "tools/skingen/skin_texts.h"

namespace quorvan {

namespace skingen {

// Bitmap file name (relative to the image folder) -> picture. Buttons are
// strips of three frames; the main window's and the settings dialog's
// backgrounds are magenta outside their outline.
using SkinBitmaps = std::map<std::string, QImage>;

SkinBitmaps PaintSkinBitmaps(const LanguageTexts& language);

}  // namespace skingen

}  // namespace quorvan
