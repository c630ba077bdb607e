// The desktop window over a month and a year of logs, offscreen, with an
// event-loop watchdog on the UI thread: Run -> the drive table shown,
// against the command line's run of the same logs (a whole `quorvan report`
// process); Run -> the route drawn by the map page;
// the longest stretch the UI thread was kept from its events from Run until
// a second after the route was drawn (target: 50 ms), and the longest once
// the table was shown; a zoom step of the page over the drawn route, as
// the page times it; the window's peak memory. The month is 20 logs of
// 1,000,000 samples together, picked as Browse picks them; the year is the
// simulator's 365 working days, given as a directory.
//
// Each of three rounds runs the command line and then the window, so that
// both meet the machine's load of the moment.
//
//   QT_QPA_PLATFORM=offscreen window_run_bench [--month-samples N] [--days N] [--no-year] [DIR]
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/log_selection.h"
#include "app/halvern_app.h"
#include "app/halvern_dlg.h"
#include "app/map_chart_panel.h"
#include "app/recordings_panel.h"
#include "app/run_host.h"
#include "app/tables_panel.h"
#include "bench/support/bench_support.h"
#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace fs = std::filesystem;

namespace {

constexpr double kStretchTarget = 0.050;   // the UI thread never works longer at a stretch
constexpr double kTableRatioTarget = 1.5;  // Run -> drive table against the command line
constexpr double kMonthRouteTarget = 0.5;  // Run -> route drawn, a month
constexpr double kZoomTarget = 0.050;      // a zoom step in the page
constexpr int kWindowRounds = 3;

// Answers the window's dialogs: the logs for Browse, messages counted.
class BenchServices : public WindowServices {
 public:
  QStringList logs;
  int messages = 0;
  void ShowMessage(const QString& text, MessageIcon) override {
    ++messages;
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  QStringList OpenFileNames(const QString&) override { return logs; }
  QString OpenFileName(const QString&) override { return {}; }
  QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  bool OpenUrl(const QUrl&) override { return true; }
  int ExecDialog(QDialog&) override { return QDialog::Rejected; }
  bool SetUpPrinter(QPrinter&) override { return false; }
  bool StartProgram(const QString&, const QStringList& = {}) override { return false; }
};

class Online : public NetworkState {
 public:
  bool IsOnline() override { return true; }
};

// Ticks every millisecond on the UI thread; a late tick is a stretch the
// thread spent on something else.
class Watchdog : public QObject {
 public:
  struct Stretch {
    double at = 0;  // seconds since the watch began, at the stretch's end
    double length = 0;
  };
  Watchdog() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  }
  void Start() {
    stretches_.clear();
    begin_ = last_ = bench::Now();
    timer_.start();
  }
  void Stop() { timer_.stop(); }
  double Begin() const { return begin_; }
  // The longest stretch that ended at or after `from` (seconds since Start).
  double Longest(double from = 0) const {
    double longest = 0;
    for (const Stretch& s : stretches_)
      if (s.at >= from) longest = std::max(longest, s.length);
    return longest;
  }
  std::vector<Stretch> Worst(size_t count) const {
    std::vector<Stretch> sorted = stretches_;
    std::sort(sorted.begin(), sorted.end(), [](const Stretch& a, const Stretch& b) { return a.length > b.length; });
    if (sorted.size() > count) sorted.resize(count);
    return sorted;
  }

