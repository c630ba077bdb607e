/*
 * Finds the subcommand a command line names, prepares its options and Config.ini, and runs it.
 * RunQuorvan takes off a leading config option and the command's name, then hands the rest to
 * RunSubcommand, which steps down into an action if the command is a group, answers help requests,
 * parses the options and builds the Invocation passed to the command's run function. The
 * Invocation methods write their messages to standard error, and those that end a command return
 * its exit code, so a caller can report and return in one statement.
 */
#include "cli/command_table.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "config/config_location.h"
#include "session/user_settings.h"

namespace quorvan {

namespace cli {

namespace {

const char kExitCodes[] =
    "Exit codes: 0 done, 1 failure (said on standard error), 2 bad arguments\n"
    "(said on standard error with the usage line), 130 cancelled by Ctrl-C.\n";

const char kConfigOptionHelp[] =
    "  -C, --config DIR  read Config.ini, and every file it names, from DIR\n"
    "                    (default: the current directory; where it has none,\n"
    "                    an installed quorvan uses your own, made on the first\n"
    "                    start in ~/.config/quorvan)\n";

const char kHelpOptionHelp[] = "  -h, --help        show this help\n";

const OptionSpec kConfigOption{"config", OptionKind::Value, "a directory", 'C'};
const char kNoConfigHint[] = " (run where one is, or give --config DIR)";

// The table of subcommands, in the order the help lists them.
const std::vector<const Subcommand*>& Table() {
  // Built once, on the first call. It holds only pointers, so each of these functions must return
  // an object that lives as long as the table.
  static const std::vector<const Subcommand*> table = {
      &TrackSubcommand(),   &ReportSubcommand(), &TripsSubcommand(), &ExportSubcommand(),   &ImportSubcommand(),
      &ArchiveSubcommand(), &FleetSubcommand(),  &FuelSubcommand(),  &GisBuildSubcommand(), &GeocodeSubcommand(),
  };
  return table;
}

void PrintUsageLines(FILE* to, const Subcommand& command) {
  if (command.verbs.empty()) {
    // The texts are printed with an explicit length because a string_view need not end in a null
    // character.
    std::fprintf(to, "usage: quorvan %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
    return;
  }
  const char* lead = "usage:";
  for (const Subcommand& verb : command.verbs) {
    std::fprintf(to, "%s quorvan %.*s\n", lead, static_cast<int>(verb.usage.size()), verb.usage.data());
    // Six blanks, as wide as "usage:", so the lines of a group's actions stand under each other.
    lead = "      ";
  }
}

// The help of a command; an action of a group (group set) ends with the
// synopsis of the group's other actions.
void PrintHelp(FILE* to, const Subcommand& command, const std::string& name, const Subcommand* group = nullptr) {
  PrintUsageLines(to, command);
  std::fprintf(to, "\n%.*s", static_cast<int>(command.help.size()), command.help.data());
  if (group) {
    std::fprintf(to, "\nThe other actions:\n");
    for (const Subcommand& verb : group->verbs)
      if (&verb != &command)
        std::fprintf(to, "  quorvan %.*s\n", static_cast<int>(verb.usage.size()), verb.usage.data());
  }
  if (!command.verbs.empty()) {
    std::fprintf(to, "\nactions:\n");
    for (const Subcommand& verb : command.verbs)
      std::fprintf(to, "  %-8.*s %.*s\n", static_cast<int>(verb.name.size()), verb.name.data(),
                   static_cast<int>(verb.summary.size()), verb.summary.data());
    std::fprintf(to, "\n'quorvan %s ACTION --help' explains one of them.\n", name.c_str());
  }
  std::fprintf(to, "\n");
  if (command.readsConfig) std::fputs(kConfigOptionHelp, to);
  std::fputs(kHelpOptionHelp, to);
  std::fprintf(to, "\n%s", kExitCodes);
}

void PrintCommandList(FILE* to) {
  std::fprintf(to,
               "usage: quorvan COMMAND [OPTIONS]\n       quorvan -C DIR COMMAND [OPTIONS]\n"
               "       quorvan --version\n\ncommands:\n");
  for (const Subcommand* c : Table())
    std::fprintf(to, "  %-10.*s %.*s\n", static_cast<int>(c->name.size()), c->name.data(),
                 static_cast<int>(c->summary.size()), c->summary.data());
  std::fprintf(to, "  %-10s %s\n  %-10s %s\n", "help", "explain a command: 'quorvan help COMMAND'", "version",
               "print the program's version");
  std::fprintf(to, "\n'quorvan COMMAND --help' explains a command's options.\n\n%s\n%s", quorvan::kSettingsHelp,
               kExitCodes);
}

void PrintVersion() { std::printf("quorvan %s\n", QUORVAN_VERSION); }

std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  // If the directory cannot be found out, "." still names it for the system.
  return error ? std::string(".") : here.string();
}

// Where Config.ini is: --config DIR (made absolute, so that the paths of
// Config.ini joined to it stay right), the current directory's, or the
// user's own of an installed program, made only for a command that reads it.
quorvan::ConfigLocation ConfigLocationOf(const ParsedOptions& options, bool reads) {
  return quorvan::LocateSettings(
      {options.Value(kConfigOption.name).value_or(""), CurrentDirectory(), quorvan::InstalledDataDir(), reads});
}

const Subcommand* FindIn(const std::vector<const Subcommand*>& commands, const std::string& name) {
  for (const Subcommand* c : commands)
    if (c->name == name) return c;
  return nullptr;
}

const Subcommand* FindVerb(const Subcommand& group, const std::string& name) {
  for (const Subcommand& verb : group.verbs)
    if (verb.name == name) return &verb;
  return nullptr;
}

int UnknownCommand(const std::string& name) {
  std::fprintf(stderr, "quorvan: unknown command '%s'\n", name.c_str());
  PrintCommandList(stderr);
  return kExitBadArguments;
}

// "quorvan help COMMAND [ACTION]".
int RunHelp(const std::vector<std::string>& args) {
  // Works from the table alone and needs no Config.ini. Asked-for help goes to standard output
  // with exit code 0; the same list after an unknown command goes to standard error with code 2.
  if (args.empty()) {
    PrintCommandList(stdout);
    return kExitDone;
  }
  const Subcommand* command = FindIn(Table(), args[0]);
  if (!command) return UnknownCommand(args[0]);
  std::string name = args[0];
  // Further words after a command that has no actions are ignored: its own help is shown.
  if (args.size() > 1 && !command->verbs.empty()) {
    const Subcommand* verb = FindVerb(*command, args[1]);
    if (!verb) {
      std::fprintf(stderr, "quorvan %s: unknown action '%s'\n", name.c_str(), args[1].c_str());
      PrintUsageLines(stderr, *command);
      return kExitBadArguments;
    }
    PrintHelp(stdout, *verb, name + " " + args[1], command);
    return kExitDone;
  }
  PrintHelp(stdout, *command, name);
  return kExitDone;
}

// A group calls this function again with the action: "archive list x" becomes the action "list"
// under the name "archive list" with the arguments {"x"}. The group is passed along so that the
// action's help can list its neighbours, and leadingConfig travels unchanged until an action
// without further actions parses it.
int RunSubcommand(const Subcommand& command, const std::string& name, const std::vector<std::string>& args,
                  const std::vector<std::string>& leadingConfig, const Subcommand* group = nullptr) {
  if (!command.verbs.empty()) {
    if (args.empty()) {
      std::fprintf(stderr, "quorvan %s: which action?\n", name.c_str());
      PrintUsageLines(stderr, command);
      return kExitBadArguments;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      PrintHelp(stdout, command, name);
      return kExitDone;
    }
    const Subcommand* verb = FindVerb(command, args[0]);
    if (!verb) {
      std::fprintf(stderr, "quorvan %s: unknown action '%s'\n", name.c_str(), args[0].c_str());
      PrintUsageLines(stderr, command);
      return kExitBadArguments;
    }
    return RunSubcommand(*verb, name + " " + args[0], std::vector<std::string>(args.begin() + 1, args.end()),
                         leadingConfig, &command);
  }

  // Asked before the options are parsed and Config.ini is looked for, so help is shown even beside
  // a wrong option or where there is no configuration.
  if (AsksForHelp(args)) {
    PrintHelp(stdout, command, name, group);
    return kExitDone;
  }
  // A copy, since the config option is added for this call and the command's own list must stay as
  // it is.
  std::vector<OptionSpec> specs = command.options;
  if (command.readsConfig) specs.push_back(kConfigOption);
  // "quorvan -C DIR COMMAND ..." reads as if the option followed the command.
  std::vector<std::string> all = leadingConfig;
  all.insert(all.end(), args.begin(), args.end());
  ParsedOptions options;
  const std::optional<std::string> error = ParseArguments(all, specs, options);
  // This Invocation exists only to print the message with the usage line. It gets no directory,
  // because none has been worked out yet.
  if (error) return Invocation(command, name, std::move(options), {}).UsageError(*error);
  // Has to come before the next statement, which moves options away.
  const quorvan::ConfigLocation location = ConfigLocationOf(options, command.readsConfig);
  Invocation invocation(command, name, std::move(options), location.directory);
  if (command.readsConfig) {
    std::error_code fileError;
    // The tests build on each other: a directory was found, it holds a Config.ini, and that file
    // can be used. Each failure ends with exit code 1 and its own message, before the command's
    // run function starts.
    if (!location.Found()) return invocation.Failure(location.error + kNoConfigHint);
    if (!std::filesystem::is_regular_file(invocation.ConfigPath(), fileError))
      return invocation.Failure("no Config.ini in " + invocation.ConfigDirectory() + kNoConfigHint);
    if (const int unusable = RefuseUnusableConfig(invocation)) return unusable;
    if (location.made) invocation.Say("made your settings " + invocation.ConfigPath() + " from the shipped defaults");
  }
  // Memory that runs out (or a thread that cannot start) ends the command
  // as a failure that says what could not be done; what it was writing is
  // dropped on the way out, so no file is left half written.
  try {
    return command.run(invocation);
  } catch (const std::bad_alloc&) {
    return invocation.OutOfMemory();
  } catch (const std::system_error& e) {
    // Errors thrown by std::filesystem arrive here too, as filesystem_error derives from
    // system_error. Exceptions of other types go on to the caller of RunQuorvan.
    return invocation.OutOfMemory(e.what());
  }
}

}  // namespace

int Invocation::UsageError(const std::string& message) const {
  std::fprintf(stderr, "quorvan %s: %s\n", name_.c_str(), message.c_str());
  PrintUsageLines(stderr, command_);
  return kExitBadArguments;
}

int Invocation::Failure(const std::string& message) const {
  Say(message);
  return kExitFailure;
}

int Invocation::Cancelled() const {
  Say("cancelled");
  return kExitInterrupted;
}

// The text in doing_ follows "cannot" or "not enough memory to", so it has to be a verb phrase
// such as "analyse the logs". With a reason given, the first form is used and ends with that
// reason.
int Invocation::OutOfMemory(const char* why) const {
  if (why)
    std::fprintf(stderr, "quorvan %s: cannot %s: %s\n", name_.c_str(), doing_.c_str(), why);
  else
    std::fprintf(stderr, "quorvan %s: not enough memory to %s\n", name_.c_str(), doing_.c_str());
  return kExitFailure;
}

void Invocation::Warning(const std::string& message) const { Say("warning: " + message); }

void Invocation::Say(const std::string& message) const {
  std::fprintf(stderr, "quorvan %s: %s\n", name_.c_str(), message.c_str());
}

// error is an errno value; 0 means that no cause is known, and a general text takes its place.
void SayOutputNotWritten(int error) {
  std::fprintf(stderr, "quorvan: the output could not be written: %s\n",
               error ? std::strerror(error) : "a write failed");
}

// Expects the arguments without the program's name. From {"-C", "/d", "report", "x.log"} the loop
// leaves at on 2, so the command is "report", rest is {"x.log"} and leadingConfig is {"--config",
// "/d"}. When the option is repeated before the command, the last one counts.
int RunQuorvan(const std::vector<std::string>& args) {
  size_t at = 0;
  std::vector<std::string> leadingConfig;
  // The one option before the command: the directory of Config.ini.
  while (at < args.size()) {
    const std::string& a = args[at];
    if (a == "-C" || a == "--config") {
      // The next argument is taken as the directory whatever it looks like, so "-C report" alone
      // leaves no command and ends in the command list.
      if (at + 1 >= args.size()) {
        std::fprintf(stderr, "quorvan: %s needs a directory\n", a.c_str());
        PrintCommandList(stderr);
        return kExitBadArguments;
      }
      leadingConfig = {"--config", args[at + 1]};
      at += 2;
    } else if (a.rfind("--config=", 0) == 0 || (a.rfind("-C", 0) == 0 && a.size() > 2)) {
      // Cuts off the prefix, 2 characters for "-C/d" and 9 for "--config=/d"; both leave "/d".
      leadingConfig = {"--config", a.substr(a[1] == 'C' ? 2 : 9)};
      ++at;
    } else {
      break;
    }
  }
  // No command at all is a bad argument, unlike the word "help", so the list goes to standard
  // error.
  if (at >= args.size()) {
    PrintCommandList(stderr);
    return kExitBadArguments;
  }
  const std::string& name = args[at];
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  // Handled before the table is searched, so "quorvan --help report" does the same as "quorvan
  // help report". A leading config option plays no part here.
  if (name == "--help" || name == "-h" || name == "help") return RunHelp(rest);
  if (name == "--version" || name == "version") {
    PrintVersion();
    return kExitDone;
  }
  const Subcommand* command = FindIn(Table(), name);
  if (!command) return UnknownCommand(name);
  return RunSubcommand(*command, name, rest, leadingConfig);
}

}  // namespace cli

}  // namespace quorvan
