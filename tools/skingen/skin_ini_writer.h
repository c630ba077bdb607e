#pragma once
// Writes one language's skin file from the layout and the language's texts.
#include <string>

#include "tools/skingen/skin_texts.h"

namespace quorvan {

namespace skingen {

// The whole skin file; error names the first entry that cannot be written
// (a text holding a comma or a line break would be cut or split on reading).
bool SkinFileText(const LanguageTexts& language, std::string& text, std::string& error);

}  // namespace skingen

}  // namespace quorvan
