// quorvan: the analysis runs and reports of Quorvan Analysis without a window.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const CommandArgs&);
  const char* summary;
};

const Command kCommands[] = {
    {"track", RunTrackCommand, "print the merged track of GPS logs"},
    {"fuel", RunFuelCommand, "list, add, change and delete fuel fill-ups"},
};

void PrintUsage(FILE* to) {
  std::fprintf(to, "usage: quorvan COMMAND [OPTIONS]\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(to, "\n'quorvan COMMAND --help' explains a command's options.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    PrintUsage(stdout);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (!std::strcmp(argv[1], c.name)) return c.run(CommandArgs(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "quorvan: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
