#pragma once
// Writing a finished export: the whole file at once, replacing an older one
// only when the new one is complete.
#include <string>

#include "config/skin_manager.h"

namespace quorvan {

// False, with "Cannot write 'PATH': reason" (in the words of the skin given)
// in error, when it cannot be written.
bool SaveExportFile(const std::string& path, const std::string& bytes, std::string* error,
                    const CSkinManager& words = NoSkin());

}  // namespace quorvan
