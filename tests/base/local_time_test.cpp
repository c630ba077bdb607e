#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>

#include "base/local_time.h"
#include "tests/support/scoped_time_zone.h"

using namespace quorvan;

namespace {

// The cache must give exactly what mktime gives, including the skipped and the
// repeated hour of a daylight-saving change, for fields in and out of range.
void ExpectCacheMatchesMktimeAround(int year, int month, int day) {
  LocalTimeCache cache;
  for (int hour = 0; hour < 34; ++hour)
    for (int minute = 0; minute < 60; minute += 7)
      for (int second : {0, 1, 30, 59, 60}) {
        const int64_t expected = LocalTimeFromFields(year, month, day, hour, minute, second);
        ASSERT_EQ(cache.Convert(year, month, day, hour, minute, second), expected)
            << year << "-" << month << "-" << day << " " << hour << ":" << minute << ":" << second;
      }
}

TEST(LocalTime, CacheMatchesMktimeAcrossDaylightSavingChanges) {
  struct Zone {
    const char* tz;
    int springMonth, springDay, autumnMonth, autumnDay;
  };
  for (const Zone& z : {Zone{"Europe/Berlin", 3, 29, 10, 25}, Zone{"America/New_York", 3, 8, 11, 1},
                        Zone{"Australia/Lord_Howe", 4, 5, 10, 4}, Zone{"Asia/Tokyo", 1, 1, 7, 1}}) {
    ScopedTimeZone zone(z.tz);
    SCOPED_TRACE(z.tz);
    ExpectCacheMatchesMktimeAround(2026, z.springMonth, z.springDay);
    ExpectCacheMatchesMktimeAround(2026, z.autumnMonth, z.autumnDay);
  }
}

TEST(LocalTime, FieldsOutOfRangeRollOverLikeMktime) {
  ScopedTimeZone zone("Europe/Berlin");
  LocalTimeCache cache;
  EXPECT_EQ(cache.Convert(2012, 12, 31, 32, 0, 0), LocalTimeFromFields(2013, 1, 1, 8, 0, 0));
  EXPECT_EQ(cache.Convert(2012, 3, 15, 10, 15, 60), LocalTimeFromFields(2012, 3, 15, 10, 16, 0));
  EXPECT_EQ(cache.Convert(2012, 3, 15, 10, 99, 0), LocalTimeFromFields(2012, 3, 15, 11, 39, 0));
  EXPECT_EQ(cache.Convert(2000, 0, 0, 9, 0, 0), LocalTimeFromFields(1999, 11, 30, 9, 0, 0));
}

// The cached calendar must give every field localtime_r gives, at the
// changes of daylight saving (also half-hour ones), before 1970, far ahead,
// and in a zone that counts leap seconds.
TEST(LocalTime, CachedCalendarMatchesLocaltime) {
  struct Span {
    const char* tz;
    int64_t from;
  };
  for (const Span& span : {Span{"Europe/Berlin", 1774746000 - 86400}, Span{"Europe/Berlin", 1792890000 - 86400},
                           Span{"Australia/Lord_Howe", 1775316600 - 86400}, Span{"America/New_York", -86400 * 3},
                           Span{"Asia/Tokyo", int64_t{4102444800} - 40000}, Span{"Asia/Kolkata", 1700000000},
                           Span{"right/Europe/London", 1483228800 - 86400}, Span{"UTC", -int64_t{86400} * 365 * 400}}) {
    ScopedTimeZone zone(span.tz);
    SCOPED_TRACE(span.tz);
    const CachedLocalCalendar calendar;
    int times = 0;
    for (int64_t t = span.from; t < span.from + 2 * 86400; t += 97, ++times) {
      std::tm cached{}, plain{};
      ASSERT_TRUE(LocalCalendarOf(t, cached));
      const time_t tt = static_cast<time_t>(t);
      ASSERT_TRUE(localtime_r(&tt, &plain));
      ASSERT_EQ(std::tie(cached.tm_year, cached.tm_mon, cached.tm_mday, cached.tm_hour, cached.tm_min, cached.tm_sec,
                         cached.tm_wday, cached.tm_yday, cached.tm_isdst, cached.tm_gmtoff),
                std::tie(plain.tm_year, plain.tm_mon, plain.tm_mday, plain.tm_hour, plain.tm_min, plain.tm_sec,
                         plain.tm_wday, plain.tm_yday, plain.tm_isdst, plain.tm_gmtoff))
          << "at " << t;
      ASSERT_STREQ(cached.tm_zone, plain.tm_zone) << "at " << t;
    }
    // Only the zone with leap seconds asks localtime_r for every time.
    if (std::string(span.tz).rfind("right/", 0) != 0) {
      EXPECT_LT(calendar.LocaltimeCalls(), times / 4);
    }
  }
}

// A time zone set between two scopes is the one the second scope follows.
TEST(LocalTime, CachedCalendarFollowsTheZoneOfItsScope) {
  const int64_t noon = 1767268800;  // 2026-01-01 12:00 UTC
  int hours[2];
  const char* zones[2] = {"Asia/Tokyo", "Europe/Berlin"};
  for (int k = 0; k < 2; ++k) {
    ScopedTimeZone zone(zones[k]);
    const CachedLocalCalendar calendar;
    hours[k] = LocalCalendar(noon).tm_hour;
  }
  EXPECT_EQ(hours[0], 21);
  EXPECT_EQ(hours[1], 13);
}

}  // namespace
