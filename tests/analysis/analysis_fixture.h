/*
 * Builds the inputs that the report tests run on. A map of texts goes through an INI file on disk
 * into CSkinManager, a track is made second by second from one fixed local moment, and InputsFor
 * ties track, settings and skin together as the ReportInputs a table builder takes. The moment is
 * worked out in the current time zone, so a ScopedTimeZone has to be in place before a track is
 * made if the test compares times.
 */
#pragma once
// Small helpers of the analysis tests: a fresh temporary directory, a skin
// written into it, a time zone for the test's life, and hand-made tracks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "acquisition/gps_records.h"
#include "analysis/analysis_settings.h"
#include "analysis/report_frame.h"
#include "analysis/report_grid.h"
#include "base/local_time.h"
#include "config/skin_manager.h"
#include "tests/support/metric_settings.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace analysis_test {

using TempDir = ::ScratchDirectory;

using ::ScopedTimeZone;

// The texts the report tests rely on, with column widths; tests override
// single keys.
inline std::map<std::string, std::string> DefaultSkinTexts() {
  // A value is four numbers and a text, and the third number is the width. The ColCount entries
  // carry the number of columns as their text, so "4" in OilColCount has to agree with OilCol1 to
  // OilCol4. A %s in a heading is filled with the distance unit: "Economy (%s/l)" becomes "Economy
  // (Km/l)" in the metric fuel table.
  return {
      {"DriveColCount", "0,0,0,0,4"},
      {"ParkColCount", "0,0,0,0,5"},
      {"ACCColCount", "0,0,0,0,4"},
      {"BrakeColCount", "0,0,0,0,4"},
      {"OverSpeedColCount", "0,0,0,0,6"},
      {"OilColCount", "0,0,0,0,4"},
      {"SummaryColCount", "0,0,0,0,9"},
      {"SpeedColCount", "0,0,0,0,4"},
      {"DriveCol1", "0,0,90,0,Date"},
      {"DriveCol2", "0,0,80,0,Start"},
      {"DriveCol3", "0,0,200,0,Place"},
      {"DriveCol4", "0,0,70,0,Distance (%s)"},
      {"DriveCol2_2", "0,0,11,0,End"},
      {"DriveRow1", "0,0,12,0,Row1"},
      {"DriveRow2", "0,0,13,0,Total"},
      {"ParkCol1", "0,0,90,0,Date"},
      {"ParkCol2", "0,0,80,0,From"},
      {"ParkCol3", "0,0,80,0,To"},
      {"ParkCol4", "0,0,200,0,Place"},
      {"ParkCol5", "0,0,90,0,Duration"},
      {"AccCol1", "0,0,90,0,Date"},
      {"AccCol2", "0,0,80,0,Time"},
      {"AccCol3", "0,0,200,0,Place"},
      {"AccCol4", "0,0,90,0,Gain (%s/s)"},
      {"BrakeCol1", "0,0,90,0,Date"},
      {"BrakeCol2", "0,0,80,0,Time"},
      {"BrakeCol3", "0,0,200,0,Place"},
      {"BrakeCol4", "0,0,90,0,Loss (%s/s)"},
      {"SummaryCol1", "0,0,90,0,Date"},
      {"SummaryCol2", "0,0,70,0,Distance (%s)"},
      {"SummaryCol3", "0,0,70,0,Start"},
      {"SummaryCol4", "0,0,70,0,End"},
      {"SummaryCol5", "0,0,70,0,Average (%s)"},
      {"SummaryCol6", "0,0,50,0,Acc"},
      {"SummaryCol7", "0,0,50,0,Brake"},
      {"SummaryCol8", "0,0,70,0,Over speed (%s)"},
      {"SummaryCol9", "0,0,70,0,Economy (%s/l)"},
      {"SummaryRow1", "0,0,33,0,Total"},
      {"OverSpeedCol1", "0,0,90,0,Date"},
      {"OverSpeedCol2", "0,0,80,0,Start"},
      {"OverSpeedCol3", "0,0,200,0,Place"},
      {"OverSpeedCol4", "0,0,70,0,Distance (%s)"},
      {"OverSpeedCol5", "0,0,70,0,Duration"},
      {"OverSpeedCol6", "0,0,70,0,Top speed"},
      {"OverSpeedCol2_2", "0,0,44,0,End"},
      {"OilCol1", "0,0,90,0,Date"},
      {"OilCol2", "0,0,80,0,Time"},
      {"OilCol3", "0,0,70,0,Litres"},
      {"OilCol4", "0,0,70,0,Economy (%s/l)"},
      {"OilRow1", "0,0,55,0,Mean"},
      {"SpeedCol1", "0,0,90,0,Date"},
      {"SpeedCol2", "0,0,80,0,From"},
      {"SpeedCol3", "0,0,80,0,To"},
      {"SpeedCol4", "0,0,70,0,Mean speed"},
      {"WaitForAddress", "0,0,0,0,Looking up..."},
      {"TimeHour", "0,0,0,0,h"},
      {"TimeMinute", "0,0,0,0,m"},
      {"TimeSecond", "0,0,0,0,s"},
      {"SystemFormat", "0,0,0,0,1"},
      {"Sun", "0,0,0,0,Sun"},
      {"Mon", "0,0,0,0,Mon"},
      {"Tue", "0,0,0,0,Tue"},
      {"Wed", "0,0,0,0,Wed"},
      {"Thu", "0,0,0,0,Thu"},
      {"Fri", "0,0,0,0,Fri"},
      {"Sat", "0,0,0,0,Sat"},
  };
}

