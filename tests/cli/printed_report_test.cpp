// The sample day's spreadsheet report as a person prints it: written by
// quorvan from the shipped data, in English and in Japanese, converted to
// PDF by LibreOffice. Every section title and column header, every form
// value and the first and last row of every table are on the one page.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/cli/sample_data_test.h"
#include "tests/support/printed_pages.h"

namespace {

struct Language {
  const char* name;
  const char* skin;
  const char* templatePath;
  const char* secondsLabel;
  // The form's start and end as the tables write dates and times, and the
  // one pattern of every date and time the sheet shows.
  const char* start;
  const char* end;
  const char* moment;
  const char* locale;  // the locale of the people who use the skin: both skins write dates and times in its form
};

const Language kLanguages[] = {
    {"English", "/skin/English.ini", "/template/report_template.xlsm", "60 s", "12/14/26 8:00 AM", "12/14/26 7:00 PM",
     R"(\d\d/\d\d/\d\d \d{1,2}:\d\d(:\d\d)? [AP]M)", "C"},
    {"Japanese", "/skin/Japanese.ini", "/template/report_template_Japanese.xlsm", "60 秒", "2026/12/14 8:00",
     "2026/12/14 19:00", R"(\d{4}/\d\d/\d\d \d{1,2}:\d\d(:\d\d)?)", "ja_JP.UTF-8"},
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

// The narrow blank of the time texts may come back from the PDF as a blank.
std::string Plain(std::string text) {
  for (size_t at; (at = text.find("\xE2\x80\xAF")) != std::string::npos;) text.replace(at, 3, " ");
  return text;
}

// The cells of a sheet by row and column letter, as the independent reader
// prints them (numbers as the reader's own texts).
using Sheet = std::map<int, std::map<std::string, std::string>>;

Sheet ReadSheet(const std::string& workbook) {
  std::optional<std::string> out =
      printed_pages::CommandOutput("/usr/bin/python3 " + printed_pages::ShellQuoted(QUORVAN_WORKBOOK_READER) +
                                   " cells " + printed_pages::ShellQuoted(workbook) + " EMS_DATA");
  Sheet sheet;
  std::istringstream lines(out.value_or(""));
  for (std::string line; std::getline(lines, line);) {
    size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    std::string ref = line.substr(0, tab1), value = line.substr(tab2 + 1);
    size_t digits = ref.find_first_of("0123456789");
    std::string shown = value;
    if (line[tab1 + 1] == 'n' && value.find('.') != std::string::npos) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.2f", std::stod(value));
      shown = buffer;
    }
    for (size_t at; (at = shown.find("\\n")) != std::string::npos;) shown.replace(at, 2, " ");
    sheet[std::stoi(ref.substr(digits))][ref.substr(0, digits)] = shown;
  }
  return sheet;
}

// Each word of the text is somewhere on the page.
void ExpectWordsOnPage(const std::string& page, const std::string& text, const std::string& what) {
  std::istringstream words(text);
  for (std::string word; words >> word;) EXPECT_NE(page.find(word), std::string::npos) << what << ": " << word;
}

class PrintedSampleReportTest : public SampleDataTest, public ::testing::WithParamInterface<Language> {
 protected:
  // The two keys that switch the program's language.
  void SwitchLanguage(const Language& language) {
    std::string config = ReadWholeFile(dir_.Path() + "/Config.ini"), switched;
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("SkinPath=", 0) == 0) line = std::string("SkinPath=") + language.skin;
      if (line.rfind("ReportSrc=", 0) == 0) line = std::string("ReportSrc=") + language.templatePath;
      switched += line + "\n";
    }
    std::ofstream(dir_.Path() + "/Config.ini", std::ios::binary) << switched;
  }
};

