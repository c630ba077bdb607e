#include "analysis/date_time_text.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/fpositer.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "acquisition/gps_records.h"
#include "base/calendar_text.h"
#include "base/local_time.h"
#include "config/config_setup.h"
#include "config/skin_manager.h"

namespace quorvan {

namespace {

// Formatters are costly to make and not to be shared between threads: each
// thread keeps one pair for the locale it last used, with the texts they
// made, since a table shows the same days and minutes again and again.
//
// A day's date text is made once. A time's text is its minute's text with
// the seconds put in, when the locale's time form allows that: the seconds
// are one field whose text depends on the seconds alone, and nothing else in
// the text depends on them (checked when the formatters are made). Then each
// minute's text is made once, and each second's once. When the minutes are
// such a field too, and come before the seconds, a minute's text is made
// from its hour's text and the minute's own.
struct MinuteText {
  bool made = false;          // false: the seconds could not be found in it
  std::string before, after;  // the text around the seconds field
};

struct HourText {
  bool made = false;  // false: the two fields could not be found in it, in that order
  std::string beforeMinute, betweenFields, afterSecond;
};

struct LocaleFormatters {
  std::string localeName;
  std::unique_ptr<icu::DateFormat> date;
  std::unique_ptr<icu::DateFormat> time;
  std::unique_ptr<icu::DateFormat> minuteTime;     // the locale's time without seconds
  std::unique_ptr<icu::Calendar> fields;           // Gregorian, in GMT, to turn fields into a moment
  std::unordered_map<int64_t, std::string> dates;  // by DayKey
  bool secondsPutIn = false;                       // times are made from minutes and seconds
  std::string seconds[60];                         // the seconds field's text of each second
  std::unordered_map<int, MinuteText> minutes;     // by hour * 60 + minute
  bool minutesPutIn = false;                       // minutes are made from hours and minutes
  std::string minuteFields[60];                    // the minutes field's text of each minute
  std::unordered_map<int, HourText> hours;         // by hour
};

// The moment of the fields, read as a time in GMT; false when ICU cannot make it.
bool MomentOf(icu::Calendar* fields, const GridDateTime& value, UDate& moment) {
  if (!fields) return false;
  UErrorCode status = U_ZERO_ERROR;
  fields->clear();
  fields->set(value.year, value.month - 1, value.day, value.hour, value.minute, value.second);
  moment = fields->getTime(status);
  return U_SUCCESS(status);
}

// The text of the fields, and in `seconds` where its seconds field is (an
// index below 0 when it has none). False when ICU cannot make it.
bool FormatFields(icu::DateFormat* format, icu::Calendar* fields, const GridDateTime& value, icu::UnicodeString& text,
                  icu::FieldPosition& seconds) {
  UDate moment = 0;
  if (!format || !MomentOf(fields, value, moment)) return false;
  format->format(moment, text, seconds);
  return true;
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string Format(icu::DateFormat* format, icu::Calendar* fields, const GridDateTime& value) {
  icu::UnicodeString text;
  icu::FieldPosition unused(icu::FieldPosition::DONT_CARE);
  return FormatFields(format, fields, value, text, unused) ? Utf8(text) : std::string();
}

GridDateTime TimeOfDay(int hour, int minute, int second) { return GridDateTime{2000, 1, 1, hour, minute, second}; }

// The minute's text around its seconds field, and the field's own text.
MinuteText MinuteWithSeconds(LocaleFormatters& f, int hour, int minute, int second, std::string* secondsText) {
  icu::UnicodeString text;
  icu::FieldPosition at(UDAT_SECOND_FIELD);
  MinuteText m;
  if (!FormatFields(f.time.get(), f.fields.get(), TimeOfDay(hour, minute, second), text, at) || at.getBeginIndex() < 0)
    return m;
  m.made = true;
  m.before = Utf8(text.tempSubString(0, at.getBeginIndex()));
  m.after = Utf8(text.tempSubString(at.getEndIndex()));
  if (secondsText) *secondsText = Utf8(text.tempSubString(at.getBeginIndex(), at.getEndIndex() - at.getBeginIndex()));
  return m;
}

// The hour's text around its minutes and seconds fields, and the minutes
// field's own text.
HourText HourWithFields(LocaleFormatters& f, int hour, int minute, std::string* minuteText) {
  UDate moment = 0;
  if (!f.time || !MomentOf(f.fields.get(), TimeOfDay(hour, minute, 0), moment)) return {};
  icu::UnicodeString text;
  icu::FieldPositionIterator positions;
  UErrorCode status = U_ZERO_ERROR;
  f.time->format(moment, text, &positions, status);
  if (U_FAILURE(status)) return {};
  icu::FieldPosition field, minutes(-1), seconds(-1);
  while (positions.next(field)) {
    if (field.getField() == UDAT_MINUTE_FIELD && minutes.getField() < 0) minutes = field;
    if (field.getField() == UDAT_SECOND_FIELD && seconds.getField() < 0) seconds = field;
  }
  if (minutes.getField() < 0 || seconds.getField() < 0 || minutes.getEndIndex() > seconds.getBeginIndex()) return {};
  HourText h;
  h.made = true;
  h.beforeMinute = Utf8(text.tempSubString(0, minutes.getBeginIndex()));
  h.betweenFields = Utf8(text.tempSubString(minutes.getEndIndex(), seconds.getBeginIndex() - minutes.getEndIndex()));
  h.afterSecond = Utf8(text.tempSubString(seconds.getEndIndex()));
  if (minuteText)
    *minuteText = Utf8(text.tempSubString(minutes.getBeginIndex(), minutes.getEndIndex() - minutes.getBeginIndex()));
  return h;
}

bool SameText(const HourText& a, const HourText& b) {
  return a.made && b.made && a.beforeMinute == b.beforeMinute && a.betweenFields == b.betweenFields &&
         a.afterSecond == b.afterSecond;
}

MinuteText MinuteFromHour(const LocaleFormatters& f, const HourText& h, int minute) {
  return {true, h.beforeMinute + f.minuteFields[minute] + h.betweenFields, h.afterSecond};
}

// Whether, with the seconds put in, every time's text is its hour's text
// with the minute's text put in: checked as the seconds are.
bool CanPutMinutesIn(LocaleFormatters& f) {
  const HourText probe = HourWithFields(f, 13, 0, &f.minuteFields[0]);
  for (int m = 1; m < 60; ++m)
    if (!SameText(HourWithFields(f, 13, m, &f.minuteFields[m]), probe)) return false;
  const int kTimes[][3] = {{0, 0, 0}, {0, 59, 59}, {9, 5, 7}, {11, 59, 30}, {12, 0, 1}, {23, 59, 58}};
  for (const auto& t : kTimes) {
    const HourText h = HourWithFields(f, t[0], 0, nullptr);
    const MinuteText m = MinuteFromHour(f, h, t[1]);
    if (!h.made ||
        m.before + f.seconds[t[2]] + m.after != Format(f.time.get(), f.fields.get(), TimeOfDay(t[0], t[1], t[2])))
      return false;
  }
  return true;
}

// Whether every time's text is its minute's text with the second's text put
// in: the seconds of one minute change nothing but their field, and the
// texts so made are the whole texts at other times of the day.
bool CanPutSecondsIn(LocaleFormatters& f) {
  const MinuteText probe = MinuteWithSeconds(f, 13, 7, 0, &f.seconds[0]);
  if (!probe.made) return false;
  for (int s = 1; s < 60; ++s) {
    const MinuteText m = MinuteWithSeconds(f, 13, 7, s, &f.seconds[s]);
    if (!m.made || m.before != probe.before || m.after != probe.after) return false;
  }
  const int kTimes[][3] = {{0, 0, 0}, {0, 59, 59}, {11, 59, 30}, {12, 0, 1}, {23, 59, 58}};
  for (const auto& t : kTimes) {
    const MinuteText m = MinuteWithSeconds(f, t[0], t[1], 0, nullptr);
    if (!m.made ||
        m.before + f.seconds[t[2]] + m.after != Format(f.time.get(), f.fields.get(), TimeOfDay(t[0], t[1], t[2])))
      return false;
  }
  return true;
}

LocaleFormatters& Formatters() {
  thread_local LocaleFormatters cache;
  const icu::Locale& locale = icu::Locale::getDefault();
  const char* name = locale.getName();
  if (cache.date && cache.localeName == name) return cache;
  cache = LocaleFormatters{};
  cache.localeName = name;
  // All moments are built and shown in GMT: only the calendar fields matter,
  // so no daylight-saving gap can move them.
  cache.date.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  cache.time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  cache.minuteTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  UErrorCode status = U_ZERO_ERROR;
  cache.fields = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
  if (U_FAILURE(status)) cache.fields.reset();
  for (icu::DateFormat* f : {cache.date.get(), cache.time.get(), cache.minuteTime.get()}) {
    if (f) f->setTimeZone(*icu::TimeZone::getGMT());
  }
  cache.secondsPutIn = CanPutSecondsIn(cache);
  cache.minutesPutIn = cache.secondsPutIn && CanPutMinutesIn(cache);
  return cache;
}

std::string TwoDigits(int v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", v);
  return buffer;
}

std::string CustomDate(const GridDateTime& f, const std::string& separator) {
  return TwoDigits(f.year % 100) + separator + TwoDigits(f.month) + separator + TwoDigits(f.day);
}

std::string CustomTime(const GridDateTime& f, const std::string& separator) {
  return TwoDigits(f.hour) + separator + TwoDigits(f.minute) + separator + TwoDigits(f.second);
}

std::string IsoDateText(const GridDateTime& f) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", f.year, f.month, f.day);
  return buffer;
}

// The first character of a skin text, which may be of any script; a text
// that does not start with a whole UTF-8 character keeps the default.
std::string SeparatorFrom(const std::string& text, const char* fallback) {
  if (text.empty()) return fallback;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (length == 0 || text.size() < length) return fallback;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return fallback;
  }
  return text.substr(0, length);
}

}  // namespace

