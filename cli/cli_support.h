#pragma once
// What the subcommands that read logs and Config.ini share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "config/config_setup.h"

namespace quorvan {

class ReportGrid;
struct DataTable;

namespace cli {

// --mask: the byte the logs are masked with.
inline constexpr OptionSpec kMaskOption{"mask", OptionKind::Value, "a mask such as 0x5A"};
// --archive: the folder of the log archive.
inline constexpr OptionSpec kArchiveOption{"archive", OptionKind::Value, "a directory"};

// Config.ini of the command's directory, read whole ("0" for what is missing).
CIniConfigSetup ReadConfig(const Invocation& invocation);
// A Config.ini that is no configuration (unreadable, no UTF-8 text, empty,
// without its [Config] section) stops a command before anything else is
// said about it. Returns 0, or the exit code after saying what is wrong.
int RefuseUnusableConfig(const Invocation& invocation);

// The log mask: --mask when given, else QUORVAN_LOG_MASK when set, else the
// default. Returns nothing when a given value is not a mask, after saying why
// with the command's usage line (a bad argument).
std::optional<uint8_t> ResolveLogMask(const Invocation& invocation);

using TextRows = std::vector<std::vector<std::string>>;

// Every row of a grid, header rows included, as its cell texts.
TextRows GridRows(const ReportGrid& grid);
// The header row and the rows of an export table: the columns' names, or
// for people their labels, with date-times written with a blank.
TextRows DataTableRows(const quorvan::DataTable& table, bool forPeople);

// Prints rows on standard output in columns two spaces apart, without
// trailing blanks (widths counted as a terminal shows them: an East Asian
// wide character takes two columns).
void PrintAligned(const TextRows& rows);
// The same lines as one text.
std::string AlignedText(const TextRows& rows);

}  // namespace cli

}  // namespace quorvan
