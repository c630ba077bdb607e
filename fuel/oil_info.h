#pragma once
// One fuel fill-up as the fuel table and the store exchange it, and its link
// to the track.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace quorvan {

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

// The same two-decimal rounding as printing with "%.2f", independent of the
// process locale.
inline double RoundToCents(float value) {
  char text[64];
  auto printed = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 2);
  double rounded = 0;
  std::from_chars(text, printed.ptr, rounded);
  return rounded;
}

// A quantity the store keeps as given: to the cent, within the stated range.
inline bool IsStorableQuantity(float quantity) {
  if (!std::isfinite(quantity)) return false;
  const double cents = RoundToCents(quantity) * 100;
  return cents >= kMinQuantityCents - 0.5 && cents <= kMaxQuantityCents + 0.5;
}

// A number with a point whatever the process locale: the shortest text that
// reads back as the same float, or with that many decimals.
inline std::string QuantityNumberText(double value, int decimals = -1) {
  char text[64];
  auto printed = decimals < 0
                     ? std::to_chars(text, text + sizeof text, static_cast<float>(value), std::chars_format::general)
                     : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, printed.ptr);
}

inline std::string LowestQuantityText() { return QuantityNumberText(kMinQuantityCents / 100.0, 2); }
inline std::string HighestQuantityText() { return QuantityNumberText(kMaxQuantityCents / 100.0, 2); }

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

}  // namespace quorvan
