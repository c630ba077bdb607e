#pragma once
// The two caption lines above each report table, filled from the skin's
// format texts with the thresholds and the selected dates.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "analysis/analysis_settings.h"
#include "analysis/report_frame.h"

namespace quorvan {

class CSkinManager;

// The captions of one tab: the rule its rows follow, and the selected dates.
struct RuleCaption {
  std::string rule;
  std::string dates;
  // The rule line tells how to work the table on screen (the fuel table's
  // "click the last row to add one"): paper and files leave it empty.
  bool ruleForTheScreen = false;
  const std::string& PrintedRule() const {
    static const std::string kNone;
    return ruleForTheScreen ? kNone : rule;
  }
  bool operator==(const RuleCaption&) const = default;
};
using RuleCaptions = std::array<RuleCaption, kReportTabCount>;

// The captions of every tab; both lines of the speed tab stay empty. Only
// the year, month and day of the two dates are read (the weekday is worked
// out from them). The period's line takes the two dates as the tables write
// them with their day names, or their numbers (see the skin's formats). A
// skin format that does not fit its arguments is shown as it is.
RuleCaptions BuildRuleCaptions(const AnalysisSettings& settings, const CSkinManager& skin, const std::tm& startDate,
                               const std::tm& endDate);
// The same with the local dates of the two ends of a selected range.
RuleCaptions BuildRuleCaptions(const AnalysisSettings& settings, const CSkinManager& skin, int64_t rangeStart,
                               int64_t rangeEnd);

// Day of the week of a Gregorian date, 0 = Sunday.
int WeekdayOf(int year, int month, int day);

}  // namespace quorvan
