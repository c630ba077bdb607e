#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/local_time.h"
#include "tests/support/scoped_time_zone.h"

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

}  // namespace
