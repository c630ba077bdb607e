#include "export/export_file.h"

#include <cstring>

#include "base/file_replace.h"

namespace quorvan {

bool SaveExportFile(const std::string& path, const std::string& bytes, std::string* error, const CSkinManager& words) {
  const FileReplaceResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
  if (written.ok()) return true;
  if (error) *error = words.Message(MSG_ExportNotWritten, {path, std::strerror(written.error)});
  return false;
}

}  // namespace quorvan
