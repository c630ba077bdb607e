#pragma once
// The subcommands of the quorvan command, each defined in its own file and
// listed in the table of command_table.cpp.
#include "cli/command_table.h"

namespace quorvan {

namespace cli {

const Subcommand& TrackSubcommand();
const Subcommand& ReportSubcommand();
const Subcommand& FuelSubcommand();
const Subcommand& GisBuildSubcommand();
const Subcommand& GeocodeSubcommand();
const Subcommand& TripsSubcommand();
const Subcommand& ExportSubcommand();
const Subcommand& ImportSubcommand();
const Subcommand& ArchiveSubcommand();
const Subcommand& FleetSubcommand();

}  // namespace cli

}  // namespace quorvan
