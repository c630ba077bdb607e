#pragma once
// Calendar fields to seconds by the local-time rule of mktime (daylight saving
// decided by the C library), with a cache so that a log of millions of lines
// calls mktime about once per hour of data.
#include <cstdint>
#include <ctime>

namespace quorvan {

// Two-digit years: 00-69 are 2000-2069, 70-99 are 1970-1999. Returns the full year.
inline int FullYearFromTwoDigits(int yy) { return 1900 + ((yy + 30) % 100 + 70); }

// mktime of the fields with tm_isdst = -1; fields out of their usual range
// roll over as mktime normalises them. year is the full year.
int64_t LocalTimeFromFields(int year, int month, int day, int hour, int minute, int second);

// Days from 1970-01-01 to year-month-day in the proleptic Gregorian calendar
// (negative before it).
int64_t DaysFromCivil(int year, int month, int day);
// The reverse: the date of a count of days from 1970-01-01.
struct CivilDate {
  int64_t year = 0;
  int month = 0, day = 0;
};
CivilDate CivilFromDays(int64_t days);

// Whether year-month-day names a day of the Gregorian calendar.
bool IsCalendarDate(int year, int month, int day);

// The local calendar fields of a time (localtime_r); false when the time has
// none (a year past what the fields hold). While a CachedLocalCalendar lives
// on the calling thread the answer comes from its cache.
bool LocalCalendarOf(int64_t time, std::tm& fields);
// The same, all fields zero for a time without any.
std::tm LocalCalendar(int64_t time);

// For work that asks for the fields of many times in a row (the rows of a
// table of a month of samples), during which the time zone stays as it is:
// while it lives, LocalCalendarOf on its thread calls localtime_r about once
// per hour of times asked for, and works the rest out from that hour's UTC
// offset. localtime_r takes a lock that every thread shares, so that tables
// built side by side would otherwise wait for one another. Scopes may nest.
class CachedLocalCalendar {
 public:
  CachedLocalCalendar();
  ~CachedLocalCalendar();
  CachedLocalCalendar(const CachedLocalCalendar&) = delete;
  CachedLocalCalendar& operator=(const CachedLocalCalendar&) = delete;

  bool Fields(int64_t time, std::tm& fields);
  // How often it asked localtime_r so far.
  int LocaltimeCalls() const { return localtimeCalls_; }

 private:
  bool Plain(int64_t time, std::tm& fields);

  CachedLocalCalendar* outer_;
  int localtimeCalls_ = 0;
  bool valid_ = false;
  bool exact_ = false;  // every time of the cached hour has the offset below
  int64_t start_ = 0;   // the cached hour: [start_, start_ + 3600) in UTC seconds
  std::tm hour_{};      // localtime_r of start_
};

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

}  // namespace quorvan
