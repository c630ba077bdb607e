// The fleet report's own rules: the safety score and its weights, the
// ranking with its ties, the weeks of the trend, HTML text, and a fleet run
// that is cancelled on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/run_control.h"
#include "fleet/fleet_job.h"
#include "fleet/fleet_page.h"
#include "fleet/safety_score.h"
#include "fleet/vehicle_figures.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

using quorvan::ScoreWeights;
using quorvan::VehicleFigures;
using ::testing::HasSubstr;
using ::testing::Not;

VehicleFigures Driven(std::string name, double distance, int accelerations, int brakings, double overSpeed) {
  VehicleFigures f;
  f.vehicle = std::move(name);
  f.distance = distance;
  f.accelerations = accelerations;
  f.brakings = brakings;
  f.overSpeedDistance = overSpeed;
  return f;
}

TEST(SafetyScore, FollowsTheFormulaWithinItsBounds) {
  struct Case {
    const char* name;
    VehicleFigures figures;
    double unitFactor;
    std::optional<double> score;
  };
  // 500 km without events would score 100, so it is the problem text alone that takes the score
  // away.
  VehicleFigures failed = Driven("x", 500, 0, 0, 0);
  failed.problem = "no log could be read";
  // The score is 100 less 2 for each event per 100 km and 1 for each percent of the distance
  // driven over speed. Case b: 4 events in 200 km cost 4, and 10 of 200 km cost 5, which leaves
  // 91. Case c: 100 - 2 - 0.123 = 97.877, rounded to 97.9. Miles are divided by the factor:
  // 62.1371 / 0.621371 = 100 km, while 12 miles are 19.3 km, under the least 20.
  const Case cases[] = {
      {"nothing happened", Driven("a", 100, 0, 0, 0), 1, 100.0},
      {"events and over-speed", Driven("b", 200, 1, 3, 10), 1, 100 - 2 * 2.0 - 1 * 5.0},
      {"rounded to one decimal", Driven("c", 100, 1, 0, 0.123), 1, 97.9},
      {"miles count as kilometres", Driven("d", 62.1371, 3, 0, 0), 0.621371, 94.0},
      {"never below 0", Driven("e", 100, 30, 31, 0), 1, 0.0},
      {"the least distance is enough", Driven("f", 20, 0, 0, 0), 1, 100.0},
      {"under the least distance: no score", Driven("g", 19.99, 0, 0, 0), 1, std::nullopt},
      {"20 miles are 32 km", Driven("h", 20, 0, 0, 0), 0.621371, 100.0},
      {"12 miles are under 20 km", Driven("i", 12, 0, 0, 0), 0.621371, std::nullopt},
      {"no figures", failed, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> score = quorvan::SafetyScore(c.figures, ScoreWeights{}, c.unitFactor);
    ASSERT_EQ(score.has_value(), c.score.has_value());
    if (score) {
      EXPECT_NEAR(*score, *c.score, 1e-9);
    }
  }
}

TEST(RankVehicles, OrdersBestToWorstWithTiesAndTheUnscoredLast) {
  VehicleFigures broken = Driven("b-broken", 0, 0, 0, 0);
  broken.problem = "no log could be read";
  std::vector<VehicleFigures> fleet = {
      Driven("m", 100, 10, 0, 0),  // 80
      Driven("z", 100, 5, 0, 0),   // 90
      Driven("k", 100, 10, 0, 0),  // 80
      Driven("a-short", 5, 0, 0, 0),
      Driven("c", 100, 15, 0, 0),  // 70
      broken,
  };
  quorvan::RankVehicles(fleet, ScoreWeights{}, 1);
  std::vector<std::string> order;
  std::vector<int> ranks;
  std::vector<bool> tied;
  for (const VehicleFigures& v : fleet) {
    order.push_back(v.vehicle);
    ranks.push_back(v.rank);
    tied.push_back(v.tied);
  }
  // Equal scores stand in order of name and share a rank, and the next rank skips ahead: 90, 80,
  // 80, 70 gives 1, 2, 2, 4. Unscored vehicles come last, by name, with rank 0, and do not count
  // as tied although they share it.
  EXPECT_EQ(order, (std::vector<std::string>{"z", "k", "m", "c", "a-short", "b-broken"}));
  EXPECT_EQ(ranks, (std::vector<int>{1, 2, 2, 4, 0, 0}));
  EXPECT_EQ(tied, (std::vector<bool>{false, true, true, false, false, false}));
  EXPECT_FALSE(fleet[4].score.has_value());
}

TEST(ReadScoreWeights, TakesValuesInRangeAndTellsEachBadOneOnce) {
  struct Case {
    const char* name;
    std::string lines;
    ScoreWeights expected;
    std::vector<std::string> warnings;  // each names key=value
  };
  // A value that cannot be used leaves the default (2, 1 and 20) and gives one warning; an empty
  // one leaves it without a warning. 0 for over-speed and 100000 for the least distance are still
  // in range.
  const Case cases[] = {
      {"none set", "", {}, {}},
      {"all set", "ScoreEventWeight=3.5\nScoreOverSpeedWeight=0\nScoreLeastDistance=100000\n", {3.5, 0, 100000}, {}},
      {"blanks around a value", "ScoreEventWeight =  4 \n", {4, 1, 20}, {}},
      {"an empty value", "ScoreEventWeight=\n", {}, {}},
      {"outside the ranges",
       "ScoreEventWeight=-1\nScoreOverSpeedWeight=100.5\nScoreLeastDistance=100001\n",
       {},
       {"ScoreEventWeight=-1 ", "ScoreOverSpeedWeight=100.5 ", "ScoreLeastDistance=100001 "}},
      {"no plain numbers",
       "ScoreEventWeight=abc\nScoreOverSpeedWeight=1e2\nScoreLeastDistance=5km\n",
       {},
       {"ScoreEventWeight=abc ", "ScoreOverSpeedWeight=1e2 ", "ScoreLeastDistance=5km "}},
      {"not a number at all",
       "ScoreEventWeight=nan\nScoreOverSpeedWeight=--1\n",
       {},
       {"ScoreEventWeight=nan ", "ScoreOverSpeedWeight=--1 "}},
  };
  ScratchDirectory dir;
  const std::string path = dir.Path() + "/Config.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so no line of an earlier one stays. The temporary stream closes
    // at the end of the statement, before the file is read.
    std::ofstream(path, std::ios::trunc) << "[Config]\nUnitOfSpeed=Km/h\n" << c.lines;
    std::vector<std::string> warnings;
    const ScoreWeights w = quorvan::ReadScoreWeights(path, warnings);
    EXPECT_DOUBLE_EQ(w.eventWeight, c.expected.eventWeight);
    EXPECT_DOUBLE_EQ(w.overSpeedWeight, c.expected.overSpeedWeight);
    EXPECT_DOUBLE_EQ(w.leastKm, c.expected.leastKm);
    ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
    for (size_t i = 0; i < warnings.size(); ++i) {
      // A match at position 0 means that the warning begins with this text. The blank after the
      // value shows that the message quotes it whole.
      EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
      EXPECT_THAT(warnings[i], HasSubstr(" in Config.ini is not a number from "));
    }
  }
  std::vector<std::string> warnings;
  quorvan::ReadScoreWeights(dir.Path() + "/missing.ini", warnings);
  EXPECT_TRUE(warnings.empty());
}