DateTimeStyle DateTimeStyleFromSkin(const CSkinManager& skin) {
  DateTimeStyle style;
  if (LeadingInteger(skin.GetText(TXT_SystemFormat)) == 0) {
    style.dateTimeMode = 0;
    style.dateSeparator = SeparatorFrom(skin.GetText(TXT_CustomDate), "-");
    style.timeSeparator = SeparatorFrom(skin.GetText(TXT_CustomTime), ":");
  }
  return style;
}

bool LocalFields(int64_t time, GridDateTime& fields, int* weekday) {
  std::tm tm{};
  if (!LocalCalendarOf(time, tm)) return false;
  fields = GridDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  if (weekday) *weekday = tm.tm_wday;
  return true;
}

GridDateTime NowDateTime() {
  GridDateTime now;
  LocalFields(static_cast<int64_t>(std::time(nullptr)), now);
  return now;
}

std::string LocaleDateText(int year, int month, int day) {
  LocaleFormatters& f = Formatters();
  const GridDateTime value{year, month, day, 12, 0, 0};
  if (month < 1 || month > 12 || day < 1 || day > 31) return Format(f.date.get(), f.fields.get(), value);
  // A long-running program meets ever new days: keep a bounded number.
  constexpr size_t kDaysKept = 4096;
  if (f.dates.size() >= kDaysKept) f.dates.clear();
  const auto [entry, fresh] = f.dates.try_emplace(int64_t{year} * 512 + month * 32 + day);
  if (fresh) entry->second = Format(f.date.get(), f.fields.get(), value);
  return entry->second;
}

