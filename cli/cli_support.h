#pragma once
// What the subcommands that read logs and Config.ini share.
#include <cstdint>
#include <optional>

#include "app/config/config_setup.h"
#include "cli/command_table.h"

namespace cli {

// --mask: the byte the logs are masked with.
inline constexpr OptionSpec kMaskOption{"mask", OptionKind::Value, "a mask such as 0x5A"};

// Config.ini of the command's directory, read whole ("0" for what is missing).
CIniConfigSetup ReadConfig(const Invocation& invocation);

// The log mask: --mask when given, else QUORVAN_LOG_MASK when set, else the
// default. Returns nothing when a given value is not a mask, after saying why
// with the command's usage line (a bad argument).
std::optional<uint8_t> ResolveLogMask(const Invocation& invocation);

}  // namespace cli
