#pragma once
// One fuel fill-up as the fuel table and the store exchange it, and its link
// to the track.
#include <cstdint>
#include <string>

// Change states of a fill-up: what saving does with it.
constexpr int32_t OIL_STATE_LOADED = 0;      // nothing
constexpr int32_t OIL_STATE_NEW = 1;         // insert a row
constexpr int32_t OIL_STATE_DELETE = 16;     // delete the row
constexpr int32_t OIL_STATE_MODIFIED = 256;  // update the row

// Quantities are stored to the cent, from 0.01 up to 99,999.99: each such
// value comes back from the record's 32-bit float exactly to the cent, and no
// real fill-up comes near the top. Anything else is refused, never changed.
inline constexpr int64_t kMinQuantityCents = 1;
inline constexpr int64_t kMaxQuantityCents = 9999999;

class COilInfo {
 public:
  int32_t state = OIL_STATE_LOADED;
  int32_t recordId = -1;  // o_id; -1 while the record has no row
  std::string carInfo;    // UTF-8
  std::string fillDate;   // "%Y-%m-%d"
  std::string fillTime;   // "%H:%M:%S"
  float quantity = 0;
  float rate = 0;  // fuel economy of the stretch ending at this fill-up
};

// The join of one fuel record to the track sample at or after its time.
struct COilGps {
  int32_t oilIndex = 0;     // into the fuel record array
  int32_t sampleIndex = 0;  // into the track
};
