#include "cli/cli_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "acquisition/log_parser.h"

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (buffer.size() > (1u << 20)) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

CIniConfigSetup ReadCurrentConfig() {
  CIniConfigSetup config;
  config.SetFilePath(CurrentDirectory() + "/Config.ini");
  config.ReadAll();
  return config;
}

std::optional<uint8_t> ResolveLogMask(const std::optional<std::string>& maskOption, const char* command,
                                      const char* usage) {
  if (maskOption) {
    const auto mask = ParseMaskText(*maskOption);
    if (!mask) UsageError(command, "'" + *maskOption + "' is not a mask (give 0x00 to 0xFF or 0 to 255)", usage);
    return mask;
  }
  if (const char* env = std::getenv("QUORVAN_LOG_MASK")) {
    const auto mask = ParseMaskText(env);
    if (!mask)
      UsageError(command, "QUORVAN_LOG_MASK='" + std::string(env) + "' is not a mask (give 0x00 to 0xFF or 0 to 255)",
                 usage);
    return mask;
  }
  return kDefaultLogMask;
}

int UsageError(const char* command, const std::string& message, const char* usage) {
  std::fprintf(stderr, "quorvan %s: %s\nusage: %s\n", command, message.c_str(), usage);
  return 2;
}
