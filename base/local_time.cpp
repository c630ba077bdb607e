#include "base/local_time.h"

#include <ctime>

namespace {
constexpr int64_t kHour = 3600;

long UtcOffsetAt(int64_t t) { return LocalCalendar(t).tm_gmtoff; }
}  // namespace

bool IsCalendarDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::tm LocalCalendar(int64_t time) {
  const time_t tt = static_cast<time_t>(time);
  std::tm fields{};
  localtime_r(&tt, &fields);
  return fields;
}

int64_t LocalTimeFromFields(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&fields));
}

// mktime is slow (without TZ set it re-examines the zone file on every call),
// so one call per hour of data gives the start of the hour and the minutes and
// seconds are added to it. That is exact only while the UTC offset stays the
// same from an hour before to just past the end of the hour: an hour next to a
// change of daylight saving (skipped or repeated local times) goes to mktime
// for every value, as do fields outside their usual range.
int64_t LocalTimeCache::Convert(int year, int month, int day, int hour, int minute, int second) {
  if (minute < 0 || minute > 59 || second < 0 || second > 60)
    return LocalTimeFromFields(year, month, day, hour, minute, second);
  if (!valid_ || year != year_ || month != month_ || day != day_ || hour != hour_) {
    valid_ = true;
    year_ = year;
    month_ = month;
    day_ = day;
    hour_ = hour;
    base_ = LocalTimeFromFields(year, month, day, hour, 0, 0);
    const long offset = UtcOffsetAt(base_);
    exact_ = UtcOffsetAt(base_ - kHour) == offset && UtcOffsetAt(base_ + kHour + 61) == offset;
  }
  if (!exact_) return LocalTimeFromFields(year, month, day, hour, minute, second);
  return base_ + minute * 60 + second;
}