TEST(FleetWeeks, AreMondayToSundayOfLocalDatesInAnyZone) {
  // Friday 1 January 2027 belongs to a week begun in the old year. A Monday starts its own week,
  // and Sunday the 10th is still in it. Saturday 2 March 2024 goes back over the leap day.
  EXPECT_EQ(quorvan::MondayOf(2027, 1, 1), "2026-12-28");
  EXPECT_EQ(quorvan::MondayOf(2027, 1, 4), "2027-01-04");
  EXPECT_EQ(quorvan::MondayOf(2027, 1, 10), "2027-01-04");
  EXPECT_EQ(quorvan::MondayOf(2024, 3, 2), "2024-02-26");
  for (const char* zone : {"Asia/Tokyo", "Europe/Berlin", "America/Los_Angeles"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    std::tm from{}, to{};
    // Years count from 1900 and months from 0, so this is 24 March 2027, a Wednesday, whose week
    // begins on the 22nd. The -1 leaves it to mktime whether summer time applies. In Berlin the
    // clocks change on 28 March, so that week is an hour short. The end, 5 April, is a Monday and
    // brings in a third week.
    from.tm_year = 127, from.tm_mon = 2, from.tm_mday = 24, from.tm_isdst = -1;  // across the spring change
    to.tm_year = 127, to.tm_mon = 3, to.tm_mday = 5, to.tm_hour = 23, to.tm_min = 59, to.tm_isdst = -1;
    EXPECT_EQ(quorvan::MondaysBetween(std::mktime(&from), std::mktime(&to)),
              (std::vector<std::string>{"2027-03-22", "2027-03-29", "2027-04-05"}));
  }
}

TEST(FleetPage, WritesEveryNameAsText) {
  EXPECT_EQ(quorvan::HtmlText("a<b>&\"'c"), "a&lt;b&gt;&amp;&quot;&#39;c");
  EXPECT_EQ(quorvan::HtmlText("x\xff").find('\xff'), std::string::npos);
  quorvan::FleetReport report;
  report.from = 1800000000;
  report.to = report.from + 86400 * 9;
  report.speedUnit = "Km/h";
  report.vehicles = {Driven("<script>alert(1)</script>", 120, 1, 2, 3),
                     Driven("\" onmouseover=\"alert(2)", 80, 0, 0, 0)};
  // Set before the ranking, which reorders the list: the first vehicle scores 92.5 (3 events in
  // 120 km cost 5, 3 km over speed cost 2.5) and the second 100, so they change places.
  report.vehicles[0].weeks = {{quorvan::MondayOf(2027, 1, 18), 120, 3}};
  quorvan::RankVehicles(report.vehicles, report.weights, 1);
  report.total = quorvan::FleetTotal(report.vehicles);
  const std::string page = quorvan::FleetPage(report);
  EXPECT_THAT(page, Not(HasSubstr("<script>alert")));
  // A raw quote would end an attribute that the name stands in and let the rest of the name start
  // a new one.
  EXPECT_THAT(page, Not(HasSubstr("\" onmouseover")));
  EXPECT_THAT(page, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_THAT(page, HasSubstr("&quot; onmouseover=&quot;alert(2)"));
  // One script, the page's own.
  EXPECT_EQ(page.find("<script>"), page.rfind("<script>"));
}

// A fleet run over copies of the shipped data: many vehicles, two at a time,
// cancelled at once, ends with every worker, says so and leaves the run's
// cancel flag down.
TEST(FleetJob, ACancelStopsTheFleetAndResetsTheFlag) {
  ScratchDirectory dir;
  std::filesystem::copy(std::filesystem::path(QUORVAN_SOURCE_DIR) / "data", dir.Path(),
                        std::filesystem::copy_options::recursive);
  RecordingNotifier notifier;
  notifier.ExpectContaining("");
  AnalysisSession model;
  OpenSession(model, dir.Path(), notifier, {}, CDBManager::Access::ReadOnly);
  quorvan::FleetRequest request;
  // The vehicles all read the same logs. With two threads for 40 of them, the cancel can come
  // while many still wait.
  for (int i = 0; i < 40; ++i) request.vehicles.push_back({"car " + std::to_string(i), {dir.Path() + "/logs"}});
  request.from = 0;
  request.to = 4102444799;
  request.threads = 2;
  // Observer and parser are declared before the job and so are destroyed after it.
  NullRunObserver observer;
  const CMP4TextParser parser;
  std::unique_ptr<quorvan::FleetJob> job = quorvan::FleetJob::Start(model, request, parser, observer);
  job->Cancel();
  const quorvan::FleetResult cancelled = job->Finish();
  EXPECT_TRUE(cancelled.cancelled);
  // The flag is shared by both runs of this test, so the first must leave it down for the second.
  EXPECT_EQ(cancelRequested.load(), 0);

  // The same fleet, two vehicles, to its end: each vehicle its own figures.
  request.vehicles.resize(2);
  // The new job starts before the assignment destroys the old one, which has already finished.
  job = quorvan::FleetJob::Start(model, request, parser, observer);
  const quorvan::FleetResult done = job->Finish();
  EXPECT_FALSE(done.cancelled);
  ASSERT_EQ(done.report.vehicles.size(), 2u);
  for (const VehicleFigures& v : done.report.vehicles) {
    EXPECT_EQ(v.problem, "");
    EXPECT_EQ(v.drives, 9);
    EXPECT_EQ(v.daysDriven, 3);
  }
  // 2 vehicles with 9 drives each: the same logs under two names count for both.
  EXPECT_EQ(done.report.total.drives, 18);
}

}  // namespace
