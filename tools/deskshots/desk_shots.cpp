// Screenshots of the main window after a run over sample logs: one picture
// per tab, the window after a run that found nothing and after a cancel, the progress dialog and the settings dialog,
// the dialogs Qt makes (a message box, the file and print dialogs, a picker's calendar) in the skin's language, made
// with the real window offscreen, and each table's printout (Print, into a PDF file). Used for the README and for
// looking at the layout of each skin.
//
//   quorvan_desk_shots --data DIR --from YYYY-MM-DD --to YYYY-MM-DD --out DIR [--prefix NAME] LOG...
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSemaphore>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "app/commands_panel.h"
#include "app/halvern_app.h"
#include "app/halvern_dlg.h"
#include "app/map_chart_panel.h"
#include "app/recordings_panel.h"
#include "app/run_host.h"
#include "app/setting_dlg.h"

using namespace quorvan;

namespace {

// Answers the window's dialogs: the logs for Browse, messages on stderr.
class ScriptedServices : public WindowServices {
 public:
  QStringList logs;
  QString pdf;  // where Print prints to
  void ShowMessage(const QString& text, MessageIcon) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  QStringList OpenFileNames(const QString&) override { return logs; }
  QString OpenFileName(const QString&) override { return {}; }
  QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  bool OpenUrl(const QUrl&) override { return true; }
  int ExecDialog(QDialog&) override { return QDialog::Rejected; }
  bool SetUpPrinter(QPrinter& printer) override {
    if (pdf.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  }
  bool StartProgram(const QString&, const QStringList& = {}) override { return false; }
};

class Online : public NetworkState {
 public:
  bool IsOnline() override { return true; }
};

// Lets the event loop run until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

void Settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// True once the map page has drawn the run's route (as a person sees it
// after Play, before choosing a row).
bool RouteDrawn(CHalvernDlg& window) {
  bool answered = false, drawn = false;
  window.MapChart().Map().page()->runJavaScript(QStringLiteral("routeSummary().segments > 0"), [&](const QVariant& v) {
    drawn = v.toBool();
    answered = true;
  });
  WaitFor([&] { return answered; }, 5000);
  return drawn;
}

// Writes a picture and names it on stdout; false (told on stderr) when it cannot.
bool SaveShot(const QImage& picture, const QString& file) {
  if (!picture.save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

// The map close up with a stop's popup open.
bool SaveMapCloseUp(CHalvernDlg& window, const QString& file) {
  bool answered = false;
  window.MapChart().Map().page()->runJavaScript(
      QStringLiteral("(function () {"
                     "  var p = routeState.markers.filter(function (m) { return m.data.kind === 'stop'; })[0];"
                     "  if (!p) return false;"
                     "  map.setView(p.marker.getLatLng(), 15, { reset: true });"
                     "  p.marker.openPopup();"
                     "  return true;"
                     "})()"),
      [&](const QVariant&) { answered = true; });
  if (!WaitFor([&] { return answered; }, 5000)) std::fprintf(stderr, "the map page did not answer\n");
  Settle(1500);
  return SaveShot(window.MapChart().Map().grab().toImage(), file);
}

// Qt's own dialogs as the window opens them: their words follow the skin.
bool SaveQtDialogs(CHalvernDlg& window, const QString& out, const QString& prefix) {
  auto shot = [&](QWidget& dialog, const char* name) {
    dialog.show();
    Settle(300);
    const bool saved = SaveShot(dialog.grab().toImage(), QStringLiteral("%1/%2-%3.png").arg(out, prefix, name));
    dialog.hide();
    return saved;
  };
  const auto box = MakeMessageBox(&window, SkinText(window.Session().skin, TXT_CloseRequest), MessageIcon::Information);
  box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  QFileDialog files(&window, QString(), QDir::currentPath(),
                    DialogFilter(SkinText(window.Session().skin, TXT_FileOpenLog)));
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setFileMode(QFileDialog::ExistingFiles);
  QPrinter printer;
  QPrintDialog print(&printer, &window);
  QWidget& calendar = *window.Recordings().StartPicker().calendarWidget();
  return shot(*box, "message") && shot(files, "file-dialog") && shot(print, "print-dialog") &&
         shot(calendar, "calendar");
}

// The window as the screen shows it: outside its shape is clear.
QImage WindowPicture(CHalvernDlg& window) {
  const QImage grabbed = window.grab().toImage();
  QImage picture(grabbed.size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setClipRegion(window.WindowShape());
  painter.drawImage(0, 0, grabbed);
  painter.end();
  return picture;
}

// The window after a run that found no sample in its range, and after a
// cancelled one: no view shows another run, and each says why it is empty.
bool SaveEmptyViews(CHalvernDlg& window, const QString& out, const QString& prefix) {
  auto shot = [&](const char* name) {
    Settle(1500);
    return SaveShot(WindowPicture(window), QStringLiteral("%1/%2-%3.png").arg(out, prefix, name));
  };
  auto run = [&](const std::function<void()>& during) {
    bool ended = false;
    QMetaObject::Connection done = QObject::connect(&window, &CHalvernDlg::RunEnded, [&] { ended = true; });
    if (during) during();
    window.OnPlay();
    const bool ok = WaitFor([&] { return ended; }, 600000);
    QObject::disconnect(done);
    return ok;
  };
  const QDate from = window.Recordings().StartPicker().date(), to = window.Recordings().EndPicker().date();
  window.Recordings().StartPicker().setDate(QDate(2020, 1, 6));
  window.Recordings().EndPicker().setDate(QDate(2020, 1, 7));
  if (!run({}) || !shot("nodata")) return false;
  window.Recordings().StartPicker().setDate(from);
  window.Recordings().EndPicker().setDate(to);
  // Cancel at the first step; the worker waits there until it was clicked.
  QSemaphore clicked;
  QObject context;
  QObject::connect(&window.Runs().Signals(), &QueuedRunObserver::StepLineChanged, &context, [&](const QString& step) {
    if (!step.endsWith(QStringLiteral("(1/5)"))) return;
    if (CWaitDlg* dialog = window.Runs().Dialog()) dialog->CancelButton().click();
    clicked.release();
  });
  QObject::connect(
      &window.Runs().Signals(), &QueuedRunObserver::StepLineChanged, &context,
      [&](const QString& step) {
        if (step.endsWith(QStringLiteral("(1/5)"))) clicked.tryAcquire(1, 30000);
      },
      Qt::DirectConnection);
  return run({}) && shot("cancelled");
}

int Usage() {
  std::fprintf(stderr,
               "usage: quorvan_desk_shots --data DIR --from YYYY-MM-DD --to YYYY-MM-DD --out DIR [--prefix NAME] "
               "LOG...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QString data, out, prefix = QStringLiteral("main"), from, to;
  ScriptedServices services;
  for (int i = 1; i < argc; ++i) {
    auto value = [&](QString& target) {
      if (i + 1 >= argc) return false;
      target = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    if (!std::strcmp(argv[i], "--data")) {
      if (!value(data)) return Usage();
    } else if (!std::strcmp(argv[i], "--out")) {
      if (!value(out)) return Usage();
    } else if (!std::strcmp(argv[i], "--prefix")) {
      if (!value(prefix)) return Usage();
    } else if (!std::strcmp(argv[i], "--from")) {
      if (!value(from)) return Usage();
    } else if (!std::strcmp(argv[i], "--to")) {
      if (!value(to)) return Usage();
    } else
      services.logs << QDir(QDir::currentPath()).absoluteFilePath(QString::fromLocal8Bit(argv[i]));
  }
  const QDate start = QDate::fromString(from, Qt::ISODate), end = QDate::fromString(to, Qt::ISODate);
  if (data.isEmpty() || out.isEmpty() || !start.isValid() || !end.isValid() || services.logs.isEmpty()) return Usage();

  PrepareDesktopProcess();
  QApplication app(argc, argv);
  QDir().mkpath(out);
  Online online;
  DesktopEnvironment environment{&services, &online, QString(), {}};
  CHalvernDlg window(QDir(data).absolutePath(), environment);
  if (!window.ShapeProblem().isEmpty()) return 1;
  window.show();
  if (!WaitFor([&] { return window.MapChart().Map().IsPageLoaded(); }, 20000))
    std::fprintf(stderr, "the map page did not load\n");
  window.Recordings().StartPicker().setDate(start);
  window.Recordings().EndPicker().setDate(end);
  window.Recordings().OnBrowse();
  bool ended = false;
  QObject::connect(&window, &CHalvernDlg::RunEnded, [&] { ended = true; });
  // The progress dialog once it shows the second stage.
  QObject::connect(&window.Runs().Signals(), &QueuedRunObserver::StatusLineChanged, &window,
                   [&](const QString& status) {
                     if (!status.startsWith(QStringLiteral("Calculating"))) return;
                     QTimer::singleShot(0, &window, [&] {
                       if (CWaitDlg* dialog = window.Runs().Dialog())
                         dialog->grab().save(QStringLiteral("%1/%2-progress.png").arg(out, prefix));
                     });
                   });
  window.OnPlay();
  if (!WaitFor([&] { return ended; }, 600000)) {
    std::fprintf(stderr, "the run did not end\n");
    return 1;
  }
  if (!WaitFor([&] { return RouteDrawn(window); }, 20000)) std::fprintf(stderr, "the map drew no route\n");
  // The map as the run leaves it: the whole route in view.
  for (int tab : {TAB_DRIVE, TAB_PARK, TAB_ACCEL, TAB_BRAKE, TAB_OVERSPEED, TAB_FUEL, TAB_SPEED, TAB_SUMMARY}) {
    window.ShowReportTab(tab, window.CurrentTab());
    Settle(tab == TAB_DRIVE ? 1500 : 400);
    if (!SaveShot(WindowPicture(window), QStringLiteral("%1/%2-tab%3.png").arg(out, prefix).arg(tab))) return 1;
    if (tab != TAB_SPEED) {
      services.pdf = QStringLiteral("%1/%2-print%3.pdf").arg(out, prefix).arg(tab);
      window.Commands().OnPrint();
      if (!QFileInfo::exists(services.pdf))
        std::fprintf(stderr, "no printout of tab %d\n", tab);
      else
        std::printf("%s\n", qPrintable(services.pdf));
      services.pdf.clear();
    }
  }
  window.ShowReportTab(TAB_DRIVE, window.CurrentTab());
  Settle(800);
  if (!SaveMapCloseUp(window, QStringLiteral("%1/%2-map.png").arg(out, prefix))) return 1;
  // The settings dialog over the window, as Setup opens it.
  {
    CSettingDlg settings(window.Session().config, window.Session().skin, &window);
    settings.show();
    Settle(300);
    if (!SaveShot(settings.grab().toImage(), QStringLiteral("%1/%2-settings.png").arg(out, prefix))) return 1;
  }
  if (!SaveQtDialogs(window, out, prefix)) return 1;
  if (!SaveEmptyViews(window, out, prefix)) return 1;
  // On a real display, the screen too: the window as its shape cuts it.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    window.ShowReportTab(TAB_DRIVE, window.CurrentTab());
    Settle(800);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      screen->grabWindow(0).save(QStringLiteral("%1/%2-screen.png").arg(out, prefix));
  }
  return 0;
}
