// A report with one large table (100,000 rows of 8 columns by default),
// written from the shipped template, against the least any writer of the
// same sheet must do: make the cell texts and store them deflated in a zip.
// Prints both times, their ratio, and the peak memory against the size of
// the sheet's XML, measured in one run.
//
//   report_bench [ROWS] [DIR]
#include <sys/resource.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/spreadsheet_report.h"

using namespace quorvan;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class GeneratedTable : public ReportTable {
 public:
  explicit GeneratedTable(int rows) : rows_(rows) {}
  int RowCount() const override { return rows_ + 1; }
  int ColumnCount() const override { return 8; }
  int HeaderRowCount() const override { return 1; }
  std::string Text(int row, int column) const override {
    switch (column) {
      case 0:
        return "2026/12/14 08:" + std::to_string(row % 60);
      case 1:
        return "Tokyo, Shinjuku, Nishi-Shinjuku " + std::to_string(row % 9) + "-chome";
      default:
        return std::to_string(row * 7 + column) + "." + std::to_string(row % 100);
    }
  }

 private:
  int rows_;
};

// The bare work: every cell text made, framed as minimal XML, deflated into a zip.
size_t BareWrite(const ReportTable& table, const std::string& path) {
  std::string xml;
  for (int r = 1; r < table.RowCount(); ++r) {
    xml += "<row>";
    for (int c = 0; c < table.ColumnCount(); ++c) xml += "<c><v>" + table.Text(r, c) + "</v></c>";
    xml += "</row>";
  }
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  zip_source_t* source = zip_source_buffer(archive, xml.data(), xml.size(), 0);
  zip_int64_t index = zip_file_add(archive, "sheet.xml", source, 0);
  zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
  zip_close(archive);
  return xml.size();
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  GeneratedTable table(rows);
  ReportContent content;
  content.form.reportNumber = "W20261214001";
  for (int tab = 0; tab < kReportTabCount; ++tab) content.titles[tab] = "Table " + std::to_string(tab);
  content.tables[6] = &table;
  std::string target = (dir / "report_bench.xlsm").string();
  std::string bare = (dir / "report_bench_bare.zip").string();

  auto start = Clock::now();
  size_t xmlBytes = BareWrite(table, bare);
  double bareSeconds = Seconds(start);
  long bareRss = PeakRssKb();

  StderrNotifier notifier;
  start = Clock::now();
  bool ok = WriteSpreadsheetReport(QUORVAN_SOURCE_DIR "/data/template/report_template.xlsm", target, content, notifier);
  double reportSeconds = Seconds(start);
  long reportRss = PeakRssKb();
  std::printf("rows %d, sheet XML about %.1f MB\n", rows, xmlBytes / 1e6);
  std::printf("bare write   %.3f s\n", bareSeconds);
  std::printf("report       %.3f s  (%.2f x bare)%s\n", reportSeconds, reportSeconds / bareSeconds,
              ok ? "" : "  FAILED");
  std::printf("peak memory  %.1f MB after the bare write, %.1f MB after the report (%.2f x the bare sheet XML)\n",
              bareRss / 1024.0, reportRss / 1024.0, reportRss * 1024.0 / double(xmlBytes));
  std::filesystem::remove(target);
  std::filesystem::remove(bare);
  return ok ? 0 : 1;
}
