/*
 * Reads dates and times from left to right with one position that the helpers move forward; a text
 * is accepted only when that position reaches its end and the values pass the range checks that
 * follow.
 */
#include "base/calendar_text.h"

#include "base/local_time.h"

namespace quorvan {
namespace {

// Reads one field of digits at pos: at least one, at most maxDigits.
bool ReadField(std::string_view text, size_t& pos, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  // Stopping at maxDigits keeps the value small and leaves a surplus digit for the next check:
  // "123:00" fails at the 3, where the separator is due.
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

bool SkipSeparator(std::string_view text, size_t& pos, std::string_view separator) {
  // At the end of the text substr gives an empty view, which no separator equals, so a text cut
  // short fails here.
  if (separator.empty() || text.substr(pos, separator.size()) != separator) return false;
  pos += separator.size();
  return true;
}

// A field of two digits, or of one or two.
bool ReadSmallField(std::string_view text, size_t& pos, Digits rule, int& value) {
  int digits = 0;
  return ReadField(text, pos, 2, value, digits) && (rule == Digits::OneOrTwo || digits == 2);
}

}  // namespace

std::optional<DateFields> ReadDateText(std::string_view text, const DateForm& form) {
  size_t pos = 0;
  DateFields d;
  int yearDigits = 0;
  if (!ReadField(text, pos, 4, d.year, yearDigits)) return std::nullopt;
  if (yearDigits != 4 && !(form.year == YearDigits::FourOrTwo && yearDigits == 2)) return std::nullopt;
  if (!SkipSeparator(text, pos, form.separator) || !ReadSmallField(text, pos, form.fields, d.month) ||
      !SkipSeparator(text, pos, form.separator) || !ReadSmallField(text, pos, form.fields, d.day) || pos != text.size())
    return std::nullopt;
  // The year is widened before the day check because February 29 depends on the full year.
  if (yearDigits == 2) d.year = FullYearFromTwoDigits(d.year);
  if (!IsCalendarDate(d.year, d.month, d.day)) return std::nullopt;
  return d;
}

std::optional<TimeFields> ReadTimeText(std::string_view text, const TimeForm& form) {
  size_t pos = 0;
  TimeFields t;
  if (!ReadSmallField(text, pos, form.fields, t.hour) || !SkipSeparator(text, pos, form.separator) ||
      !ReadSmallField(text, pos, form.fields, t.minute))
    return std::nullopt;
  // "12:30" skips this and keeps second 0; "12:30:" enters and fails for want of a digit.
  if (pos < text.size()) {
    if (form.seconds == Seconds::None || !SkipSeparator(text, pos, form.separator) ||
        !ReadSmallField(text, pos, form.fields, t.second) || pos != text.size())
      return std::nullopt;
  }
  // Two digits can hold up to 99, so 24:00 and a second of 60 are refused only here.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

}  // namespace quorvan
