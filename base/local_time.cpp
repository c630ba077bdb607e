#include "base/local_time.h"

#include <ctime>
#include <initializer_list>

namespace quorvan {

namespace {
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

long UtcOffsetAt(int64_t t) { return LocalCalendar(t).tm_gmtoff; }

thread_local CachedLocalCalendar* threadCalendar = nullptr;

bool PlainLocalCalendar(int64_t time, std::tm& fields) {
  const time_t tt = static_cast<time_t>(time);
  fields = std::tm{};
  return localtime_r(&tt, &fields) != nullptr;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The fields of a time at a known UTC offset, in the proleptic Gregorian
// calendar as localtime_r counts; the zone's name and daylight-saving flag
// come from a time of the same offset.
std::tm FieldsAtOffset(int64_t time, const std::tm& sameOffset) {
  const int64_t local = time + sameOffset.tm_gmtoff;
  const int64_t days = FloorDiv(local, kDay);
  const int64_t secondOfDay = local - days * kDay;
  const CivilDate date = CivilFromDays(days);
  const int64_t year = date.year, month = date.month, day = date.day;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static const int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  std::tm fields = sameOffset;
  fields.tm_year = static_cast<int>(year - 1900);
  fields.tm_mon = static_cast<int>(month - 1);
  fields.tm_mday = static_cast<int>(day);
  fields.tm_hour = static_cast<int>(secondOfDay / kHour);
  fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  fields.tm_sec = static_cast<int>(secondOfDay % 60);
  fields.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  fields.tm_yday = kDaysBeforeMonth[month - 1] + static_cast<int>(day) - 1 + (leap && month > 2 ? 1 : 0);
  return fields;
}

bool SameFields(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday &&
         a.tm_isdst == b.tm_isdst && a.tm_gmtoff == b.tm_gmtoff;
}
}  // namespace

int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;  // from March 1
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(int64_t days) {
  // In eras of 400 years.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // from March 1
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

CachedLocalCalendar::CachedLocalCalendar() : outer_(threadCalendar) { threadCalendar = this; }

CachedLocalCalendar::~CachedLocalCalendar() { threadCalendar = outer_; }

// The offset found at the start, the middle and the end of an hour holds for
// all of it (no zone changes its offset twice within an hour), and the fields
// worked out from it must be localtime_r's at those three times, which they
// are not in a zone that counts leap seconds: such an hour asks localtime_r
// for every time.
bool CachedLocalCalendar::Fields(int64_t time, std::tm& fields) {
  const int64_t start = FloorDiv(time, kHour) * kHour;
  if (!valid_ || start != start_) {
    valid_ = true;
    start_ = start;
    exact_ = Plain(start, hour_);
    for (const int64_t probe : {start, start + kHour / 2, start + kHour - 1}) {
      std::tm plain;
      exact_ = exact_ && Plain(probe, plain) && SameFields(plain, FieldsAtOffset(probe, hour_));
    }
  }
  if (!exact_) return Plain(time, fields);
  fields = FieldsAtOffset(time, hour_);
  return true;
}

bool CachedLocalCalendar::Plain(int64_t time, std::tm& fields) {
  ++localtimeCalls_;
  return PlainLocalCalendar(time, fields);
}

bool LocalCalendarOf(int64_t time, std::tm& fields) {
  if (threadCalendar) return threadCalendar->Fields(time, fields);
  return PlainLocalCalendar(time, fields);
}

bool IsCalendarDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::tm LocalCalendar(int64_t time) {
  std::tm fields{};
  if (!LocalCalendarOf(time, fields)) fields = std::tm{};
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

}  // namespace quorvan
