#pragma once
#include <cstdint>

namespace quorvan {

// Differences of neighbouring sample times are taken on the low 32 bits of
// both times, as a signed 32-bit number, as the analysis has always done;
// between neighbours they are small.
inline int32_t LowTimeDifference(int64_t later, int64_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

}  // namespace quorvan
