#include "acquisition/gps_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "base/lenient_numbers.h"
#include "base/local_time.h"

namespace quorvan {

namespace {
constexpr double kKnotsToKmh = 1.852;
constexpr int kUtcToJapanHours = 9;  // fixes are entered on the UTC+9 clock
constexpr int kRmcFields = 10;       // tag, time, status, lat, N/S, lon, E/W, speed, course, date

// Splits the line at commas; fields past the end read as empty text.
std::array<std::string_view, kRmcFields> SplitRmcFields(std::string_view line) {
  std::array<std::string_view, kRmcFields> fields{};
  size_t start = 0;
  int field = 0;
  for (size_t i = 0; i < line.size() && field < kRmcFields - 1; ++i) {
    if (line[i] != ',') continue;
    fields[static_cast<size_t>(field++)] = line.substr(start, i - start);
    start = i + 1;
  }
  // The last field read runs to the next comma or the end of the line.
  std::string_view rest = line.substr(std::min(start, line.size()));
  fields[static_cast<size_t>(field)] = rest.substr(0, rest.find(','));
  return fields;
}

std::string_view Chars(std::string_view field, size_t first, size_t count) {
  return first < field.size() ? field.substr(first, count) : std::string_view{};
}

char FirstChar(std::string_view field) { return field.empty() ? '\0' : field[0]; }
}  // namespace

int CGps::Init(std::string_view line, int powerOnFlag, LocalTimeCache* times) {
  const auto f = SplitRmcFields(line);
  hour = static_cast<int8_t>(LenientInt(Chars(f[1], 0, 2)) + kUtcToJapanHours);
  minute = static_cast<int8_t>(LenientInt(Chars(f[1], 2, 2)));
  second = static_cast<int8_t>(TruncateToInt(LenientDouble(Chars(f[1], 4, 5)) + 0.5));
  valid = FirstChar(f[2]) == 'A' ? 1 : 0;
  latitude = static_cast<float>(LenientDouble(f[3]));
  if (FirstChar(f[4]) != 'N') latitude = -latitude;
  longitude = static_cast<float>(LenientDouble(f[5]));
  if (FirstChar(f[6]) != 'E') longitude = -longitude;
  speed = static_cast<float>(LenientDouble(f[7]) * kKnotsToKmh);
  course = static_cast<float>(LenientDouble(f[8]));
  day = static_cast<int8_t>(LenientInt(Chars(f[9], 0, 2)));
  month = static_cast<int8_t>(LenientInt(Chars(f[9], 2, 2)));
  year = static_cast<int8_t>(LenientInt(Chars(f[9], 4, 2)));
  const int fullYear = FullYearFromTwoDigits(year);
  time = times ? times->Convert(fullYear, month, day, hour, minute, second)
               : LocalTimeFromFields(fullYear, month, day, hour, minute, second);
  flags = 0;
  distance = 0;
  fuelEconomy = 0;
  addressSet = 0;
  powerOn = powerOnFlag;
  return 1;
}

void CSortGpsArray::Sort() {
  std::stable_sort(samples_.begin(), samples_.end(), [](const CGps& a, const CGps& b) { return a.time < b.time; });
}

int CSortGpsArray::FindByTime(int64_t time, int& index) const {
  return FindTimeIndex(
             GetSize(), time, [this](int i) { return samples_[static_cast<size_t>(i)].time; }, index)
             ? 1
             : 0;
}

float NmeaToDegrees(float v) {
  // Truncated as a float: a damaged sentence may hold a position no int can
  // hold, and converting that to int has no defined result.
  const float degrees = std::trunc(v);
  const float minutes = (v - degrees) * 100.0f;
  return degrees + minutes / 60.0f;
}

namespace {

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar, as
// timegm counts them (a month past 12 counts on into the next years), in
// arithmetic alone: timegm takes the zone's lock, which the threads that
// write a long track would queue for.
int64_t DaysSinceEpoch(int64_t year, int64_t month, int64_t day) {
  year += (month > 0 ? month - 1 : month - 12) / 12;
  month = ((month - 1) % 12 + 12) % 12 + 1;
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

int64_t ClockReadingUtc(int year, int month, int day, int hour, int minute, int second) {
  return DaysSinceEpoch(year, month, day) * 86400 + (hour - 9) * 3600 + minute * 60 + int64_t{second};
}

bool HasUtcTime(const CGps& s) { return IsCalendarDate(FullYearFromTwoDigits(s.year), s.month, s.day); }

std::optional<int64_t> SampleUtcTime(const CGps& s, LocalTimeCache* times) {
  if (!HasUtcTime(s)) return std::nullopt;
  const int year = FullYearFromTwoDigits(s.year);
  const int64_t utc = ClockReadingUtc(year, s.month, s.day, s.hour, s.minute, s.second);
  LocalTimeCache ownCache;
  LocalTimeCache& cache = times ? *times : ownCache;
  const int64_t fieldsTime = cache.Convert(year, s.month, s.day, s.hour, s.minute, s.second);
  return utc + (s.time - fieldsTime);
}

}  // namespace quorvan
