#include "cli/cli_support.h"

#include <cstdlib>
#include <string>

#include "acquisition/log_parser.h"

namespace cli {

CIniConfigSetup ReadConfig(const Invocation& invocation) {
  CIniConfigSetup config;
  config.SetFilePath(invocation.ConfigPath());
  config.ReadAll();
  return config;
}

std::optional<uint8_t> ResolveLogMask(const Invocation& invocation) {
  const char kMaskRange[] = "is not a mask (give 0x00 to 0xFF or 0 to 255)";
  if (const std::optional<std::string> given = invocation.Options().Value(kMaskOption.name)) {
    const auto mask = ParseMaskText(*given);
    if (!mask) invocation.UsageError("'" + *given + "' " + kMaskRange);
    return mask;
  }
  if (const char* env = std::getenv("QUORVAN_LOG_MASK")) {
    const auto mask = ParseMaskText(env);
    if (!mask) invocation.UsageError("QUORVAN_LOG_MASK='" + std::string(env) + "' " + kMaskRange);
    return mask;
  }
  return kDefaultLogMask;
}

}  // namespace cli
