#include "analysis/date_time_text.h"

#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <ctime>
#include <memory>
#include <random>

#include "tests/analysis/analysis_fixture.h"

using namespace quorvan;

using namespace analysis_test;

namespace {

// Sets ICU's default locale for the life of the object.
class ScopedLocale {
 public:
  // The old default is copied in the initializer list, before the body replaces it. Objects may be
  // nested, since each puts back what it found.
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

// The fields are local time, so the same arguments give a different g.time in another zone.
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
    // The time is checked in two pieces because the character before AM depends on ICU's locale
    // data, which may use a plain space or a narrow no-break space.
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
  // One text for each way to fail: nothing at all, a month out of range, a day the month lacks,
  // the wrong separator, letters, and a valid date with a character left over.
  for (const char* bad : {"", "2011-13-05", "2011-02-30", "11/03/05", "abc", "2011-03-05x"}) {
    EXPECT_EQ(LocaleDateTimeText(bad, false), "") << bad;
  }
  // Hour 24 and minute 60 lie just past their ranges; one field is too few and four are too many.
  for (const char* bad : {"", "24:00:00", "12:60", "12", "1:2:3:4"}) {
    EXPECT_EQ(LocaleDateTimeText(bad, true), "") << bad;
  }
  // 2012 is a leap year, so this day exists. It shows that the day check follows the calendar and
  // does not simply refuse 29 February.
  EXPECT_NE(LocaleDateTimeText("2012-02-29", false), "");
}

TEST(DateTimeText, CustomStyleUsesTheSeparators) {
  ScopedTimeZone zone("Asia/Tokyo");
  DateTimeStyle custom;
  custom.dateTimeMode = 0;
  custom.dateSeparator = ".";
  const CGps sample = SampleAt(2011, 3, 5, 8, 15, 30);
  // The custom date has a two-digit year and pads each field, so 2011-3-5 gives 11.03.05. The time
  // below keeps the default colon because only the date separator was set.
  EXPECT_EQ(SampleDateText(sample, custom), "11.03.05");
  EXPECT_EQ(SampleTimeText(sample, custom), "08:15:30");
  DateTimeStyle modeTwo;  // any mode but 1 is the custom style
  modeTwo.dateTimeMode = 2;
  EXPECT_EQ(SampleDateText(sample, modeTwo), "11-03-05");
}

// A scale's times read as the tables' times with the seconds left out, in
// every style, morning and afternoon.
TEST(DateTimeText, MinuteTimesAreTheTablesTimesWithoutSeconds) {
  ScopedTimeZone zone("Asia/Tokyo");
  DateTimeStyle custom;
  custom.dateTimeMode = 0;
  custom.timeSeparator = ".";
  struct Case {
    const char* locale;
    DateTimeStyle style;
    const char* seconds;  // the seconds field as the table writes 47 s, with its separator
  };
  for (const Case& c : {Case{"en_US", DateTimeStyle{}, ":47"}, Case{"ja_JP", DateTimeStyle{}, ":47"},
                        Case{"en_US", custom, ".47"}, Case{"en_US", IsoDateTimeStyle(), ":47"}}) {
    ScopedLocale locale(c.locale);
    // Hours 0 and 12 are where a 12-hour clock writes 12, and 8 and 23 fall on either side of
    // noon.
    for (int hour : {0, 8, 12, 23}) {
      std::string table = SampleTimeText(SampleAt(2011, 3, 5, hour, 15, 47), c.style);
      // The minute is 15 and no hour is 47, so the first match can only be the seconds field.
      const size_t at = table.find(c.seconds);
      ASSERT_NE(at, std::string::npos) << c.locale << " " << table;
      // Three characters are one separator and two digits: 8:15:47 AM without :47 is 8:15 AM. The
      // day period after the seconds has to survive. A separator longer than one byte would need
      // another count here.
      table.erase(at, 3);
      EXPECT_EQ(MinuteTimeText(hour, 15, c.style), table) << c.locale << " " << hour;
    }
  }
  ScopedLocale english("en_US");
  EXPECT_NE(MinuteTimeText(15, 5, DateTimeStyle{}).find("PM"), std::string::npos);
  // The custom style keeps the 24-hour clock even under en_US, so 15 stays 15 and no PM appears.
  EXPECT_EQ(MinuteTimeText(15, 5, custom), "15.05");
}

TEST(DateTimeText, LocalTimeAcrossDaylightSaving) {
  ScopedTimeZone zone("Europe/Berlin");
  DateTimeStyle custom;
  custom.dateTimeMode = 0;
  // 2026-03-29 01:59:59 CET is followed one second later by 03:00:00 CEST.
  CGps before = SampleAt(2026, 3, 29, 1, 59, 59);
  CGps after = before;
  // One second is added to the absolute time, not to the fields. The local clock therefore jumps
  // from 01:59:59 to 03:00:00, which fails if the offset is taken once and reused.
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
  // The value under test is the fifth comma-separated field: the mode in SystemFormat, the
  // separator in CustomDate and CustomTime.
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
  // CustomDate still holds a dot from the first load, yet mode 1 gives the default separator: the
  // custom texts count only in the custom style.
  EXPECT_EQ(style.dateSeparator, "-");

  // The separator is the first character, whatever its script; an empty
  // text keeps the default.
  texts["SystemFormat"] = "0,0,0,0,0";
  // The first character takes three bytes in UTF-8, so cutting after one byte would break it. The
  // second character is dropped.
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
  // CustomDate is present but its fifth field is empty, which gives the same default as a missing
  // entry.
  EXPECT_EQ(style.dateSeparator, "-");
  EXPECT_EQ(style.timeSeparator, "時");
  ScopedTimeZone zone("Asia/Tokyo");
  const CGps sample = SampleAt(2011, 3, 5, 8, 15, 30);
  EXPECT_EQ(SampleDateText(sample, style), "11-03-05");
  EXPECT_EQ(SampleTimeText(sample, style), "08時15時30");
}

// What ICU writes for the fields, through formatters of the test's own.
class IcuTexts {
 public:
  // Formatters and calendar all work in GMT, so the fields set in the calendar are the fields
  // written, with no daylight saving gap to shift them. The calendar takes ownership of the cloned
  // zone, while setTimeZone copies the one it is given.
  explicit IcuTexts(const icu::Locale& locale)
      : date_(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)),
        time_(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)),
        calendar_(icu::TimeZone::getGMT()->clone(), locale, status_) {
    for (icu::DateFormat* f : {date_.get(), time_.get()})
      if (f) f->setTimeZone(*icu::TimeZone::getGMT());
  }
  // Noon and, for times, 1 January 2000 are mere fillers for the half that the formatter does not
  // write.
  std::string Date(int year, int month, int day) { return Text(date_.get(), {year, month, day, 12, 0, 0}); }
  std::string Time(int hour, int minute, int second) { return Text(time_.get(), {2000, 1, 1, hour, minute, second}); }

 private:
  // Returns an empty text if a formatter is null or ICU reports an error, so a failure shows up as
  // a mismatch with the text under test.
  std::string Text(icu::DateFormat* format, const GridDateTime& value) {
    if (!format || U_FAILURE(status_)) return {};
    UErrorCode status = U_ZERO_ERROR;
    // Without clear() the milliseconds and other fields of an earlier moment would carry over.
    calendar_.clear();
    // ICU counts months from 0, so December goes in as 11. The calendar is lenient by default:
    // month 13 goes in as 12 and becomes January of the next year.
    calendar_.set(value.year, value.month - 1, value.day, value.hour, value.minute, value.second);
    const UDate moment = calendar_.getTime(status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    format->format(moment, text);
    std::string out;
    return text.toUTF8String(out);
  }
  // Must stay declared before calendar_, whose constructor writes to it, because members are
  // initialised in the order of their declaration.
  UErrorCode status_ = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormat> date_, time_;
  icu::GregorianCalendar calendar_;
};

