// The window's fleet report: the button under the period asks for the
// period (the pickers' by default), the vehicles of the archive run behind
// the progress dialog while the window goes on, the page is saved in the
// user's reports folder and opened in the browser; Cancel and an empty
// archive are told apart.
#include <QPushButton>
#include <QTemporaryDir>

#include "app/fleet_report.h"
#include "app/recordings_panel.h"
#include "app/run_host.h"
#include "archive/log_archive.h"
#include "archive/log_import.h"
#include "config/ini_file.h"
#include "tests/app/window_fixture.h"

using namespace quorvan;

namespace {

const QString kOddName = QStringLiteral("Van <i>2</i> & \"Co\"");

class FleetWindowTest : public QObject {
  Q_OBJECT

  // The window on a copy of the data whose archive holds the sample logs
  // under each of the vehicles named.
  void Open(const QStringList& vehicles) {
    window_.reset();
    data_ = std::make_unique<QTemporaryDir>();
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyShippedData(data_->path()));
    const std::string archive = home_->filePath("archive").toStdString();
    QVERIFY(WriteProfileString(data_->filePath("Config.ini").toStdString(), "Config", "ArchiveFolder", archive));
    qputenv("XDG_DATA_HOME", home_->filePath("data").toUtf8());
    if (!vehicles.isEmpty()) {
      std::string error;
      const auto opened = quorvan::LogArchive::Open(archive, quorvan::LogArchive::Access::ReadWrite, error);
      QVERIFY2(opened, error.c_str());
      for (const QString& vehicle : vehicles) {
        quorvan::ImportRequest request;
        request.vehicle = vehicle.toStdString();
        request.sources = {data_->filePath("logs").toStdString()};
        const quorvan::ImportResult imported = quorvan::ImportLogs(*opened, request, CMP4TextParser(), nullptr);
        QCOMPARE(imported.logsNew, 9);
      }
    }
    services_ = ScriptedServices{};
    DesktopEnvironment environment;
    environment.services = &services_;
    environment.network = &offline_;
    window_ = std::make_unique<CHalvernDlg>(data_->path(), environment);
    window_->show();
    services_.messages.clear();
    window_->Recordings().StartPicker().setDate(QDate(2026, 12, 14));
    window_->Recordings().EndPicker().setDate(QDate(2026, 12, 15));
  }

  // Answers the period's question: keeps what it proposes (after noting it),
  // or changes the dates, then makes the page.
  std::function<int(QDialog&)> Period(QDate from = {}, QDate to = {}) {
    return [this, from, to](QDialog& dialog) {
      auto& period = dynamic_cast<FleetPeriodDlg&>(dialog);
      proposed_ = {period.From().date(), period.To().date()};
      if (from.isValid()) period.From().setDate(from);
      if (to.isValid()) period.To().setDate(to);
      const QString shot = home_->filePath("fleet-period.png");
      dialog.grab().save(shot);
      KeepForLooking(shot, "fleet-period.png");
      period.Make().click();
      return dialog.result();
    };
  }

  std::unique_ptr<QTemporaryDir> data_, home_;
  ScriptedServices services_;
  Offline offline_;
  std::unique_ptr<CHalvernDlg> window_;
  std::pair<QDate, QDate> proposed_;