TEST_P(PrintedSampleReportTest, TheSampleDayPrintsOnOnePageWithEverythingOnIt) {
  if (!printed_pages::CanPrint()) GTEST_SKIP() << "LibreOffice or the PDF tools are not installed";
  if (!printed_pages::CommandOutput("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "no openpyxl";
  const Language& language = GetParam();
  SwitchLanguage(language);

  std::vector<std::string> args = {"report",
                                   "--from",
                                   "2026-12-14",
                                   "--to",
                                   "2026-12-14",
                                   "--xlsm",
                                   "day.xlsm",
                                   "--form",
                                   "start=08:00",
                                   "--form",
                                   "end=19:00",
                                   "--form",
                                   "meter=48210",
                                   "--form",
                                   "model=Hiace Van",
                                   "--form",
                                   "number=品川-300-1234",
                                   "--form",
                                   "driver-last=山田",
                                   "--form",
                                   "driver-first=太郎",
                                   "--form",
                                   "passenger-last=Smith",
                                   "--form",
                                   "report=W20261214001"};
  for (const std::string& log : SampleLogs()) args.push_back(log);
  const ProgramResult run = Quorvan(args, {std::string("LC_ALL=") + language.locale, "TZ=Asia/Tokyo"});
  ASSERT_EQ(run.status, 0) << ::testing::PrintToString(run);
  const std::string workbook = dir_.Path() + "/day.xlsm";
  std::optional<std::vector<std::string>> pages = printed_pages::PrintedPages(workbook, dir_.Path() + "/print");
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 1u);
  const std::string page = Plain((*pages)[0]);

  for (const char* value : {"W20261214001", "48210", "Hiace Van", "品川-300-1234", "山田 太郎", "Smith", language.start,
                            language.end, "80 Km/h"})
    EXPECT_NE(page.find(Plain(value)), std::string::npos) << value;
  EXPECT_NE(page.find(language.secondsLabel), std::string::npos);
  // Durations have one form, and what the window says about editing stays
  // on the screen.
  EXPECT_NE(page.find("0:05:02"), std::string::npos);
  EXPECT_NE(page.find("0:00:43"), std::string::npos);
  EXPECT_EQ(page.find("click"), std::string::npos);

  // Titles in A1..H1, column headers from L1 on (one row per tab), the
  // table blocks from row 12: a title row, its rows, an empty row.
  const Sheet sheet = ReadSheet(workbook);
  ASSERT_FALSE(sheet.empty());
  const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (int tab = 0; tab < 8; ++tab) {
    const std::string title = sheet.at(1).at(letters[tab]);
    EXPECT_NE(page.find(title), std::string::npos) << title;
    for (const auto& [column, header] : sheet.at(tab + 1))
      if (column.size() == 1 && column >= "L" && column <= "T")
        ExpectWordsOnPage(page, header, title + " header " + column);
  }
  int row = 12;
  for (int tab = 0; tab < 8; ++tab, ++row) {
    ASSERT_TRUE(sheet.count(row)) << "block " << tab;
    const std::string title = sheet.at(row).at("A");
    int first = row + 1, last = row;
    while (sheet.count(last + 1)) ++last;
    ASSERT_GE(last, first) << title << ": the sample day has rows in every table";
    for (int r : {first, last})
      for (const auto& [column, value] : sheet.at(r)) {
        // The printed speed table gives each interval by its start; the form
        // gives the interval's length.
        if ((tab == 6 && column == "C") || column.size() > 1 || column >= "M") continue;
        // The sheet shows a cell's shown text (from column M on) where there is one.
        const std::string shownColumn(1, static_cast<char>(column[0] + 12));
        const std::string shown = sheet.at(r).count(shownColumn) ? sheet.at(r).at(shownColumn) : value;
        EXPECT_NE(page.find(Plain(shown)), std::string::npos)
            << title << " row " << r << " " << column << ": " << shown;
      }
    row = last + 1;
  }
}

// Readers that do not compute (pandas, openpyxl) see the report: every
// formula of the sheet carries its result, and it is what LibreOffice works
// out itself from a copy without them. The sheet shows one form of dates and
// times (the tables'), of durations, and no value where none is known.
TEST_P(PrintedSampleReportTest, TheReportSheetCarriesTheResultsASpreadsheetComputes) {
  if (!printed_pages::CanPrint()) GTEST_SKIP() << "LibreOffice or the PDF tools are not installed";
  if (!printed_pages::CommandOutput("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "no openpyxl";
  const Language& language = GetParam();
  SwitchLanguage(language);
  std::vector<std::string> args = {"report",   "--from", "2026-12-14",  "--to",   "2026-12-14", "--xlsm",
                                   "day.xlsm", "--form", "start=08:00", "--form", "end=19:00"};
  for (const std::string& log : SampleLogs()) args.push_back(log);
  const ProgramResult run = Quorvan(args, {std::string("LC_ALL=") + language.locale, "TZ=Asia/Tokyo"});
  ASSERT_EQ(run.status, 0) << ::testing::PrintToString(run);
  const std::string reader = "/usr/bin/python3 " + printed_pages::ShellQuoted(QUORVAN_WORKBOOK_READER);
  const std::string work = dir_.Path() + "/computed";
  std::filesystem::create_directories(work + "/profile");
  ASSERT_TRUE(printed_pages::CommandOutput(reader + " strip " + printed_pages::ShellQuoted(dir_.Path() + "/day.xlsm") +
                                           " " + printed_pages::ShellQuoted(work + "/bare.xlsm")));
  ASSERT_TRUE(printed_pages::CommandOutput(
      "cd " + printed_pages::ShellQuoted(work) + " && HOME=" + printed_pages::ShellQuoted(work + "/profile") +
      " timeout 180 soffice --headless --norestore --convert-to "
      "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' bare.xlsm"));
  const std::optional<std::string> same =
      printed_pages::CommandOutput(reader + " computed " + printed_pages::ShellQuoted(dir_.Path() + "/day.xlsm") +
                                   " Report " + printed_pages::ShellQuoted(work + "/bare-Report.csv"));
  ASSERT_TRUE(same) << printed_pages::CommandOutput(reader + " computed " +
                                                    printed_pages::ShellQuoted(dir_.Path() + "/day.xlsm") + " Report " +
                                                    printed_pages::ShellQuoted(work + "/bare-Report.csv") + " || true")
                           .value_or("");
  EXPECT_GT(std::stoi(same->substr(5)), 30000) << *same;

  // What a reader that does not compute sees.
  const std::optional<std::string> shown = printed_pages::CommandOutput(
      "/usr/bin/python3 -c " +
      printed_pages::ShellQuoted("import openpyxl, sys\n"
                                 "s = openpyxl.load_workbook(sys.argv[1], data_only=True)['Report']\n"
                                 "for row in s.iter_rows(max_col=16):\n"
                                 "    for c in row:\n"
                                 "        if c.value not in (None, ''): print(c.coordinate + '\\t' + str(c.value))\n") +
      " " + printed_pages::ShellQuoted(dir_.Path() + "/day.xlsm"));
  ASSERT_TRUE(shown);
  std::map<std::string, std::string> cells;
  std::istringstream lines(*shown);
  for (std::string line; std::getline(lines, line);)
    cells[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  EXPECT_EQ(Plain(cells["B4"]), language.start);
  EXPECT_EQ(cells.count("G1"), 0u) << "no car number was given: " << cells["G1"];
  EXPECT_EQ(cells.count("M3"), 0u) << "no car number was given: " << cells["M3"];
  const std::regex moment(language.moment), duration(R"(\d+:\d\d:\d\d)"), anyDate(R"(\d+/\d+/\d+)"),
      wordedDuration(R"(\d+(h|時間)\d+(m|分))");
  int moments = 0, durations = 0;
  for (const auto& [ref, value] : cells) {
    const std::string text = Plain(value);
    if (std::regex_search(text, anyDate)) {
      EXPECT_TRUE(std::regex_search(text, moment)) << ref << ": " << text;
      ++moments;
    }
    EXPECT_FALSE(std::regex_search(text, wordedDuration)) << ref << ": " << text;
    if (std::regex_match(text, duration)) ++durations;
  }
  EXPECT_GE(moments, 40);   // every row but the speed table's later bands
  EXPECT_GE(durations, 2);  // the stop and the over-speed stretch
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintedSampleReportTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace
