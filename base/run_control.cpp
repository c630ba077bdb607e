/*
 * Defines the one shared cancel flag, constant-initialised to zero before any code runs.
 */
#include "base/run_control.h"

namespace quorvan {

std::atomic<int> cancelRequested{0};

}  // namespace quorvan
