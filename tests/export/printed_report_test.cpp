// The printable sheet's layout: reading a template's description, and where
// the sections go down their panels and pages.
#include "export/printed_report.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

using printed_report::Layout;
using printed_report::ParseLayout;
using printed_report::PlaceSections;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Ten lines on the first page, twelve on later ones; a section starts with
// three lines of title and headers, repeats three at the top of a page it
// runs onto, and leaves one empty line after it.
const char kSmall[] =
    "sheet My Report; area J1; first 7; pages 10 12; capacity 40; lines 3 3 1; panel 0 1 2; panel 7 5 6; "
    "bands 6 4; total 0; total 5 last";

Layout Small() {
  quorvan::ReadError error;
  std::optional<Layout> layout = ParseLayout(Quoted(kSmall), error);
  EXPECT_TRUE(layout) << error.reason;
  return layout.value_or(Layout{});
}

TEST(PrintedReportLayout, ReadsTheDescription) {
  Layout layout = Small();
  EXPECT_EQ(layout.sheet, "My Report");
  // Area J1 (row and column from 0), first row, the pages' lines, capacity.
  EXPECT_EQ((std::vector<int>{layout.areaRow, layout.areaColumn, layout.firstRow, layout.firstPageLines,
                              layout.laterPageLines, layout.capacity}),
            (std::vector<int>{0, 9, 7, 10, 12, 40}));
  ASSERT_EQ(layout.panels.size(), 2u);
  ASSERT_EQ(layout.panels[1].size(), 3u);
  EXPECT_EQ(layout.panels[0][0].tab, 0);
  EXPECT_TRUE(layout.panels[0][0].total);
  EXPECT_FALSE(layout.panels[0][0].lastRowIsTotal);
  EXPECT_TRUE(layout.panels[1][1].lastRowIsTotal);
  EXPECT_EQ(layout.panels[1][2].bands, 4);
  // A quote inside the text is doubled, as in any formula.
  quorvan::ReadError error;
  std::optional<Layout> quoted =
      ParseLayout("\"sheet Say \"\"hi\"\"; area K1; pages 9 9; capacity 9; lines 3 3 1; panel 0\"", error);
  ASSERT_TRUE(quoted) << error.reason;
  EXPECT_EQ(quoted->sheet, "Say \"hi\"");
}

TEST(PrintedReportLayout, RefusesWhatDoesNotHoldTogether) {
  const std::string base = "sheet R; area J1; pages 10 12; capacity 40; lines 3 3 1; ";
  const std::pair<std::string, const char*> cases[] = {
      {"sheet R; area J1", "not quoted"},
      {Quoted(base), "no panel"},
      {Quoted(base + "panel 0 8"), "no tab 8"},
      {Quoted(base + "panel 0 1; panel 1"), "a tab in two panels"},
      {Quoted(base + "panel 0; bands 1 4"), "bands of a tab not shown"},
      {Quoted(base + "panel 0; bands 0 0"), "no band"},
      {Quoted(base + "panel 0; total 0 first"), "a total that is not last"},
      {Quoted(base + "panel 0; colour 3"), "an unknown entry"},
      {Quoted(base + "panel 0; pages x 1"), "not a number"},
      {Quoted("sheet R; area J2; pages 10 12; capacity 40; lines 3 3 1; panel 0"), "area below row 1"},
      {Quoted("sheet R; area H1; pages 10 12; capacity 40; lines 3 3 1; panel 0"), "area over the titles"},
      {Quoted("sheet R; area J1; pages 3 12; capacity 40; lines 3 3 1; panel 0"), "a first page without room"},
      {Quoted("sheet R; area J1; pages 10 3; capacity 40; lines 3 3 1; panel 0"), "later pages without room"},
      {Quoted("sheet R; area J1; pages 10 12; capacity 0; lines 3 3 1; panel 0"), "no capacity"},
  };
  for (const auto& [text, name] : cases) {
    quorvan::ReadError error;
    EXPECT_FALSE(ParseLayout(text, error)) << name;
    EXPECT_FALSE(error.Empty()) << name;
  }
}

TEST(PrintedReportLayout, PlacesSectionsDownTheirPagesAndPanels) {
  const Layout layout = Small();
  struct Case {
    const char* name;
    std::array<int64_t, kReportTabCount> rows;
    std::array<int, kReportTabCount> start;
    int linesNeeded;
  };
  // Lines 0-9 are page 0, 10-21 page 1, 22-33 page 2. Left panel: drive,
  // parking, acceleration; right panel: summary, fuel, speed.
  const Case cases[] = {
      // Drive: title and headers, 2 rows, its total (lines 0-5), an empty
      // line. Parking would start on line 7, with no room for a row under
      // its headers: it starts on page 1 (10-13). Acceleration has no rows
      // and one "no entries" line (15-18). Summary and speed show "no
      // entries"; fuel has its total under it and ends with page 0, so
      // speed starts page 1 with no empty line before it.
      {"short sections", {2, 1, 0, 0, 0, 0, 0, 0}, {0, 10, 15, -1, -1, 5, 10, 0}, 19},
      // Nine drive rows and the total: page 0 takes 7 (3-9), page 1 repeats
      // title and headers (10-12) and takes the other 3 (13-15).
      {"a section runs onto the next page", {9, 0, 0, 0, 0, 0, 0, 0}, {0, 17, 22, -1, -1, 5, 10, 0}, 26},
      // Summary: 8 rows, 7 on page 0 and one after the repeated headers on
      // page 1 (13); fuel's only row is its total (15-19); speed: 9 rows in
      // bands of 4 take 3 lines and, with one line left on page 1, start
      // on page 2 (22-27).
      {"the right panel", {0, 0, 0, 0, 0, 1, 9, 8}, {0, 6, 10, -1, -1, 15, 22, 0}, 28},
  };
  for (const Case& c : cases) {
    printed_report::Placement placement = PlaceSections(layout, c.rows);
    EXPECT_EQ(placement.start, c.start) << c.name;
    EXPECT_EQ(placement.linesNeeded, c.linesNeeded) << c.name;
  }
}

}  // namespace
