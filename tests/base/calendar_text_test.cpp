// The one reader of date and time texts, in the forms its callers name.
#include "base/calendar_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

using namespace quorvan;

namespace {

using quorvan::DateForm;
using quorvan::Digits;
using quorvan::Seconds;
using quorvan::TimeForm;
using quorvan::YearDigits;

// Turns the result into a tuple, which EXPECT_EQ can compare and which keeps a refusal, nullopt,
// apart from a date read. The default form wants "-", a year of four digits and two digits each
// for month and day.
std::optional<std::tuple<int, int, int>> Date(const std::string& text, const DateForm& form = {}) {
  const auto d = quorvan::ReadDateText(text, form);
  if (!d) return std::nullopt;
  return std::tuple{d->year, d->month, d->day};
}

// The default form wants ":" and two digits for each part, and takes a time with or without
// seconds; left out, they read as 0.
std::optional<std::tuple<int, int, int>> Time(const std::string& text, const TimeForm& form = {}) {
  const auto t = quorvan::ReadTimeText(text, form);
  if (!t) return std::nullopt;
  return std::tuple{t->hour, t->minute, t->second};
}

TEST(CalendarText, Dates) {
  // With FourOrTwo a year of two digits falls in 1970 to 2069: 70 gives 1970 and 69 gives 2069.
  const DateForm lenient{"-", YearDigits::FourOrTwo, Digits::OneOrTwo};
  const DateForm dotted{".", YearDigits::FourOrTwo, Digits::OneOrTwo};
  const DateForm wide{"\xE5\xB9\xB4", YearDigits::Four, Digits::Two};  // a separator of several bytes
  struct Case {
    const char* text;
    DateForm form;
    std::optional<std::tuple<int, int, int>> read;
  };
  // The whole text has to fit the form, so a space at either end is refused. The text with the
  // wide separator is written in pieces because a hex escape would take the digits after it as its
  // own.
  const Case cases[] = {
      {"2026-12-14", {}, std::tuple{2026, 12, 14}},
      {"2024-02-29", {}, std::tuple{2024, 2, 29}},
      {"2026-02-29", {}, std::nullopt},  // no such day
      {"2026-13-01", {}, std::nullopt},
      {"2026-1-5", {}, std::nullopt},  // two digits asked for
      {"2026-1-5", lenient, std::tuple{2026, 1, 5}},
      {"26-12-14", {}, std::nullopt},
      {"26-12-14", lenient, std::tuple{2026, 12, 14}},
      {"70-01-01", lenient, std::tuple{1970, 1, 1}},
      {"69-12-31", lenient, std::tuple{2069, 12, 31}},
      {"026-12-14", lenient, std::nullopt},  // a year of three digits
      {"26.12.14", dotted, std::tuple{2026, 12, 14}},
      {"26-12-14", dotted, std::nullopt},
      {"2026\xE5\xB9\xB4"
       "12\xE5\xB9\xB4"
       "14",
       wide, std::tuple{2026, 12, 14}},
      {" 2026-12-14", {}, std::nullopt},
      {"2026-12-14 ", {}, std::nullopt},
      {"2026-12-14T08:00", {}, std::nullopt},
      {"", {}, std::nullopt},
      {"14/12/2026", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Date(c.text, c.form), c.read) << c.text;
  // A form without a separator reads nothing, not even a date that is otherwise right.
  EXPECT_EQ(Date("2026-12-14", DateForm{"", YearDigits::Four, Digits::Two}), std::nullopt) << "empty separator";
}

TEST(CalendarText, Times) {
  // OneOrTwo applies to each part by itself, so "8:5:3" reads as 08:05:03.
  const TimeForm lenient{":", Digits::OneOrTwo, Seconds::Optional};
  // Seconds::None refuses a text that has seconds instead of dropping them.
  const TimeForm clock{":", Digits::OneOrTwo, Seconds::None};
  struct Case {
    const char* text;
    TimeForm form;
    std::optional<std::tuple<int, int, int>> read;
  };
  const Case cases[] = {
      {"08:15:30", {}, std::tuple{8, 15, 30}},
      {"08:15", {}, std::tuple{8, 15, 0}},
      {"23:59:59", {}, std::tuple{23, 59, 59}},
      {"24:00:00", {}, std::nullopt},
      {"12:60", {}, std::nullopt},
      {"12:00:60", {}, std::nullopt},
      {"8:15", {}, std::nullopt},
      {"8:15", lenient, std::tuple{8, 15, 0}},
      {"8:5:3", lenient, std::tuple{8, 5, 3}},
      {"08:15:30", clock, std::nullopt},  // no seconds in this form
      {"8:05", clock, std::tuple{8, 5, 0}},
      {"08:15:", {}, std::nullopt},
      {"08-15", {}, std::nullopt},
      {"0815", {}, std::nullopt},
      {"", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Time(c.text, c.form), c.read) << c.text;
}

}  // namespace