std::string LocaleTimeText(int hour, int minute, int second) {
  LocaleFormatters& f = Formatters();
  if (f.secondsPutIn && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60) {
    const auto [entry, fresh] = f.minutes.try_emplace(hour * 60 + minute);
    if (fresh && f.minutesPutIn) {
      const auto [kept, hourFresh] = f.hours.try_emplace(hour);
      if (hourFresh) kept->second = HourWithFields(f, hour, 0, nullptr);
      if (kept->second.made) entry->second = MinuteFromHour(f, kept->second, minute);
    }
    if (fresh && !entry->second.made) entry->second = MinuteWithSeconds(f, hour, minute, 0, nullptr);
    const MinuteText& m = entry->second;
    if (m.made) return m.before + f.seconds[second] + m.after;
  }
  return Format(f.time.get(), f.fields.get(), TimeOfDay(hour, minute, second));
}

std::string DateTextOf(const GridDateTime& fields, const DateTimeStyle& style) {
  if (style.iso8601) return IsoDateText(fields);
  if (style.dateTimeMode != 1) return CustomDate(fields, style.dateSeparator);
  return LocaleDateText(fields.year, fields.month, fields.day);
}

std::string TimeTextOf(const GridDateTime& fields, const DateTimeStyle& style) {
  if (style.dateTimeMode != 1) return CustomTime(fields, style.timeSeparator);
  return LocaleTimeText(fields.hour, fields.minute, fields.second);
}

