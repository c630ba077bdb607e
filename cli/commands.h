#pragma once
// The subcommands of the quorvan command. Each takes the arguments after its
// name and returns the process exit code: 0 success, 1 failure, 2 bad arguments.
#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

int RunTrackCommand(const CommandArgs& args);
int RunReportCommand(const CommandArgs& args);
int RunFuelCommand(const CommandArgs& args);