// Rewrites skin.ini from scratch on each call, so a test can change or erase a key in its map and
// load again from the same directory: an erased key is then missing from the file too.
inline void LoadSkin(CSkinManager& skin, const TempDir& dir, const std::map<std::string, std::string>& texts) {
  const std::string path = dir.File("skin.ini");
  std::ofstream out(path);
  out << "[UI_TEXT]\n";
  for (const auto& [key, value] : texts) out << key << "=" << value << "\n";
  // Closing writes out the buffered text; the skin manager opens the file by its path and could
  // otherwise find it incomplete.
  out.close();
  skin.SetSkinFile(path);
  skin.LoadSkin();
}

using ::MetricSettings;

// 2026-12-14 10:00:00 local time plus `offset` seconds.
inline int64_t At(int64_t offset) { return LocalTimeFromFields(2026, 12, 14, 10, 0, 0) + offset; }

// A track of `count` samples one second apart from At(0), all at `speed`.
inline CSortGpsArray SteadyTrack(int count, float speed, float distance = 0) {
  CSortGpsArray track;
  for (int i = 0; i < count; ++i) {
    CGps g;
    // SteadyTrack(3, 60) gives samples at 10:00:00, 10:00:01 and 10:00:02; a count of 0 gives an
    // empty track.
    g.time = At(i);
    g.speed = speed;
    g.distance = distance;
    // One power-on at the first sample makes the whole track a single run.
    g.powerOn = i == 0 ? 1 : 0;
    track.Add(g);
  }
  return track;
}

// All texts of a grid row, for readable comparisons.
inline std::vector<std::string> RowTexts(const ReportGrid& grid, int row) {
  // Row 0 is the heading row, so a table's first record is found in row 1.
  std::vector<std::string> texts;
  for (int c = 0; c < grid.GetColumnCount(); ++c) texts.push_back(grid.GetItemText(row, c));
  return texts;
}

// Report inputs over a track whose samples are all in range.
inline ReportInputs InputsFor(const CSortGpsArray& track, const AnalysisSettings& settings, const CSkinManager& skin) {
  ReportInputs in;
  // The inputs hold bare pointers: track, settings and skin must outlive them, and a temporary
  // passed here would leave a dangling pointer.
  in.track = &track;
  in.settings = &settings;
  in.skin = &skin;
  in.style.dateTimeMode = 0;  // custom style: texts independent of the locale
  in.range.firstInRange = -1;
  in.range.lastInRange = -1;
  return in;
}

}  // namespace analysis_test