std::string SampleDateText(const CGps& sample, const DateTimeStyle& style) {
  GridDateTime fields;
  if (!LocalFields(sample.time, fields)) return {};
  return DateTextOf(fields, style);
}

std::string SampleTimeText(const CGps& sample, const DateTimeStyle& style) {
  GridDateTime fields;
  if (!LocalFields(sample.time, fields)) return {};
  return TimeTextOf(fields, style);
}

std::string IsoDateTimeText(int64_t time) {
  GridDateTime f;
  if (!LocalFields(time, f)) return {};
  return IsoDateTimeText(f);
}

std::string IsoDateTimeText(const GridDateTime& f) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

std::string MinuteTimeText(int hour, int minute, const DateTimeStyle& style) {
  if (style.iso8601) return TwoDigits(hour) + ":" + TwoDigits(minute);
  if (style.dateTimeMode != 1) return TwoDigits(hour) + style.timeSeparator + TwoDigits(minute);
  LocaleFormatters& f = Formatters();
  return Format(f.minuteTime.get(), f.fields.get(), TimeOfDay(hour, minute, 0));
}

// The tables' own texts: a year of two or four digits, other fields of one
// or two, the seconds optional.
bool ReadDateFields(const std::string& text, std::string_view separator, GridDateTime& value) {
  const auto date = quorvan::ReadDateText(text, {separator, quorvan::YearDigits::FourOrTwo, quorvan::Digits::OneOrTwo});
  if (!date) return false;
  value.year = date->year;
  value.month = date->month;
  value.day = date->day;
  return true;
}

bool ReadTimeFields(const std::string& text, std::string_view separator, GridDateTime& value) {
  const auto time = quorvan::ReadTimeText(text, {separator, quorvan::Digits::OneOrTwo, quorvan::Seconds::Optional});
  if (!time) return false;
  value.hour = time->hour;
  value.minute = time->minute;
  value.second = time->second;
  return true;
}

std::string LocaleDateTimeText(const std::string& text, bool isTime) {
  if (text.empty()) return {};
  GridDateTime fields;
  if (isTime) {
    if (!ReadTimeFields(text, ":", fields)) return {};
    return LocaleTimeText(fields.hour, fields.minute, fields.second);
  }
  if (!ReadDateFields(text, "-", fields)) return {};
  return LocaleDateText(fields.year, fields.month, fields.day);
}

std::string LocaleDateTimePattern(bool isTime) {
  LocaleFormatters& f = Formatters();
  const auto* format = dynamic_cast<const icu::SimpleDateFormat*>(isTime ? f.time.get() : f.date.get());
  if (!format) return {};
  icu::UnicodeString pattern;
  format->toPattern(pattern);
  std::string out;
  pattern.toUTF8String(out);
  return out;
}

bool ReadLocaleDateTimeText(const std::string& text, bool isTime, GridDateTime& value) {
  LocaleFormatters& f = Formatters();
  icu::DateFormat* format = isTime ? f.time.get() : f.date.get();
  if (!format || !f.fields || text.empty()) return false;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition position(0);
  format->setLenient(false);
  const UDate moment = format->parse(input, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return false;
  UErrorCode status = U_ZERO_ERROR;
  f.fields->setTime(moment, status);
  if (U_FAILURE(status)) return false;
  const int year = f.fields->get(UCAL_EXTENDED_YEAR, status);
  const int month = f.fields->get(UCAL_MONTH, status) + 1;
  const int day = f.fields->get(UCAL_DATE, status);
  const int hour = f.fields->get(UCAL_HOUR_OF_DAY, status);
  const int minute = f.fields->get(UCAL_MINUTE, status);
  const int second = f.fields->get(UCAL_SECOND, status);
  if (U_FAILURE(status)) return false;
  if (isTime) {
    value.hour = hour;
    value.minute = minute;
    value.second = second;
  } else {
    value.year = year;
    value.month = month;
    value.day = day;
  }
  return true;
}

}  // namespace quorvan
