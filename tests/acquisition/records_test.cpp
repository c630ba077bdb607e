/*
 * Pins down how one RMC sentence becomes a CGps sample and how the sorted sample array and the
 * time and degree helpers behave. The parameterised test feeds each sentence in kRmcCases to Init
 * and compares the parsed fields with the table. Array tests build their input through
 * ArrayWithTimes, which adds samples in the order given, so a test that needs sorted times must
 * list them so or call Sort. The remaining tests check conversions against fixed numbers or
 * against timegm.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "acquisition/gps_records.h"
#include "base/local_time.h"

using namespace quorvan;

namespace {

int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 leaves it to mktime to decide whether summer time applies. mktime also normalises fields
  // outside their range, which the table uses: month 0 of 2000 comes out as December 1999.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// One sentence and what Init must make of it. The clock and date fields are the raw parsed values,
// so they may lie outside their usual range, while time is the normalised instant.
struct RmcCase {
  const char* name;
  const char* line;
  int hour, minute, second, day, month, year, valid;
  float latitude, longitude, speed, course;
  int64_t time;
};

class RmcParse : public testing::TestWithParam<RmcCase> {};

TEST_P(RmcParse, FieldsAndTime) {
  const RmcCase& c = GetParam();
  CGps sample;
  // Set to nonzero beforehand, so the checks for 0 below show that Init resets both fields instead
  // of leaving them as they were.
  sample.flags = 7;
  sample.distance = 3;
  EXPECT_EQ(sample.Init(c.line, 1), 1);
  EXPECT_EQ(sample.hour, c.hour);
  EXPECT_EQ(sample.minute, c.minute);
  EXPECT_EQ(sample.second, c.second);
  EXPECT_EQ(sample.day, c.day);
  EXPECT_EQ(sample.month, c.month);
  EXPECT_EQ(sample.year, c.year);
  EXPECT_EQ(sample.valid, c.valid);
  EXPECT_EQ(sample.latitude, c.latitude);
  // -0.0f equals 0.0f under EXPECT_EQ, so the sign needs a check of its own. In the StatusV case
  // the empty hemisphere fields give -0.0f.
  EXPECT_EQ(std::signbit(sample.latitude), std::signbit(c.latitude));
  EXPECT_EQ(sample.longitude, c.longitude);
  EXPECT_EQ(std::signbit(sample.longitude), std::signbit(c.longitude));
  // Speed is converted from knots to km/h, 10.0 * 1.852 = 18.52, so it is compared with a
  // tolerance for float rounding.
  EXPECT_FLOAT_EQ(sample.speed, c.speed);
  EXPECT_EQ(sample.course, c.course);
  EXPECT_EQ(sample.time, c.time);
  EXPECT_EQ(sample.flags, 0u);
  EXPECT_EQ(sample.distance, 0.0f);
  // This is the second argument passed to Init above, not something read from the sentence.
  EXPECT_EQ(sample.powerOn, 1);
}

// Hours are the sentence's UTC plus nine with no wrap: 23 becomes 32 and the day stays 31, and
// only time rolls over, to 08:00 on 1 January 2013. Seconds are rounded, so 59.60 is stored as 60
// and time moves on to 10:16:00. Local runs while these constants are initialised, before main,
// and so uses the time zone the process starts with.
const RmcCase kRmcCases[] = {
    {"HourAndYearRollOver", "$GPRMC,230000,A,3730.0000,N,13946.0000,E,10.0,90.0,311212,,,A*00", 32, 0, 0, 31, 12, 12, 1,
     3730.0f, 13946.0f, 18.52f, 90.0f, Local(2013, 1, 1, 8, 0, 0)},
    {"SecondsRoundUpIntoNextMinute", "$GPRMC,011559.60,A,3541.1,N,13945.6,E,0,0,150312,,", 10, 15, 60, 15, 3, 12, 1,
     3541.1f, 13945.6f, 0.0f, 0.0f, Local(2012, 3, 15, 10, 16, 0)},
    {"SecondsRoundDown", "$GPRMC,011559.40,A,3541.1,N,13945.6,E,0,0,150312,,", 10, 15, 59, 15, 3, 12, 1, 3541.1f,
     13945.6f, 0.0f, 0.0f, Local(2012, 3, 15, 10, 15, 59)},
    {"Year69Is2069", "$GPRMC,000000,A,1,N,1,E,,,010169", 9, 0, 0, 1, 1, 69, 1, 1.0f, 1.0f, 0.0f, 0.0f,
     Local(2069, 1, 1, 9, 0, 0)},
    {"Year70Is1970", "$GPRMC,000000,A,1,N,1,E,,,010170", 9, 0, 0, 1, 1, 70, 1, 1.0f, 1.0f, 0.0f, 0.0f,
     Local(1970, 1, 1, 9, 0, 0)},
    {"StatusVWithEmptyFields", "$GPRMC,123456,V,,,,,,,020304,,,N*53", 21, 34, 56, 2, 3, 4, 0, -0.0f, -0.0f, 0.0f, 0.0f,
     Local(2004, 3, 2, 21, 34, 56)},
    {"SouthAndWest", "$GPRMC,120000,A,3351.5000,S,15112.0000,W,1.0,359.9,010115", 21, 0, 0, 1, 1, 15, 1, -3351.5f,
     -15112.0f, 1.852f, 359.9f, Local(2015, 1, 1, 21, 0, 0)},
    {"FieldsCountFromLineStartAfterATimeStamp", "12:00 $GPRMC,000000,A,1,N,2,E,3,4,050607", 9, 0, 0, 5, 6, 7, 1, 1.0f,
     2.0f, 5.556f, 4.0f, Local(2007, 6, 5, 9, 0, 0)},
    {"LenientNumbersTakeLeadingDigits", "$GNRMC, 1x0000,A,12.5junk,N,abc,E,2e1,  7,01x1x9", 10, 0, 0, 1, 0, 0, 1, 12.5f,
     0.0f, 37.04f, 7.0f, Local(2000, 0, 1, 10, 0, 0)},
};
// GoogleTest builds test names from these strings, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, RmcParse, testing::ValuesIn(kRmcCases),
                         [](const testing::TestParamInfo<RmcCase>& info) { return std::string(info.param.name); });

CSortGpsArray ArrayWithTimes(std::initializer_list<int64_t> times) {
  CSortGpsArray array;
  for (int64_t t : times) {
    CGps s;
    s.time = t;
    array.Add(s);
  }
  return array;
}

TEST(SortGpsArray, FindByTimeGivesMatchOrInsertionIndex) {
  struct Case {
    CSortGpsArray array;
    int64_t key;
    int found, index;
  };
  const Case cases[] = {
      {ArrayWithTimes({}), 5, 0, 0},
      {ArrayWithTimes({10, 20, 30}), 40, 0, 3},
      {ArrayWithTimes({10, 20, 30}), 5, 0, 0},
      {ArrayWithTimes({10, 20, 30}), 25, 0, 2},
      {ArrayWithTimes({10, 20, 30}), 20, 1, 1},
      {ArrayWithTimes({10, 20, 30, 40}), 10, 1, 0},
  };
  for (const Case& c : cases) {
    // A value FindByTime has no reason to return, so an index it failed to write would show up. On
    // a miss the index is where the key belongs: 25 in {10, 20, 30} gives 2, and 40 gives 3, the
    // size.
    int index = -7;
    EXPECT_EQ(c.array.FindByTime(c.key, index), c.found) << "key " << c.key;
    EXPECT_EQ(index, c.index) << "key " << c.key;
  }
}

TEST(SortGpsArray, SortOrdersByTimeAndKeepsEqualTimesInOrder) {
  CSortGpsArray array = ArrayWithTimes({30, 10, 20, 10});
  // Marks the two samples of time 10 by their order of arrival. An unstable sort could swap them
  // and put course 2 first.
  array[1].course = 1;
  array[3].course = 2;
  array.Sort();
  ASSERT_EQ(array.GetSize(), 4);
  EXPECT_EQ(array[0].time, 10);
  EXPECT_EQ(array[0].course, 1);
  EXPECT_EQ(array[1].course, 2);
  EXPECT_EQ(array[3].time, 30);
}

TEST(SortGpsArray, InsertAndAppendCopySamples) {
  CSortGpsArray a = ArrayWithTimes({1, 3});
  CGps two;
  two.time = 2;
  two.address = "here";
  a.InsertAt(1, two);
  CSortGpsArray b = ArrayWithTimes({4});
  a.Append(b);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[1].address, "here");
  EXPECT_EQ(a[3].time, 4);
  EXPECT_EQ(b.GetSize(), 1);
}

TEST(Records, NewSampleIsZeroButValid) {
  CGps s;
  // The one flag that does not start at 0: a sample counts as valid until something says
  // otherwise.
  EXPECT_EQ(s.valid, 1);
  EXPECT_EQ(s.flags, 0u);
  EXPECT_EQ(s.time, 0);
  EXPECT_TRUE(s.address.empty());
  s.SetAddress("Ginza");
  EXPECT_EQ(s.addressSet, 1);
  EXPECT_EQ(s.GetAddress(), "Ginza");
}

TEST(Records, NmeaToDegreesWorksInSinglePrecision) {
  // The digits after the point are minutes, not a decimal fraction: 37.30 is 37 degrees 30
  // minutes, so 30 / 60 gives 37.5. Likewise 127.015 holds 1.5 minutes, which gives 127.025.
  EXPECT_FLOAT_EQ(NmeaToDegrees(37.3f), 37.5f);
  EXPECT_FLOAT_EQ(NmeaToDegrees(127.015f), 127.025f);
  EXPECT_FLOAT_EQ(NmeaToDegrees(-37.30f), -37.5f);
}

// A damaged sentence can hold any number as a position; the integer part of
// a value beyond the range of int is still the value itself.
TEST(Records, NmeaToDegreesOfValuesBeyondIntKeepsTheirIntegerPart) {
  EXPECT_FLOAT_EQ(NmeaToDegrees(3.0e9f), 3.0e9f);
  EXPECT_FLOAT_EQ(NmeaToDegrees(-5.0e12f), -5.0e12f);
  EXPECT_TRUE(std::isnan(NmeaToDegrees(std::numeric_limits<float>::quiet_NaN())));
}

// The UTC of a clock reading is what timegm gives for the reading less nine
// hours, fields past their ranges included (an hour of 9-32, a month of 13).
TEST(Records, ClockReadingUtcCountsAsTimegm) {
  for (const int year : {1970, 1999, 2000, 2024, 2026, 2069, 2100})
    for (const int month : {0, 1, 2, 3, 12, 13})
      for (const int day : {1, 28, 29, 31})
        for (const int hour : {0, 8, 9, 32}) {
          std::tm t{};
          t.tm_year = year - 1900;
          t.tm_mon = month - 1;
          t.tm_mday = day;
          t.tm_hour = hour - 9;
          t.tm_min = 59;
          // Minute 59 with second 60 carries into the next hour in every combination. Hour 0 less
          // nine also steps back a day, and 2000 and 2100 differ in whether February has a 29th.
          t.tm_sec = 60;
          EXPECT_EQ(ClockReadingUtc(year, month, day, hour, 59, 60), static_cast<int64_t>(timegm(&t)))
              << year << "-" << month << "-" << day << " " << hour;
        }
}

TEST(Records, TwoDigitYears) {
  EXPECT_EQ(FullYearFromTwoDigits(0), 2000);
  // The century changes between these two values: up to 69 counts from 2000, and from 70 on counts
  // from 1900.
  EXPECT_EQ(FullYearFromTwoDigits(69), 2069);
  EXPECT_EQ(FullYearFromTwoDigits(70), 1970);
  EXPECT_EQ(FullYearFromTwoDigits(99), 1999);
}

}  // namespace