// The texts are kept by day and made from an hour's text, a minute's and a
// second's: in every locale ICU knows (other digits, hours before or after
// the minutes, day periods, both cycles of hours) they are what ICU writes.
TEST(DateTimeText, KeptTextsAreWhatIcuWritesInEveryLocale) {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  // Guards against ICU data with few locales, with which the loop would pass while testing next to
  // nothing.
  ASSERT_GT(count, 100);
  // The fixed seed gives the same times on each run, so a failure can be repeated.
  std::mt19937 random(5);
  for (int32_t k = 0; k < count; ++k) {
    const icu::Locale& locale = locales[k];
    ScopedLocale scoped(locale.getName());
    IcuTexts icu(locale);
    // Rounds 0 to 3 give 0:00:00, 23:00:00, 0:59:59 and 23:59:59; the other eight are random.
    for (int n = 0; n < 12; ++n) {
      // Each locale sees the day's edges and times at random, each twice.
      const int hour = n < 4 ? (n % 2) * 23 : static_cast<int>(random() % 24);
      const int minute = n < 4 ? (n / 2) * 59 : static_cast<int>(random() % 60);
      const int second = n < 4 ? (n / 2) * 59 : static_cast<int>(random() % 60);
      for (int twice = 0; twice < 2; ++twice)
        ASSERT_EQ(LocaleTimeText(hour, minute, second), icu.Time(hour, minute, second))
            << locale.getName() << " " << hour << ":" << minute << ":" << second;
    }
    // Every minute of one hour, each made from that hour's text.
    const int hour = static_cast<int>(random() % 24);
    for (int minute = 0; minute < 60; ++minute) {
      const int second = static_cast<int>(random() % 60);
      ASSERT_EQ(LocaleTimeText(hour, minute, second), icu.Time(hour, minute, second))
          << locale.getName() << " " << hour << ":" << minute << ":" << second;
    }
    for (const GridDateTime& day : {GridDateTime{2026, 12, 14}, GridDateTime{2000, 2, 29}, GridDateTime{1970, 1, 1}})
      for (int twice = 0; twice < 2; ++twice)
        ASSERT_EQ(LocaleDateText(day.year, day.month, day.day), icu.Date(day.year, day.month, day.day))
            << locale.getName();
  }
  // Out of their ranges the fields roll over, as ICU rolls them.
  ScopedLocale scoped("en_US");
  // The variable icu does not hide the namespace in icu::Locale, because a name before :: is
  // looked up only among namespaces and types.
  IcuTexts icu(icu::Locale("en_US"));
  // 23:59:60 becomes midnight, and month 13 of 2026 becomes January 2027.
  EXPECT_EQ(LocaleTimeText(23, 59, 60), icu.Time(23, 59, 60));
  EXPECT_EQ(LocaleDateText(2026, 13, 1), icu.Date(2026, 13, 1));
}

TEST(DateTimeText, LocaleTextsReadBack) {
  // A two-digit year is read in the century around today, so the day read back is one of this year.
  const time_t now = time(nullptr);
  std::tm local{};
  ASSERT_TRUE(localtime_r(&now, &local));
  const int year = local.tm_year + 1900;
  for (const char* name : {"en_US", "ja_JP", "de_DE"}) {
    ScopedLocale locale(name);
    GridDateTime value;
    ASSERT_TRUE(ReadLocaleDateTimeText(LocaleDateText(year, 12, 14), false, value)) << name;
    EXPECT_EQ(value.year, year);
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
