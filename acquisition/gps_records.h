#pragma once
// Track samples (one GPS fix each), the camera's per-second pulse records,
// and their containers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

class LocalTimeCache;

// Event marks in CGps::flags, set by the marking pass.
constexpr uint32_t GPS_FLAG_KEY = 0x00000001;         // first and last sample of a drive
constexpr uint32_t GPS_FLAG_OVERSPEED = 0x00000100;   // first and last sample of an over-speed stretch
constexpr uint32_t GPS_FLAG_ACCEL = 0x00001000;       // reached by a sudden acceleration
constexpr uint32_t GPS_FLAG_BRAKE = 0x00010000;       // reached by a sudden braking
constexpr uint32_t GPS_FLAG_PARK = 0x00100000;        // first and last sample of a stop
constexpr uint32_t GPS_FLAG_SPEED_MARK = 0x10000000;  // first sample of a speed-table interval

// One position fix of the vehicle.
class CGps {
 public:
  uint32_t flags = 0;
  int8_t year = 0;  // two digits, 00-99
  int8_t month = 0;
  int8_t day = 0;
  int8_t hour = 0;  // UTC hour + 9, not normalised (9-32)
  int8_t minute = 0;
  int8_t second = 0;    // rounded to the nearest whole second (0-60)
  int32_t valid = 1;    // 1 when the fix status is "A"
  float latitude = 0;   // ddmm.mmmm as written, negative in the south
  float longitude = 0;  // dddmm.mmmm as written, negative in the west
  float speed = 0;      // km/h
  float course = 0;     // degrees
  std::string address;  // UTF-8; empty until looked up
  int64_t time = 0;     // local-time seconds of the UTC+9 clock reading
  int32_t powerOn = 0;  // 1 on the first sample of a power-on session
  float distance = 0;   // to the next sample, thousandths of the display unit
  float fuelEconomy = 0;
  int32_t addressSet = 0;

  // Fills the sample from a line holding an RMC sentence; always returns 1.
  // A parser passes its time cache; without one every fix calls mktime.
  int Init(std::string_view line, int powerOnFlag, LocalTimeCache* times = nullptr);

  std::string GetAddress() const { return address; }
  void SetAddress(std::string text) {
    address = std::move(text);
    addressSet = 1;
  }
};

// The one binary search by time, over count samples in ascending time order
// whose times timeAt(i) gives: true and the index of a sample with that time
// (among equal times, the one the halving meets first), or false and the
// insertion index (the first later sample, or count). Every lookup by time
// goes through it, so that all of them find the same sample.
template <typename TimeAt>
bool FindTimeIndex(int count, int64_t time, TimeAt timeAt, int& index) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int64_t t = timeAt(mid);
    if (t == time) {
      index = mid;
      return true;
    }
    if (t < time)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  index = lo < count ? lo : count;
  return false;
}

// The samples of a file or of the whole track, by value, ordered by Sort.
class CSortGpsArray {
 public:
  void Sort();  // by time, ascending; equal times keep their order
  // Binary search by time: 1 and the index of a sample with that time, or 0
  // and the insertion index (first later sample, or the size).
  int FindByTime(int64_t time, int& index) const;
  void Add(const CGps& sample) { samples_.push_back(sample); }
  void InsertAt(int index, const CGps& sample) { samples_.insert(samples_.begin() + index, sample); }
  void Append(const CSortGpsArray& other) {
    samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
  }
  void RemoveAll() {
    samples_.clear();
    samples_.shrink_to_fit();
  }

  int GetSize() const { return static_cast<int>(samples_.size()); }
  bool IsEmpty() const { return samples_.empty(); }
  CGps& operator[](int i) { return samples_[static_cast<size_t>(i)]; }
  const CGps& operator[](int i) const { return samples_[static_cast<size_t>(i)]; }
  std::vector<CGps>& Samples() { return samples_; }
  const std::vector<CGps>& Samples() const { return samples_; }

 private:
  std::vector<CGps> samples_;
};

// One second of the camera's own speed measurement.
class CPulse {
 public:
  int64_t time = 0;
  double speed = 0;     // km/h
  int32_t powerOn = 0;  // a power-on was logged since the previous pulse record
};

class CPulseArray {
 public:
  void Add(const CPulse& pulse) { pulses.push_back(pulse); }
  void RemoveAll() {
    pulses.clear();
    pulses.shrink_to_fit();
  }
  int GetSize() const { return static_cast<int>(pulses.size()); }
  const CPulse& operator[](int i) const { return pulses[static_cast<size_t>(i)]; }

  std::vector<CPulse> pulses;
  int64_t clock = 0;  // time of the next pulse record
  int64_t step = 1;   // seconds added to clock after each pulse record
};

// The UTC moment of a sample, from its RMC date and time fields (UTC + 9
// hours); a sample made for a pulse second keeps the fields of the fix it was
// copied from, so its distance in time from that fix is added. Nothing when
// the fields hold no calendar date. A parser-style time cache may be given.
std::optional<int64_t> SampleUtcTime(const CGps& sample, LocalTimeCache* times = nullptr);
// Whether SampleUtcTime has an answer: the fields hold a calendar date.
bool HasUtcTime(const CGps& sample);

// The UTC moment of a reading of the clock the fixes are entered in (UTC + 9
// hours), such as a fill-up's recorded date and time; the fields need not be
// normalised.
int64_t ClockReadingUtc(int year, int month, int day, int hour, int minute, int second);

// Whether the sample has a position of its own: a valid fix that is not the
// zero of an empty sentence.
inline bool HasPosition(const CGps& sample) {
  return sample.valid == 1 && !(sample.latitude == 0 && sample.longitude == 0);
}

// Stored coordinate / 100 (degrees in the integer part, minutes / 100 in the
// fraction) to decimal degrees, in single precision.
float NmeaToDegrees(float v);

}  // namespace quorvan