 private slots:
  void thePageOfTheArchivesVehiclesIsSavedAndOpened() {
    Open({"0000", kOddName});
    FleetReportCommand& fleet = window_->Recordings().Fleet();
    QCOMPARE(fleet.Button().text(), QStringLiteral("Fleet report…"));
    QVERIFY(fleet.Button().toolTip().startsWith("Compares every vehicle of the archive"));
    QVERIFY(fleet.Button().isVisible());
    const QString shot = home_->filePath("fleet-window.png");
    window_->grab().save(shot);
    KeepForLooking(shot, "fleet-window.png");

    services_.dialogHandlers.push_back(Period({}, QDate(2026, 12, 16)));
    QSignalSpy saved(&fleet, &FleetReportCommand::PageSaved);
    QSignalSpy steps(&window_->Runs().Signals(), &QueuedRunObserver::StepLineChanged);
    fleet.Button().click();
    // The click has returned while the fleet is still going: the window was never held.
    QVERIFY(window_->Runs().IsRunning());
    const QPointer<CWaitDlg> dialog = window_->Runs().Dialog();
    QVERIFY(dialog);
    QVERIFY(WaitUntil([&] { return steps.count() > 0; }));
    QCOMPARE(steps.at(0).at(0).toString(), QStringLiteral("Fleet report: 2 vehicles"));
    if (dialog) {  // gone already when the fleet has ended
      const QString progress = home_->filePath("fleet-progress.png");
      dialog->grab().save(progress);
      KeepForLooking(progress, "fleet-progress.png");
    }
    QVERIFY(WaitUntil([&] { return !window_->Runs().IsRunning(); }));
    QCOMPARE(proposed_, std::make_pair(QDate(2026, 12, 14), QDate(2026, 12, 15)));
    QCOMPARE(saved.count(), 1);
    const QString page = saved.at(0).at(0).toString();
    QCOMPARE(page, home_->filePath("data/quorvan/reports/fleet-20261214-20261216.html"));
    QCOMPARE(services_.openedUrls, QList<QUrl>{QUrl::fromLocalFile(page)});
    const QString html = QString::fromUtf8(FileBytes(page));
    QVERIFY(html.contains("Van &lt;i&gt;2&lt;/i&gt; &amp; &quot;Co&quot;"));
    QVERIFY(!html.contains("<i>2</i>"));
    QVERIFY(html.contains("data-value=\"0000\""));
    QVERIFY(html.contains("2026-12-14 00:00 to 2026-12-16 23:59"));
    QVERIFY2(services_.messages.empty(), qPrintable(services_.MessageTexts().join("\n")));

    // No program for the page: the user is told where it is.
    services_.urlsOpen = false;
    services_.dialogHandlers.push_back(Period());
    fleet.Button().click();
    QVERIFY(WaitUntil([&] { return !window_->Runs().IsRunning(); }));
    QCOMPARE(services_.MessageTexts(),
             QStringList{"The fleet report is saved as " + fleet.PagePath(QDate(2026, 12, 14), QDate(2026, 12, 15)) +
                         "; no program could open it."});
  }

  void aCancelledFleetSavesNothing() {
    Open({"0000", "van"});
    services_.dialogHandlers.push_back(Period());
    QSignalSpy saved(&window_->Recordings().Fleet(), &FleetReportCommand::PageSaved);
    window_->Recordings().Fleet().Button().click();
    QVERIFY(window_->Runs().Dialog());
    window_->Runs().Dialog()->CancelButton().click();
    QVERIFY(WaitUntil([&] { return !window_->Runs().IsRunning(); }));
    QCOMPARE(saved.count(), 0);
    QVERIFY(services_.openedUrls.isEmpty());
    QVERIFY(!QFile::exists(window_->Recordings().Fleet().PagePath(QDate(2026, 12, 14), QDate(2026, 12, 15))));
    QCOMPARE(cancelRequested.load(), 0);
  }

  void whatCannotBeMadeIsTold() {
    struct Case {
      const char* name;
      QStringList vehicles;
      QDate from, to;
      QString says;
    };
    const Case cases[] = {
        {"an empty archive", {}, {}, {}, "holds no vehicle yet"},
        {"a reversed period", {"0000"}, QDate(2026, 12, 16), QDate(2026, 12, 14), "The period ends before it starts."},
        {"a period without driving", {"0000"}, QDate(2027, 3, 1), QDate(2027, 3, 2), ""},
    };
    for (const Case& c : cases) {
      Open(c.vehicles);
      services_.dialogHandlers.push_back(Period(c.from, c.to));
      window_->Recordings().Fleet().Button().click();
      QVERIFY(WaitUntil([&] { return !window_->Runs().IsRunning(); }));
      if (c.says.isEmpty()) {
        // A vehicle that did not drive still has its row: the page is made.
        QCOMPARE(services_.openedUrls.size(), 1);
        QVERIFY2(services_.messages.empty(), qPrintable(services_.MessageTexts().join("\n")));
      } else {
        QCOMPARE(services_.messages.size(), size_t(1));
        QVERIFY2(services_.messages.front().text.contains(c.says), qPrintable(services_.messages.front().text));
        QVERIFY(services_.openedUrls.isEmpty());
      }
    }
  }
};

}  // namespace

QUORVAN_WINDOW_TEST_MAIN(FleetWindowTest)
#include "fleet_window_test.moc"