 private:
  void Tick() {
    const double now = bench::Now();
    if (now - last_ > 0.005) stretches_.push_back({now - begin_, now - last_});
    last_ = now;
  }
  QTimer timer_;
  double begin_ = 0, last_ = 0;
  std::vector<Stretch> stretches_;
};

// Calls back once the first paint of a widget after Arm is done (with the
// rest of the window's paint that came with it).
class TableWatch : public QObject {
 public:
  TableWatch(QWidget* widget, std::function<void()> painted) : widget_(widget), painted_(std::move(painted)) {
    widget_->installEventFilter(this);
  }
  void Arm() {
    armed_ = true;
    widget_->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ || watched != widget_ || event->type() != QEvent::Paint) return false;
    armed_ = false;
    QTimer::singleShot(0, this, painted_);  // after the paint this event brings
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void()> painted_;
  bool armed_ = false;
};

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

QVariant PageValue(CHalvernDlg& window, const QString& script) {
  QVariant result;
  bool done = false;
  window.MapChart().Map().page()->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  WaitFor([&] { return done; }, 20000);
  return result;
}

struct Scenario {
  const char* name;
  QDate from, to;
  std::vector<std::string> logs;  // picked as Browse picks them
  std::string directory;          // or a directory, as the command line takes it
  bool routeTarget = false;       // the route's time has a target
};

struct Figures {
  bool ok = false;
  double cli = 0;
  double table = 0;       // Run -> drive table shown, the fastest round
  double firstTable = 0;  // in the first round
  double route = 0;       // Run -> route drawn
  double longest = 0, longestAfterCommit = 0;
  std::vector<Watchdog::Stretch> worst;
  std::vector<std::pair<std::string, double>> steps;  // the progress dialog's lines as they arrived
  double zoomLongest = 0, zoomMean = 0;
  int samples = 0, drives = 0, points = 0, markers = 0, routeKb = 0;
};

// One whole `quorvan report` process over the scenario's logs: its seconds,
// negative when it failed.
double CliSeconds(const std::string& dir, const Scenario& s) {
  std::vector<std::string> argv = {QUORVAN_BIN_DIR "/quorvan",
                                   "report",
                                   "--from",
                                   s.from.toString(Qt::ISODate).toStdString(),
                                   "--to",
                                   s.to.toString(Qt::ISODate).toStdString()};
  if (!s.directory.empty())
    argv.push_back(s.directory);
  else
    argv.insert(argv.end(), s.logs.begin(), s.logs.end());
  return bench::RunProgram(dir, argv);
}

Figures RunWindow(const std::string& dir, const Scenario& s) {
  Figures f;
  f.cli = -1;
  BenchServices services;
  Online online;
  DesktopEnvironment environment{&services, &online, QString(), {}};
  CHalvernDlg window(QString::fromStdString(dir), environment);
  if (!window.ShapeProblem().isEmpty()) return f;
  window.show();
  if (!WaitFor([&] { return window.MapChart().Map().IsPageLoaded(); }, 30000) ||
      !WaitFor([&] { return PageValue(window, "routeSummary().channel").toBool(); }, 30000)) {
    std::fprintf(stderr, "the map page did not load\n");
    return f;
  }
  window.Recordings().StartPicker().setDate(s.from);
  window.Recordings().EndPicker().setDate(s.to);
  if (s.directory.empty()) {
    for (const std::string& log : s.logs) services.logs << QString::fromStdString(log);
    window.Recordings().OnBrowse();
  } else {
    // A directory comes in as the command line takes it: its logs, all of them.
    window.Session().recordings = quorvan::ExpandLogArguments({s.directory}).paths;
  }
  QApplication::processEvents();

  // Each round runs the same logs again in the same window, as a person who
  // runs them twice does: the fastest times count, and the longest stretch
  // of any round.
  for (int round = 0; round < kWindowRounds; ++round) {
    bool ended = false, drawn = false;
    double tableAt = 0, routeAt = 0;
    std::vector<std::pair<std::string, double>> steps;
    Watchdog watchdog;
    QObject context;
    // The table is shown once the screen has its first paint after the run.
    TableWatch tableShown(window.Tables().Grid(TAB_DRIVE).viewport(),
                          [&] { tableAt = bench::Now() - watchdog.Begin(); });
    QObject::connect(&window, &CHalvernDlg::RunEnded, &context, [&](RunOutcome outcome) {
      ended = true;
      if (outcome == RunOutcome::Done) tableShown.Arm();
    });
    QObject::connect(&window.MapChart().Map().Route(), &RouteChannel::RouteShown, &context, [&](int id) {
      if (id != window.MapChart().Views().RouteId() || drawn) return;
      drawn = true;
      routeAt = bench::Now() - watchdog.Begin();
    });
    QObject::connect(&window.Runs().Signals(), &QueuedRunObserver::StatusLineChanged, &context,
                     [&](const QString& line) {
                       if (steps.empty() || steps.back().first.substr(0, 12) != line.left(12).toStdString())
                         steps.emplace_back(line.toStdString(), bench::Now() - watchdog.Begin());
                     });
    QObject::connect(&window.Runs(), &RunHost::RunFinished, &context,
                     [&] { steps.emplace_back("committed", bench::Now() - watchdog.Begin()); });
    // The command line's run of the same logs just before, so that both meet
    // the machine's load of the moment; the fastest of its rounds counts.
    const double cli = CliSeconds(dir, s);
    if (cli < 0) return f;
    f.cli = f.cli < 0 ? cli : std::min(f.cli, cli);
    watchdog.Start();
    window.OnPlay();
    if (!WaitFor([&] { return ended && drawn && tableAt > 0; }, 600000)) {
      std::fprintf(stderr, "%s: the run or its route did not end\n", s.name);
      return f;
    }
    WaitFor([] { return false; }, 1000);  // what comes after the route: the page's own work
    watchdog.Stop();
    if (round == 0) f.firstTable = tableAt;
    if (round == 0 || tableAt < f.table) {
      f.table = tableAt;
      f.steps = steps;
    }
    f.route = round == 0 ? routeAt : std::min(f.route, routeAt);
    if (watchdog.Longest() >= f.longest) {
      f.longest = watchdog.Longest();
      f.worst = watchdog.Worst(4);
    }
    f.longestAfterCommit = std::max(f.longestAfterCommit, watchdog.Longest(tableAt));
  }
  const QVariantList zoom = PageValue(window, "timeZoomSteps(4)").toList();
  f.zoomLongest = zoom.value(0).toDouble() / 1000;
  f.zoomMean = zoom.value(1).toDouble() / 1000;
  const QVariantMap summary = PageValue(window, "routeSummary()").toMap();
  f.points = summary.value("points").toInt();
  f.markers = summary.value("markers").toInt();
  f.samples = window.Session().track.GetSize();
  f.drives = static_cast<int>(window.MapChart().RunDrives().size());
  f.routeKb = static_cast<int>(window.MapChart().Map().Route().Route().size() / 1024);  // bytes of UTF-8
  f.ok = services.messages == 0;
  return f;
}

void Print(const Scenario& s, const Figures& f, bool& met) {
  auto mark = [&](bool good) {
    met = met && good;
    return good ? "met" : "MISSED";
  };
  std::printf("%s: %d samples, %d drives; route %d points, %d markers, %d KB\n", s.name, f.samples, f.drives, f.points,
              f.markers, f.routeKb);
  std::printf("  command line (quorvan report, whole process)  %8.3f s\n", f.cli);
  std::printf(
      "  Run -> drive table shown                      %8.3f s  ratio %.2f (target <= %.1f: %s); first run %.3f s\n",
      f.table, f.table / f.cli, kTableRatioTarget, mark(f.table <= kTableRatioTarget * f.cli), f.firstTable);
  if (s.routeTarget)
    std::printf("  Run -> route drawn                            %8.3f s  (target < %.1f s: %s)\n", f.route,
                kMonthRouteTarget, mark(f.route < kMonthRouteTarget));
  else
    std::printf("  Run -> route drawn                            %8.3f s\n", f.route);
  std::printf("  longest UI stretch, Run to 1 s after the route %6.1f ms  (target <= %.0f ms: %s)\n", f.longest * 1e3,
              kStretchTarget * 1e3, mark(f.longest <= kStretchTarget));
  std::printf("  longest UI stretch once the table was shown   %8.1f ms\n", f.longestAfterCommit * 1e3);
  std::printf("  worst stretches (ms at s):");
  for (const Watchdog::Stretch& w : f.worst) std::printf(" %.1f@%.3f", w.length * 1e3, w.at);
  std::printf("\n");
  std::printf("  the run's steps as the window saw them (s):");
  for (const auto& [line, at] : f.steps) std::printf(" [%s] %.3f", line.c_str(), at);
  std::printf("\n");
  std::printf("  zoom step in the page, longest / mean         %6.1f / %.1f ms  (target < %.0f ms: %s)\n",
              f.zoomLongest * 1e3, f.zoomMean * 1e3, kZoomTarget * 1e3, mark(f.zoomLongest < kZoomTarget));
}

}  // namespace

