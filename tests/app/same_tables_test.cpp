// The window and the command line give the same tables, byte for byte, for
// the same logs and range: the window's text export of every tab against
// `quorvan report --csv`, run before and after the log index knows the logs
// (when it reads only those the range needs), on the sample's days.
#include <QTemporaryDir>

#include "app/commands_panel.h"
#include "app/recordings_panel.h"
#include "export/text_export.h"
#include "tests/app/window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"

using namespace quorvan;

// Takes each date range through the window first: it picks the logs, plays them and leaves one
// file per report tab in a folder named for the range. Then it runs the program twice over the
// same logs and holds each CSV against the window's file for that tab. The window's files must be
// complete before the first comparison, and the two sides meet only through the tab number.
class SameTablesTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowAndTheCommandLineGiveTheSameTables() {
    const struct {
      QDate from, to;
    } ranges[] = {{QDate(2026, 12, 15), QDate(2026, 12, 15)},
                  {QDate(2026, 12, 16), QDate(2026, 12, 16)},
                  {QDate(2026, 12, 14), QDate(2026, 12, 16)}};
    QTemporaryDir data;
    QVERIFY(CopyShippedData(data.path()));
    // The program's runs for all ranges share this folder, so what one run leaves here is there
    // for the next, also across ranges.
    const QString cache = data.filePath("cache");
    for (const auto& range : ranges) {
      // The 14th to the 16th of December gives "12-14-12-16", which keeps the folders of the
      // ranges apart.
      const QString name = range.from.toString("MM-dd") + "-" + range.to.toString("MM-dd");
      ScriptedServices services;
      QStringList logs;
      // Sorted by name, so both sides get the logs in one order: absolute paths for the window,
      // paths relative to the data folder for the program.
      for (const QFileInfo& log : QDir(data.filePath("logs")).entryInfoList({"*.gog"}, QDir::Files, QDir::Name)) {
        services.logs << log.absoluteFilePath();
        logs << "logs/" + log.fileName();
      }
      Offline offline;
      DesktopEnvironment environment;
      // The environment holds bare pointers; services and offline are declared before the window
      // and so outlive it.
      environment.services = &services;
      environment.network = &offline;
      CHalvernDlg window(data.path(), environment);
      window.show();
      window.Recordings().StartPicker().setDate(range.from);
      window.Recordings().EndPicker().setDate(range.to);
      window.Recordings().OnBrowse();
      QVERIFY(RunAndWait(window, [&] { window.OnPlay(); }));
      // Every tab the window exports, and the report's speed table as the
      // window holds it.
      QDir().mkpath(data.filePath("window-" + name));
      for (int tab = 0; tab < kReportTabCount; ++tab) {
        const QString file = data.filePath("window-" + name + "/" + QString::number(tab));
        // The export command takes no tab number, so the tab is brought up first.
        window.ShowReportTab(tab, window.CurrentTab());
        if (tab == TAB_SPEED) {
          const AnalysisSession& session = window.Session();
          std::string error;
          QVERIFY(WriteTextExport(file.toStdString(), session.reports.grids[tab], ReportTitle(session, tab),
                                  session.ruleCaptions[tab].rule, session.ruleCaptions[tab].dates, &error));
          continue;
        }
        // The path has to be queued before the export asks where to save.
        services.saveAnswers.push_back(file);
        window.Commands().OnTextExport();
      }

      for (const char* run : {"first", "again"}) {
        // Each run writes to its own folder, so the second cannot pass on the first one's files.
        const QString out = data.filePath(QString("cli-") + run + "-" + name);
        std::vector<std::string> args = {"report",
                                         "--from",
                                         range.from.toString(Qt::ISODate).toStdString(),
                                         "--to",
                                         range.to.toString(Qt::ISODate).toStdString(),
                                         "--csv",
                                         out.toStdString()};
        for (const QString& log : logs) args.push_back(log.toStdString());
        const ProgramResult r =
            RunProgram("quorvan", data.path().toStdString(), args, {"XDG_CACHE_HOME=" + cache.toStdString()});
        QVERIFY2(r.status == 0, r.err.c_str());
        // In the order of the tab numbers, since files[tab] picks the CSV to compare.
        const QStringList files = {"drive.csv",     "parking.csv", "acceleration.csv", "braking.csv",
                                   "overspeed.csv", "fuel.csv",    "speed.csv",        "summary.csv"};
        for (int tab = 0; tab < kReportTabCount; ++tab) {
          const QByteArray window = FileBytes(data.filePath("window-" + name + "/" + QString::number(tab)));
          // Two empty files would compare equal, so an empty export fails here.
          QVERIFY(!window.isEmpty());
          QVERIFY2(FileBytes(out + "/" + files[tab]) == window, qPrintable(name + " " + run + " " + files[tab]));
        }
      }
    }
  }
};

QUORVAN_WINDOW_TEST_MAIN(SameTablesTest)

#include "same_tables_test.moc"
