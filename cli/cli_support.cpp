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
  if (const std::optional<std::string> given = invocation.Options().Value(kMaskOption.name)) {
    const auto mask = ParseMaskText(*given);
    if (!mask) invocation.UsageError("'" + *given + "' " + kNotAMask);
    return mask;
  }
  std::string error;
  const auto mask = LogMaskFromEnvironment(&error);
  if (!mask) invocation.UsageError(error);
  return mask;
}

}  // namespace cli