int main(int argc, char** argv) {
  int64_t monthSamples = 1000000;
  int days = 365;
  bool year = true;
  std::string scratch;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--month-samples") && i + 1 < argc)
      monthSamples = std::atoll(argv[++i]);
    else if (!std::strcmp(argv[i], "--days") && i + 1 < argc)
      days = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--no-year"))
      year = false;
    else
      scratch = argv[i];
  }
  const fs::path dir = bench::ScratchPath(scratch, "quorvan-window-bench");
  const std::string data = QUORVAN_BIN_DIR "/../data";
  bench::MakeRunDirectory(dir.string(), data);
  fs::copy(fs::path(data) / "map", dir / "map", fs::copy_options::recursive);

  std::vector<Scenario> scenarios;
  const logsim::LogResult month = logsim::WriteBenchLogs(dir / "month", 20, monthSamples);
  if (!month.ok) {
    std::fprintf(stderr, "window_run_bench: %s\n", month.error.c_str());
    return 1;
  }
  Scenario monthRun{"month (20 logs, picked)", QDate(2027, 1, 1), QDate(2027, 12, 31), {}, {}, true};
  monthRun.logs = logsim::LogPaths(month);
  scenarios.push_back(monthRun);
  if (year) {
    const logsim::LogResult written = logsim::WriteWorkingDays(dir / "year", {2027, 1, 4, 0, 0, 0}, days);
    if (!written.ok) {
      std::fprintf(stderr, "window_run_bench: %s\n", written.error.c_str());
      return 1;
    }
    scenarios.push_back(
        Scenario{"year (a directory)", QDate(2027, 1, 1), QDate(2028, 1, 31), {}, (dir / "year").string()});
  }
  std::vector<Figures> figures(scenarios.size());
  PrepareDesktopProcess();
  QApplication app(argc, argv);
  std::printf("%s\n", bench::LoadLine().c_str());
  bool ok = true, met = true;
  for (size_t k = 0; k < scenarios.size(); ++k) {
    figures[k] = RunWindow(dir.string(), scenarios[k]);
    if (!figures[k].ok || figures[k].cli <= 0) {
      std::fprintf(stderr, "window_run_bench: %s failed\n", scenarios[k].name);
      ok = false;
      continue;
    }
    Print(scenarios[k], figures[k], met);
  }
  std::printf("window peak memory %.0f MB (the page's own process not counted)\n", bench::PeakMemoryMb());
  std::printf("%s\n", bench::LoadLine().c_str());
  fs::remove_all(dir);
  if (!met) std::printf("some targets were missed\n");
  return ok ? 0 : 1;
}
