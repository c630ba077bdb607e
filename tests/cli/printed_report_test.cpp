// The sample day's spreadsheet report as a person prints it: written by
// quorvan from the shipped data, in English and in Japanese, converted to
// PDF by LibreOffice. Every section title and column header, every form
// value and the first and last row of every table are on the one page.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/cli/sample_data_test.h"
#include "tests/support/printed_pages.h"

namespace {

struct Language {
  const char* name;
  const char* skin;
  const char* templatePath;
  const char* secondsLabel;
};

const Language kLanguages[] = {
    {"English", "/skin/English.ini", "/template/report_template.xlsm", "60 s"},
    {"Japanese", "/skin/Japanese.ini", "/template/report_template_Japanese.xlsm", "60 秒"},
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

class PrintedSampleReportTest : public SampleDataTest, public ::testing::WithParamInterface<Language> {};

TEST_P(PrintedSampleReportTest, TheSampleDayPrintsOnOnePageWithEverythingOnIt) {
  if (!printed_pages::CanPrint()) GTEST_SKIP() << "LibreOffice or the PDF tools are not installed";
  if (!printed_pages::CommandOutput("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "no openpyxl";
  const Language& language = GetParam();
  // The two keys that switch the program's language.
  std::string config = ReadWholeFile(dir_.Path() + "/Config.ini"), switched;
  std::istringstream lines(config);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("SkinPath=", 0) == 0) line = std::string("SkinPath=") + language.skin;
    if (line.rfind("ReportSrc=", 0) == 0) line = std::string("ReportSrc=") + language.templatePath;
    switched += line + "\n";
  }
  std::ofstream(dir_.Path() + "/Config.ini", std::ios::binary) << switched;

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
  const RunResult run = Quorvan(args);
  ASSERT_EQ(run.status, 0) << ::testing::PrintToString(run);
  const std::string workbook = dir_.Path() + "/day.xlsm";
  std::optional<std::vector<std::string>> pages = printed_pages::PrintedPages(workbook, dir_.Path() + "/print");
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 1u);
  const std::string page = Plain((*pages)[0]);

  for (const char* value : {"W20261214001", "48210", "Hiace Van", "品川-300-1234", "山田 太郎", "Smith",
                            "2026/12/14 08:00", "2026/12/14 19:00", "80"})
    EXPECT_NE(page.find(value), std::string::npos) << value;
  EXPECT_NE(page.find(language.secondsLabel), std::string::npos);

  // Titles in A1..H1, column headers from L1 on (one row per tab), the
  // table blocks from row 12: a title row, its rows, an empty row.
  const Sheet sheet = ReadSheet(workbook);
  ASSERT_FALSE(sheet.empty());
  const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (int tab = 0; tab < 8; ++tab) {
    const std::string title = sheet.at(1).at(letters[tab]);
    EXPECT_NE(page.find(title), std::string::npos) << title;
    for (const auto& [column, header] : sheet.at(tab + 1))
      if (column.size() == 1 && column >= "L") ExpectWordsOnPage(page, header, title + " header " + column);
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
        if (tab == 6 && column == "C") continue;
        EXPECT_NE(page.find(Plain(value)), std::string::npos)
            << title << " row " << r << " " << column << ": " << value;
      }
    row = last + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintedSampleReportTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace
