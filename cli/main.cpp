// quorvan: the analysis runs and reports of Quorvan Analysis without a window.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_table.h"

using namespace quorvan;

namespace {

// Results that did not all reach standard output (a full disk or device)
// fail the command, with the cause, whatever the command itself returned.
// A failed write keeps its data buffered, so the last flush fails again and
// tells why.
int ExitAfterOutput(int status) {
  errno = 0;
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
  int error = errno;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (!failed) return status;
  cli::SayOutputNotWritten(error);
  return status != cli::kExitDone ? status : cli::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  return ExitAfterOutput(cli::RunQuorvan(std::vector<std::string>(argv + 1, argv + argc)));
}
