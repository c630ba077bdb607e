#pragma once
// The one reader of dates and times written as text: the fuel records'
// "%Y-%m-%d" and "%H:%M:%S", the custom date style of the tables, the
// dates and clock times given on the command line. Each caller names the
// form it accepts; the reading itself lives here only.
#include <optional>
#include <string_view>

namespace quorvan {

struct DateFields {
  int year = 0, month = 0, day = 0;
};
struct TimeFields {
  int hour = 0, minute = 0, second = 0;
};

// How many digits the year may have; two-digit years are 2000-2069 for
// 00-69 and 1970-1999 for 70-99.
enum class YearDigits { Four, FourOrTwo };
// How many digits a month, day, hour, minute or second may have.
enum class Digits { Two, OneOrTwo };
enum class Seconds { Optional, None };

struct DateForm {
  std::string_view separator = "-";  // between year, month and day; any text of one or more characters
  YearDigits year = YearDigits::Four;
  Digits fields = Digits::Two;
};
struct TimeForm {
  std::string_view separator = ":";
  Digits fields = Digits::Two;
  Seconds seconds = Seconds::Optional;  // a time without seconds reads as second 0
};

// The whole text as year, month and day of the Gregorian calendar; nothing
// when it is another text or names no day.
std::optional<DateFields> ReadDateText(std::string_view text, const DateForm& form = {});
// The whole text as hour (0-23), minute and second (0-59 each).
std::optional<TimeFields> ReadTimeText(std::string_view text, const TimeForm& form = {});

}  // namespace quorvan
