#pragma once
// The texts of dates and times in every table: the user's locale style
// (through ICU, the locale being ICU's default, taken from the environment),
// or the skin's custom separators.
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/report_grid.h"

namespace quorvan {

class CGps;
class CSkinManager;

struct DateTimeStyle {
  int dateTimeMode = 1;  // 1: the locale's style; any other value: the custom style
  // One character each (UTF-8), of any script.
  std::string dateSeparator = "-";
  std::string timeSeparator = ":";
  // The exported tables' style: the custom one with four-digit years, so ISO
  // 8601 dates (YYYY-MM-DD) and times (HH:MM:SS) the same on every machine.
  bool iso8601 = false;
};

// The style a skin asks for: when its SystemFormat text reads as the integer
// 0, the custom style with the first characters of CustomDate and CustomTime
// as separators (an empty text keeps the default separator); otherwise the
// locale's style.
DateTimeStyle DateTimeStyleFromSkin(const CSkinManager& skin);

inline DateTimeStyle IsoDateTimeStyle() { return DateTimeStyle{0, "-", ":", true}; }

// A sample's local date and time: the locale's short date and its time with
// seconds, in the custom style yy<sep>mm<sep>dd and HH<sep>MM<sep>SS, or in
// the ISO style YYYY-MM-DD and HH:MM:SS.
// Empty when the time has no calendar date.
std::string SampleDateText(const CGps& sample, const DateTimeStyle& style);
std::string SampleTimeText(const CGps& sample, const DateTimeStyle& style);
// The same for calendar fields.
std::string DateTextOf(const GridDateTime& fields, const DateTimeStyle& style);
std::string TimeTextOf(const GridDateTime& fields, const DateTimeStyle& style);

// A moment as local ISO 8601 date and time, YYYY-MM-DDTHH:MM:SS (no offset);
// empty when the time has no calendar date.
std::string IsoDateTimeText(int64_t time);
// The same for calendar fields.
std::string IsoDateTimeText(const GridDateTime& fields);

// A time of day to the minute, in the style the tables write times in but
// without the seconds: the locale's short time ("8:15 AM"), HH<sep>MM in the
// custom style, HH:MM in the ISO style. Used where a time labels a scale.
std::string MinuteTimeText(int hour, int minute, const DateTimeStyle& style);

// Rewrites a "%y-%m-%d" or "%Y-%m-%d" date (isTime false) or a "%H:%M:%S"
// time (isTime true) in the locale's style. Two-digit years are read as the
// track reads them (00-69 are 2000-2069, 70-99 are 1970-1999), so a sample
// shows its own year. An empty or unreadable text gives an empty text.
std::string LocaleDateTimeText(const std::string& text, bool isTime);

// The locale's texts for calendar fields (month 1-12); empty when ICU fails.
std::string LocaleDateText(int year, int month, int day);
std::string LocaleTimeText(int hour, int minute, int second);

// The pattern the locale writes dates (isTime false) or times with, in ICU's
// pattern letters ("M/d/yy", "h:mm:ss a"); empty when ICU has none.
std::string LocaleDateTimePattern(bool isTime);

// Reads a date or time text as the locale writes it (the reverse of the
// above); false when it does not read.
bool ReadLocaleDateTimeText(const std::string& text, bool isTime, GridDateTime& value);

// Reads "%Y-%m-%d" (or a two-digit year) with the given separator, and
// "%H:%M:%S" (seconds optional) with the given separator.
bool ReadDateFields(const std::string& text, std::string_view separator, GridDateTime& value);
bool ReadTimeFields(const std::string& text, std::string_view separator, GridDateTime& value);

// Local calendar fields of a time; false when the C library cannot give them.
bool LocalFields(int64_t time, GridDateTime& fields, int* weekday = nullptr);
// The current local date and time.
GridDateTime NowDateTime();

}  // namespace quorvan
