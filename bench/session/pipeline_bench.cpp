// A month of driving through the whole analysis run: 20 generated logs of
// about 1,000,000 one-second samples together, every stage to all eight
// report tables, in the shipped configuration. Prints each stage's time, the
// ratio of the whole run to the parse stage, and the peak memory per sample.
//
//   pipeline_bench [SAMPLES] [DIR]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "session/load_pipeline.h"
#include "acquisition/log_parser.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "tools/logsim/logsim.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Times every stage from its step line to the next one.
class StageClock : public RunObserver {
 public:
  void SetRange(int64_t) override {}
  void SetPosition(int64_t) override {}
  void SetStatusLine(const std::string& text) override {
    std::lock_guard lock(mutex_);
    if (!current_.empty() || text.rfind("Get Address", 0) == 0) return;
    current_ = text;
  }
  void SetStepLine(const std::string&) override { Mark(); }
  void End() override { Mark(); }

  std::vector<std::pair<std::string, double>> stages;

 private:
  void Mark() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (started_) stages.emplace_back(current_.empty() ? "Get Address + all eight tables" : current_,
                                      std::chrono::duration<double>(now - last_).count());
    started_ = true;
    last_ = now;
    current_.clear();
  }
  std::mutex mutex_;
  bool started_ = false;
  Clock::time_point last_;
  std::string current_;
};

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t samples = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const fs::path dir = fs::path(argc > 2 ? argv[2] : fs::temp_directory_path().string()) / "quorvan-pipeline-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The shipped configuration, skin and databases; generated logs.
  const fs::path data = fs::path(QUORVAN_SOURCE_DIR) / "data";
  for (const char* item : {"Config.ini", "skin", "device", "fuel.db", "Jp_addr_2011.gis"})
    fs::copy(data / item, dir / item, fs::copy_options::recursive);
  const logsim::LogResult logs = logsim::WriteBenchLogs(dir / "logs", 20, samples);
  if (!logs.ok) {
    std::fprintf(stderr, "pipeline_bench: %s\n", logs.error.c_str());
    return 1;
  }

  unsetenv("TZ");
  tzset();
  SilentNotifier notifier;
  AnalysisSession session;
  OpenSession(session, dir.string(), notifier);
  for (const logsim::WrittenLog& log : logs.logs) session.recordings.push_back(log.path.string());
  session.rangeStart = 0;
  session.rangeEnd = int64_t{1} << 40;
  const long rssBefore = PeakRssKb();

  const CMP4TextParser parser;
  StageClock clock;
  const auto start = Clock::now();
  RunAnalysis(session, RunArguments{}, parser, clock);
  const double whole = std::chrono::duration<double>(Clock::now() - start).count();
  const long rssAfter = PeakRssKb();

  double parse = 0;
  for (const auto& [name, seconds] : clock.stages) {
    std::printf("%-32s %8.3f s\n", name.c_str(), seconds);
    if (name == "Loading GPS Log(gog)...") parse = seconds;
  }
  const auto tablesStart = Clock::now();
  session.reports.ClearReports();
  for (int tab = 0; tab < kReportTabCount; ++tab) session.reports.BuildReport(tab, session.Inputs());
  const double tables = std::chrono::duration<double>(Clock::now() - tablesStart).count();

  const int n = session.track.GetSize();
  std::printf("%-32s %8.3f s  (rebuilt once more on their own)\n", "all eight tables", tables);
  std::printf("whole run                        %8.3f s for %d samples in 20 logs\n", whole, n);
  std::printf("ratio whole run / parse stage    %8.2f  (target <= 3)\n", parse > 0 ? whole / parse : 0.0);
  std::printf("peak memory: %.1f MB more during the run, %.0f bytes per sample (sizeof(CGps) = %zu)\n",
              (rssAfter - rssBefore) / 1e3, n > 0 ? (rssAfter - rssBefore) * 1e3 / n : 0.0, sizeof(CGps));
  fs::remove_all(dir);
  return 0;
}
