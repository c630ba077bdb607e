#include "analysis/date_time_text.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "acquisition/gps_records.h"
#include "base/calendar_text.h"
#include "base/local_time.h"
#include "app/config/config_setup.h"
#include "app/config/skin_manager.h"

namespace {

// Formatters are costly to make and not to be shared between threads: each
// thread keeps one pair for the locale it last used.
struct LocaleFormatters {
  std::string localeName;
  std::unique_ptr<icu::DateFormat> date;
  std::unique_ptr<icu::DateFormat> time;
  std::unique_ptr<icu::Calendar> fields;  // Gregorian, in GMT, to turn fields into a moment
};

LocaleFormatters& Formatters() {
  thread_local LocaleFormatters cache;
  const icu::Locale& locale = icu::Locale::getDefault();
  const std::string name = locale.getName();
  if (cache.date && cache.localeName == name) return cache;
  cache = LocaleFormatters{};
  cache.localeName = name;
  // All moments are built and shown in GMT: only the calendar fields matter,
  // so no daylight-saving gap can move them.
  cache.date.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  cache.time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  UErrorCode status = U_ZERO_ERROR;
  cache.fields = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
  if (U_FAILURE(status)) cache.fields.reset();
  for (icu::DateFormat* f : {cache.date.get(), cache.time.get()}) {
    if (f) f->setTimeZone(*icu::TimeZone::getGMT());
  }
  return cache;
}

std::string Format(icu::DateFormat* format, icu::Calendar* fields, const GridDateTime& value) {
  if (!format || !fields) return {};
  UErrorCode status = U_ZERO_ERROR;
  fields->clear();
  fields->set(value.year, value.month - 1, value.day, value.hour, value.minute, value.second);
  const UDate moment = fields->getTime(status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString text;
  format->format(moment, text);
  std::string out;
  text.toUTF8String(out);
  return out;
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
  const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                    : (lead & 0xF8) == 0xF0 ? 4 : 0;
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
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return false;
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
  return Format(f.date.get(), f.fields.get(), GridDateTime{year, month, day, 12, 0, 0});
}

std::string LocaleTimeText(int hour, int minute, int second) {
  LocaleFormatters& f = Formatters();
  return Format(f.time.get(), f.fields.get(), GridDateTime{2000, 1, 1, hour, minute, second});
}

std::string SampleDateText(const CGps& sample, const DateTimeStyle& style) {
  GridDateTime fields;
  if (!LocalFields(sample.time, fields)) return {};
  if (style.iso8601) return IsoDateText(fields);
  if (style.dateTimeMode != 1) return CustomDate(fields, style.dateSeparator);
  return LocaleDateText(fields.year, fields.month, fields.day);
}

std::string SampleTimeText(const CGps& sample, const DateTimeStyle& style) {
  GridDateTime fields;
  if (!LocalFields(sample.time, fields)) return {};
  if (style.dateTimeMode != 1) return CustomTime(fields, style.timeSeparator);
  return LocaleTimeText(fields.hour, fields.minute, fields.second);
}

// The tables' own texts: a year of two or four digits, other fields of one
// or two, the seconds optional.
bool ReadDateFields(const std::string& text, std::string_view separator, GridDateTime& value) {
  const auto date =
      quorvan::ReadDateText(text, {separator, quorvan::YearDigits::FourOrTwo, quorvan::Digits::OneOrTwo});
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
