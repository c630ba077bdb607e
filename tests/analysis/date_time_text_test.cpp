#include "analysis/date_time_text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "tests/analysis/analysis_fixture.h"

using namespace analysis_test;

namespace {

// Sets ICU's default locale for the life of the object.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : old_(icu::Locale::getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
  }
  ~ScopedLocale() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(old_, status);
  }

 private:
  icu::Locale old_;
};

CGps SampleAt(int year, int month, int day, int hour, int minute, int second) {
  CGps g;
  g.time = LocalTimeFromFields(year, month, day, hour, minute, second);
  return g;
}

TEST(DateTimeText, SystemStyleFollowsTheLocale) {
  ScopedTimeZone zone("Asia/Tokyo");
  const CGps sample = SampleAt(2011, 3, 5, 8, 15, 30);
  const DateTimeStyle system;
  {
    ScopedLocale locale("en_US");
    EXPECT_EQ(SampleDateText(sample, system), "3/5/11");
    const std::string time = SampleTimeText(sample, system);
    EXPECT_EQ(time.substr(0, 7), "8:15:30");
    EXPECT_NE(time.find("AM"), std::string::npos);
    EXPECT_EQ(LocaleDateTimeText("11-03-05", false), "3/5/11");
    EXPECT_EQ(LocaleDateTimeText("2011-03-05", false), "3/5/11");
  }
  {
    ScopedLocale locale("ja_JP");
    EXPECT_EQ(SampleDateText(sample, system), "2011/03/05");
    EXPECT_EQ(SampleTimeText(sample, system), "8:15:30");
    EXPECT_EQ(LocaleDateTimeText("20:05:09", true), "20:05:09");
    // Two-digit years read as the track reads them: 69 is 2069, 70 is 1970.
    EXPECT_EQ(LocaleDateTimeText("69-01-02", false), "2069/01/02");
    EXPECT_EQ(LocaleDateTimeText("70-01-02", false), "1970/01/02");
  }
}

TEST(DateTimeText, UnreadableTextsGiveEmptyCells) {
  ScopedLocale locale("en_US");
  for (const char* bad : {"", "2011-13-05", "2011-02-30", "11/03/05", "abc", "2011-03-05x"}) {
    EXPECT_EQ(LocaleDateTimeText(bad, false), "") << bad;
  }
  for (const char* bad : {"", "24:00:00", "12:60", "12", "1:2:3:4"}) {
    EXPECT_EQ(LocaleDateTimeText(bad, true), "") << bad;
  }
  EXPECT_NE(LocaleDateTimeText("2012-02-29", false), "");
}

TEST(DateTimeText, CustomStyleUsesTheSeparators) {
  ScopedTimeZone zone("Asia/Tokyo");
  DateTimeStyle custom;
  custom.dateTimeMode = 0;
  custom.dateSeparator = ".";
  const CGps sample = SampleAt(2011, 3, 5, 8, 15, 30);
  EXPECT_EQ(SampleDateText(sample, custom), "11.03.05");
  EXPECT_EQ(SampleTimeText(sample, custom), "08:15:30");
  DateTimeStyle modeTwo;  // any mode but 1 is the custom style
  modeTwo.dateTimeMode = 2;
  EXPECT_EQ(SampleDateText(sample, modeTwo), "11-03-05");
}

TEST(DateTimeText, LocalTimeAcrossDaylightSaving) {
  ScopedTimeZone zone("Europe/Berlin");
  DateTimeStyle custom;
  custom.dateTimeMode = 0;
  // 2026-03-29 01:59:59 CET is followed one second later by 03:00:00 CEST.
  CGps before = SampleAt(2026, 3, 29, 1, 59, 59);
  CGps after = before;
  after.time += 1;
  EXPECT_EQ(SampleTimeText(before, custom), "01:59:59");
  EXPECT_EQ(SampleTimeText(after, custom), "03:00:00");
  ScopedLocale locale("ja_JP");
  EXPECT_EQ(SampleTimeText(after, DateTimeStyle{}), "3:00:00");
  EXPECT_EQ(SampleDateText(after, DateTimeStyle{}), "2026/03/29");
}

TEST(DateTimeText, StyleFromSkin) {
  TempDir dir;
  CSkinManager skin;
  auto texts = DefaultSkinTexts();
  texts["SystemFormat"] = "0,0,0,0,0";
  texts["CustomDate"] = "0,0,0,0,.";
  texts["CustomTime"] = "0,0,0,0,h";
  LoadSkin(skin, dir, texts);
  DateTimeStyle style = DateTimeStyleFromSkin(skin);
  EXPECT_EQ(style.dateTimeMode, 0);
  EXPECT_EQ(style.dateSeparator, ".");
  EXPECT_EQ(style.timeSeparator, "h");

  texts["SystemFormat"] = "0,0,0,0,1";
  LoadSkin(skin, dir, texts);
  style = DateTimeStyleFromSkin(skin);
  EXPECT_EQ(style.dateTimeMode, 1);
  EXPECT_EQ(style.dateSeparator, "-");

  // The separator is the first character, whatever its script; an empty
  // text keeps the default.
  texts["SystemFormat"] = "0,0,0,0,0";
  texts["CustomDate"] = "0,0,0,0,年月";
  texts.erase("CustomTime");
  LoadSkin(skin, dir, texts);
  style = DateTimeStyleFromSkin(skin);
  EXPECT_EQ(style.dateTimeMode, 0);
  EXPECT_EQ(style.dateSeparator, "年");
  EXPECT_EQ(style.timeSeparator, ":");

  texts["CustomDate"] = "0,0,0,0,";
  texts["CustomTime"] = "0,0,0,0,時";
  LoadSkin(skin, dir, texts);
  style = DateTimeStyleFromSkin(skin);
  EXPECT_EQ(style.dateSeparator, "-");
  EXPECT_EQ(style.timeSeparator, "時");
  ScopedTimeZone zone("Asia/Tokyo");
  const CGps sample = SampleAt(2011, 3, 5, 8, 15, 30);
  EXPECT_EQ(SampleDateText(sample, style), "11-03-05");
  EXPECT_EQ(SampleTimeText(sample, style), "08時15時30");
}

TEST(DateTimeText, LocaleTextsReadBack) {
  for (const char* name : {"en_US", "ja_JP", "de_DE"}) {
    ScopedLocale locale(name);
    GridDateTime value;
    ASSERT_TRUE(ReadLocaleDateTimeText(LocaleDateText(2026, 12, 14), false, value)) << name;
    EXPECT_EQ(value.year, 2026);
    EXPECT_EQ(value.month, 12);
    EXPECT_EQ(value.day, 14);
    ASSERT_TRUE(ReadLocaleDateTimeText(LocaleTimeText(18, 5, 9), true, value)) << name;
    EXPECT_EQ(value.hour, 18);
    EXPECT_EQ(value.minute, 5);
    EXPECT_EQ(value.second, 9);
    EXPECT_FALSE(ReadLocaleDateTimeText("not a date", false, value));
  }
}

}  // namespace
