/*
 * Defines the one cancel flag the whole process shares, initially clear.
 */
#include "base/run_control.h"

std::atomic<int> cancelRequested{0};
