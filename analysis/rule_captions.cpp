#include "analysis/rule_captions.h"

#include "analysis/date_time_text.h"
#include "analysis/safe_format.h"
#include "base/local_time.h"
#include "config/skin_manager.h"

namespace quorvan {

// Years are counted from March, so a leap day falls at the end of its year. For 1970-01-01, y is
// 1969, era 4, yoe 369, doy 306 and doe 135080, which makes days 0 and the weekday 4, Thursday.
int WeekdayOf(int year, int month, int day) {
  // Days from 1970-01-01 (a Thursday) by the civil-calendar rule.
  const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted first: y = -1 gives era -1 and
  // yoe 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + doe - 719468;
  // The remainder is negative for dates well before 1970: days = -5 gives -1, which becomes 6,
  // Saturday.
  const long long weekday = (days + 4) % 7;
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

namespace {
// A skin writes the period's dates as the tables write dates, each with its
// day name ("%s (%s) to %s (%s)"), or from their numbers in a form of its
// own ("%02d-%02d-%02d (%s)": year modulo 100, month, day, day name).
std::string DateLine(const CSkinManager& skin, int key, const DateTimeStyle& style, const std::tm& start,
                     const std::tm& end) {
  const int startYear = start.tm_year + 1900, endYear = end.tm_year + 1900;
  const std::string startDay = skin.GetText(TXT_Sun + WeekdayOf(startYear, start.tm_mon + 1, start.tm_mday));
  const std::string endDay = skin.GetText(TXT_Sun + WeekdayOf(endYear, end.tm_mon + 1, end.tm_mday));
  const std::string& format = skin.GetText(key);
  const std::string startDate = DateTextOf(GridDateTime{startYear, start.tm_mon + 1, start.tm_mday, 0, 0, 0}, style);
  const std::string endDate = DateTextOf(GridDateTime{endYear, end.tm_mon + 1, end.tm_mday, 0, 0, 0}, style);
  if (FormatMatches(format, {startDate, startDay, endDate, endDay}))
    return SafeFormat(format, {startDate, startDay, endDate, endDay});
  return SafeFormat(format, {startYear % 100, start.tm_mon + 1, start.tm_mday, startDay, endYear % 100, end.tm_mon + 1,
                             end.tm_mday, endDay});
}
}  // namespace

RuleCaptions BuildRuleCaptions(const AnalysisSettings& s, const CSkinManager& skin, const std::tm& startDate,
                               const std::tm& endDate) {
  const std::string& unit = s.unitText;
  RuleCaptions captions;
  auto tab = [&captions](int t) -> RuleCaption& { return captions[static_cast<size_t>(t)]; };
  // Drives end at the stops the parking table lists: the parking time the run uses.
  tab(TAB_DRIVE).rule = SafeFormat(skin.GetText(TXT_RuleDrive1), {s.parkingTime / 60, s.parkingTime % 60});
  tab(TAB_PARK).rule = SafeFormat(skin.GetText(TXT_RulePark1),
                                  {static_cast<double>(s.parkingSpeed), unit, s.parkingTime / 60, s.parkingTime % 60});
  tab(TAB_ACCEL).rule = SafeFormat(skin.GetText(TXT_RuleAcc1), {static_cast<double>(s.accelSpeed), unit});
  tab(TAB_BRAKE).rule = SafeFormat(skin.GetText(TXT_RuleBrake1), {static_cast<double>(s.brakeSpeed), unit});
  tab(TAB_OVERSPEED).rule =
      SafeFormat(skin.GetText(TXT_RuleOverSpeed1), {static_cast<double>(s.ecoSpeed), unit, s.ecoTime});
  tab(TAB_FUEL).rule = SafeFormat(skin.GetText(TXT_RuleOil1), {});
  tab(TAB_FUEL).ruleForTheScreen = true;
  tab(TAB_SUMMARY).rule = SafeFormat(skin.GetText(TXT_RuleSummary1), {});
  // The speed tab is the spreadsheet form: it has no captions.
  const std::pair<int, int> dateLines[] = {{TAB_DRIVE, TXT_RuleDrive2},         {TAB_PARK, TXT_RulePark2},
                                           {TAB_ACCEL, TXT_RuleAcc2},           {TAB_BRAKE, TXT_RuleBrake2},
                                           {TAB_OVERSPEED, TXT_RuleOverSpeed2}, {TAB_FUEL, TXT_RuleOil2},
                                           {TAB_SUMMARY, TXT_RuleSummary2}};
  const DateTimeStyle style = DateTimeStyleFromSkin(skin);
  for (const auto& [t, key] : dateLines) tab(t).dates = DateLine(skin, key, style, startDate, endDate);
  return captions;
}

RuleCaptions BuildRuleCaptions(const AnalysisSettings& settings, const CSkinManager& skin, int64_t rangeStart,
                               int64_t rangeEnd) {
  return BuildRuleCaptions(settings, skin, LocalCalendar(rangeStart), LocalCalendar(rangeEnd));
}

}  // namespace quorvan
