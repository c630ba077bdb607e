#pragma once
// Calendar arithmetic of the simulator. It never asks the C library about time
// zones, so the logs do not depend on the machine's TZ.
#include <cstdint>

namespace quorvan {

namespace logsim {

struct CivilTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

constexpr int kJapanOffsetSeconds = 9 * 3600;  // Japan has no daylight saving

// Seconds since 1970-01-01 00:00:00 UTC of a calendar time read as UTC.
std::int64_t SecondsFromCivil(const CivilTime& t);
CivilTime CivilFromSeconds(std::int64_t seconds);

inline std::int64_t UtcFromJapanTime(const CivilTime& japan) { return SecondsFromCivil(japan) - kJapanOffsetSeconds; }
inline CivilTime JapanTimeFromUtc(std::int64_t utc) { return CivilFromSeconds(utc + kJapanOffsetSeconds); }

}  // namespace logsim

}  // namespace quorvan
