#pragma once
// The two caption lines above each report table, filled from the skin's
// format texts with the thresholds and the selected dates.
#include <ctime>
#include <string>

#include "analysis/analysis_settings.h"

class CSkinManager;

// ruleCaptions[t] is line 1 of tab t, ruleCaptions[t + 8] its line 2; the
// entries of tab 6 stay empty. Only the year, month and day of the two dates
// are read (the weekday is worked out from them). A skin format that does not
// fit its arguments is shown as it is.
void BuildRuleCaptions(const AnalysisSettings& settings, const CSkinManager& skin, const std::tm& startDate,
                       const std::tm& endDate, std::string ruleCaptions[16]);

// Day of the week of a Gregorian date, 0 = Sunday.
int WeekdayOf(int year, int month, int day);
