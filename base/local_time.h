#pragma once
// Calendar fields to seconds by the local-time rule of mktime (daylight saving
// decided by the C library), with a cache so that a log of millions of lines
// calls mktime about once per hour of data.
#include <cstdint>
#include <ctime>

// Two-digit years: 00-69 are 2000-2069, 70-99 are 1970-1999. Returns the full year.
inline int FullYearFromTwoDigits(int yy) { return 1900 + ((yy + 30) % 100 + 70); }

// mktime of the fields with tm_isdst = -1; fields out of their usual range
// roll over as mktime normalises them. year is the full year.
int64_t LocalTimeFromFields(int year, int month, int day, int hour, int minute, int second);

// Whether year-month-day names a day of the Gregorian calendar.
bool IsCalendarDate(int year, int month, int day);

// The local calendar fields of a time (localtime_r).
std::tm LocalCalendar(int64_t time);

// The same result through a small cache of whole hours; give each thread its
// own instance.
class LocalTimeCache {
 public:
  int64_t Convert(int year, int month, int day, int hour, int minute, int second);

 private:
  bool valid_ = false;
  bool exact_ = false;  // the cached hour holds no change of UTC offset
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0;
  int64_t base_ = 0;  // seconds of hour:00:00
};
