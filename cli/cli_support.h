#pragma once
// What the subcommands share: reading Config.ini of the current directory,
// the log mask options, and usage errors.
#include <optional>
#include <string>

#include "app/config/config_setup.h"

// The current directory, as every relative path of Config.ini is joined to it.
std::string CurrentDirectory();

// Config.ini of the current directory, read whole ("0" for what is missing).
CIniConfigSetup ReadCurrentConfig();

// The log mask: --mask when given, else QUORVAN_LOG_MASK when set, else the
// default. Returns nothing when a given value is not a mask, after printing
// why with the command's usage line (a bad argument).
std::optional<uint8_t> ResolveLogMask(const std::optional<std::string>& maskOption, const char* command,
                                      const char* usage);

// Prints "quorvan COMMAND: message" and the usage line on stderr; returns 2.
int UsageError(const char* command, const std::string& message, const char* usage);
