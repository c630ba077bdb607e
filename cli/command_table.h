#pragma once
// The subcommands of the quorvan command and what they share: one option
// reader, one help layout with the same exit-code words everywhere, one way
// to say a usage error or a failure, and the directory whose Config.ini a
// command reads (the current one, or --config DIR).
//
// A new subcommand is a Subcommand definition in its own file and one line
// in the table of command_table.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_parser.h"

namespace quorvan {

namespace cli {

constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitInterrupted = 130;  // Ctrl-C, as shells report a command it ended

// An output file named "-" is standard output.
inline constexpr std::string_view kStandardOutput = "-";

class Invocation;

struct Subcommand {
  std::string_view name;
  std::string_view summary;  // one line in the list of commands
  std::string_view usage;    // the synopsis after "usage: ", without the leading "quorvan "
  std::string_view help;     // what the command does and its own options, shown after the usage
  std::vector<OptionSpec> options;
  // The command reads Config.ini: it takes --config DIR (-C DIR), and a
  // directory without Config.ini fails before the command runs.
  bool readsConfig = false;
  int (*run)(const Invocation&) = nullptr;  // null for a group that only holds verbs
  std::vector<Subcommand> verbs;            // "quorvan fuel add": the group's own commands
};

// One call of a subcommand, with its arguments read.
class Invocation {
 public:
  Invocation(const Subcommand& command, std::string name, ParsedOptions options, std::string configDirectory)
      : command_(command),
        name_(std::move(name)),
        options_(std::move(options)),
        configDirectory_(std::move(configDirectory)) {}

  const std::string& Name() const { return name_; }  // "track", "fuel add"
  const ParsedOptions& Options() const { return options_; }
  const std::vector<std::string>& Operands() const { return options_.Operands(); }

  // Config.ini is read from here, and every path it holds is joined to it.
  const std::string& ConfigDirectory() const { return configDirectory_; }
  std::string ConfigPath() const { return configDirectory_ + "/Config.ini"; }

  // "quorvan NAME: message" and the usage on standard error; returns 2.
  int UsageError(const std::string& message) const;
  // "quorvan NAME: message" on standard error; returns 1.
  int Failure(const std::string& message) const;
  // "quorvan NAME: warning: message" on standard error.
  void Warning(const std::string& message) const;
  // "quorvan NAME: message" on standard error, for what a run did.
  void Say(const std::string& message) const;
  // "quorvan NAME: cancelled" on standard error; returns 130.
  int Cancelled() const;

  // What the command is doing now, for the message when memory or threads
  // run out on the way: "analyse the logs", "write day.gpx".
  void Doing(std::string what) const { doing_ = std::move(what); }
  // "quorvan NAME: not enough memory to WHAT" (or "cannot WHAT: why" when no
  // thread could be started) on standard error, without taking any memory
  // to say it; returns 1.
  int OutOfMemory(const char* why = nullptr) const;

 private:
  const Subcommand& command_;
  std::string name_;
  ParsedOptions options_;
  std::string configDirectory_;
  mutable std::string doing_ = "run the command";
};

// "quorvan: the output could not be written: CAUSE" on standard error, for
// results that did not all reach standard output (error is the errno of the
// failed write, or 0 when it is not known).
void SayOutputNotWritten(int error);

// Runs "quorvan ARGS..." (the arguments after the program name) and returns
// the exit code.
int RunQuorvan(const std::vector<std::string>& args);

}  // namespace cli

}  // namespace quorvan
