// quorvan: the analysis runs and reports of Quorvan Analysis without a window.
#include <string>
#include <vector>

#include "cli/command_table.h"

int main(int argc, char** argv) { return cli::RunQuorvan(std::vector<std::string>(argv + 1, argv + argc)); }
