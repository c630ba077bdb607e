#include <cstdio>

#include "cli/commands.h"

int RunTrackCommand(const CommandArgs&) {
  std::fprintf(stderr, "quorvan track: not available in this build\n");
  return 1;
}
