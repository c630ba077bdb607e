#pragma once
// Stage 3 of a run: the vehicle's fill-ups in the track's date range, each
// linked to the track, and the fuel economy of the stretch before each one.
#include <cstdint>
#include <optional>
#include <string>

#include "session/analysis_session.h"

class RunObserver;

// Narrows the range to the track (the marking pass then uses the narrowed
// range), loads the fill-ups, links them and computes their economy.
void RunFuelStage(AnalysisSession& session, int64_t& rangeStart, int64_t& rangeEnd, RunObserver& observer);

// The moment of a fill-up's "%Y-%m-%d" date and "%H:%M:%S" time, or nothing
// when the two do not read as a real date and time.
std::optional<int64_t> FillUpTime(const std::string& date, const std::string& time);

// Links each record to the first sample at or after its time; a record after
// the last sample goes to the last sample once an earlier record was linked.
void LinkFuelRecords(const CSortGpsArray& track, const std::vector<COilInfo>& records, std::vector<COilGps>& links);

// Distance per unit of fuel over the stretch before each link, stored in the
// record (marking it modified when it changed) and in the stretch's samples.
void ComputeFuelEconomy(CSortGpsArray& track, std::vector<COilInfo>& records, const std::vector<COilGps>& links,
                        RunObserver* progress = nullptr);
