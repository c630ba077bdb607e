// The main window on the shipped data, offscreen: start-up and what it says
// is missing, Qt's own words, a whole run behind the progress dialog and its
// Cancel, the keys, the title link, Close, and the controls that cannot act.
#include <QCalendarWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTextDocument>
#include <QToolTip>

#include "acquisition/gps_records.h"
#include "app/run_host.h"
#include "app/skin_ui.h"
#include "app/tables_panel.h"
#include "base/local_time.h"
#include "tests/app/main_window_fixture.h"

using namespace quorvan;

// Opens the whole window on a private copy of the data and drives it with clicks and keys as a
// user would, then reads back widgets, session, map page and recorded messages. A test that needs
// other settings or lacking files changes the copy before Open(), because the window picks them up
// as it starts. Runs go on in a worker thread while the event loop turns, so results are awaited
// through signals or polled with a time limit. Expected texts and rectangles are mostly read from
// the skin in the same copy, which keeps them in step with the shipped data.
class MainWindowTest : public QObject, public MainWindowFixture {
  Q_OBJECT
 private slots:
  // Qt Test calls init() before each test, so a changed Config.ini or a removed file does not
  // reach the next one.
  void init() { Prepare(); }

  void StartsWithTheShippedData() {
    auto window = Open();
    QCOMPARE(services_.messages, QStringList());
    QVERIFY(window->ShapeProblem().isEmpty());
    // The window takes its size from the background picture's entry, so the expected size is read
    // from that entry too.
    const QRect background = SkinImageRect(data_, "BG_Main");
    QCOMPARE(window->size(), background.size());
    // Soft corners are cut away, the middle is kept.
    QVERIFY(!window->WindowShape().contains(QPoint(0, 0)));
    QVERIFY(window->WindowShape().contains(QPoint(background.width() / 2, background.height() / 2)));
    QCOMPARE(window->Button(BTN_Play).geometry(), SkinImageRect(data_, "Play_Main"));
    QVERIFY(!window->Button(BTN_Play).accessibleName().isEmpty());
    QVERIFY(window->Button(BTN_SaveOil).isHidden());
    QVERIFY(window->Button(BTN_ReportExcel).isHidden());
    QVERIFY(window->Tables().FormEdit(report_form::Company).isHidden());
    // No tab is current before the first run, so not even the drive grid may show.
    for (int tab = 0; tab < kReportTabCount; ++tab) QVERIFY(window->Tables().Grid(tab).isHidden());
    QCOMPARE(window->windowTitle(), SkinText(data_, "ProgramTitle"));
    QCOMPARE(window->Tables().FormEdit(report_form::Company).text(), QStringLiteral("Quorvan Logistics"));
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().MapPageLoaded(); }, 5000));
    QVERIFY(!window->MapChart().MapTimerActive());
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
  }

  // Whatever numbers a skin holds, the window opens with every part inside
  // it: a map 30000 pixels wide once brought it down inside the web engine.
  void ASkinRectangleBeyondTheWindowIsCutToIt() {
    // The numbers sit at the limits of int on purpose: adding the grid's left edge and width, both
    // 2147483647, would overflow if it were done in plain int.
    const std::string skin = (data_ + "/skin/English.ini").toStdString();
    QVERIFY(WriteProfileString(skin, "UI_TEXT", "GoogleMap", "944,168,30000,30000,"));
    QVERIFY(WriteProfileString(skin, "UI_TEXT", "GridList", "2147483647,2147483647,2147483647,5,"));
    QVERIFY(WriteProfileString(skin, "UI_IMAGE", "Play_Main", "-2147483648,0,2147483647,36,common/play_main.bmp"));
    auto window = Open();
    const QRect inside(QPoint(0, 0), window->size());
    // The map's corner at 944,168 lies inside the window, so the corner stays and only the size
    // shrinks to what is left to the right and below.
    QCOMPARE(window->MapChart().Map().geometry(), QRect(944, 168, inside.width() - 944, inside.height() - 168));
    // A part that lies wholly outside is cut down to nothing, which is why an empty rectangle
    // passes as well.
    for (const QWidget* part :
         {static_cast<QWidget*>(&window->Tables().Grid(TAB_DRIVE)), static_cast<QWidget*>(&window->Button(BTN_Play))})
      QVERIFY2(part->geometry().isEmpty() || inside.contains(part->geometry()), part->metaObject()->className());
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
  }

  void WithoutTheSkinNothingShowsAndTheUserIsTold() {
    // The path has to be set before Open(), since the skin is loaded while the window is built.
    SetConfig("SkinPath", "/skin/Missing.ini");
    auto window = Open();
    QVERIFY(!window->ShapeProblem().isEmpty());
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY(services_.messages[0].contains(QStringLiteral("Missing.ini")));
    // The window's size comes from the skin's background, so without a skin it stays at zero.
    QCOMPARE(window->size(), QSize(0, 0));
  }

  void MissingBitmapIsNamed() {
    // The file name is taken from the skin entry, so the bitmap removed is the one the Play button
    // really uses.
    const QString playFile =
        QString::fromStdString(CSkinManager::ParseEntry(ReadProfileString((data_ + "/skin/English.ini").toStdString(),
                                                                          "UI_IMAGE", "Play_Main", "", 2047))
                                   .text);
    QVERIFY(QFile::remove(data_ + "/skin/images/" + playFile));
    auto window = Open();
    // A lost button picture costs only that button: the window keeps its shape, and the single
    // message names the skin key.
    QVERIFY(window->ShapeProblem().isEmpty());
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY(services_.messages[0].contains(QStringLiteral("Play_Main")));
  }

  void MissingDatabasesAreTold() {
    SetConfig("Database", "/no such folder/fuel.db");
    QVERIFY(QFile::remove(data_ + "/Jp_addr_2011.gis"));
    auto window = Open();
    QVERIFY(window->ShapeProblem().isEmpty());
    // Both faults are told in one start, the fuel database first; the first one must not keep the
    // second from being reported.
    QCOMPARE(services_.messages.size(), 2);
    QVERIFY(services_.messages[0].contains(QStringLiteral("fuel database")));
    QCOMPARE(services_.messages[1],
             QStringLiteral("Cannot find GIS database file %1/Jp_addr_2011.gis.\nReinstall, please.").arg(data_));
  }

  // Qt's own buttons and dialogs, and the pickers' calendars, speak the
  // language the skin names while the window is open; Qt's words are English
  // again once it has gone.
  void QtsOwnWordsFollowTheSkin_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QLocale::Language>("language");
    QTest::newRow("English") << QStringLiteral("/skin/English.ini") << QStringLiteral("Cancel") << QLocale::English;
    QTest::newRow("Japanese") << QStringLiteral("/skin/Japanese.ini") << QStringLiteral("キャンセル")
                              << QLocale::Japanese;
  }

  void QtsOwnWordsFollowTheSkin() {
    QFETCH(QString, skin);
    QFETCH(QString, cancel);
    QFETCH(QLocale::Language, language);
    // The text is read from a freshly made box each time, because a standard button gets its words
    // from the translation in force when it is created.
    auto buttonText = [](QWidget* parent) {
      const auto box = MakeMessageBox(parent, QStringLiteral("text"), MessageIcon::Warning);
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      return box->button(QMessageBox::Cancel)->text();
    };
    {
      // The window lives only inside this block. Its end destroys the window, and the last check
      // of the test depends on that to find Qt's words in English again.
      auto window = OpenInSkin(skin);
      QCOMPARE(buttonText(window.get()), cancel);
      // The pickers' calendars name months and weekdays in it, and start
      // the week on its day.
      QCalendarWidget& calendar = *window->Recordings().StartPicker().calendarWidget();
      calendar.show();
      QCOMPARE(calendar.locale().language(), language);
      QCOMPARE(calendar.firstDayOfWeek(), window->Recordings().StartPicker().locale().firstDayOfWeek());
      QCOMPARE(window->Recordings().EndPicker().locale().language(), language);
      // The comparison above would also pass if picker and calendar were wrong together, so the
      // Japanese case is held to a fixed day.
      if (language == QLocale::Japanese) QCOMPARE(calendar.firstDayOfWeek(), Qt::Sunday);
    }
    QCOMPARE(buttonText(nullptr), QStringLiteral("Cancel"));
  }

  // A whole run: the dialog's lines, the window disabled meanwhile, the run
  // ending on the drive tab; then the tabs, and a click on a place.
  void WholeRunThenTabsAndTheMap() {
    auto window = Open();
    // The map page loads on its own time; the scripts further down need it ready, so the run
    // starts only after it.
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
    QStringList steps, statuses;
    QueuedRunObserver& observer = window->Runs().Signals();
    connect(&observer, &QueuedRunObserver::StepLineChanged, this, [&](const QString& t) { steps << t; });
    connect(&observer, &QueuedRunObserver::StatusLineChanged, this, [&](const QString& t) { statuses << t; });
    bool disabledWhileRunning = false, dialogShown = false;
    // Both flags have to be taken during the run. When Run() returns, the window is already
    // enabled again and they could no longer be seen.
    connect(&observer, &QueuedRunObserver::BarPositionChanged, this, [&] {
      disabledWhileRunning = !window->isEnabled();
      dialogShown = window->Runs().Dialog() && window->Runs().Dialog()->isVisible();
    });
    // Starting from NotStarted makes sure that Done was delivered by the run and is not a leftover
    // initial value.
    RunOutcome outcome = RunOutcome::NotStarted;
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16), &outcome));
    QCOMPARE(outcome, RunOutcome::Done);
    QVERIFY(disabledWhileRunning);
    QVERIFY(dialogShown);
    const QString title = SkinText(data_, "WaitForLoading");
    // The step lines are compared as a whole, so a missing, repeated or reordered step fails. Of
    // the status lines only the first four are fixed, and later ones may vary.
    QCOMPARE(steps, (QStringList{title + "(1/5)", title + "(2/5)", title + "(3/5)", title + "(4/5)", title + "(5/5)"}));
    const QStringList stages{"Loading GPS Log(gog)...", "Calculating Distance...", "Loading database...",
                             "Checking GPS Data..."};
    QCOMPARE(statuses.mid(0, 4), stages);
    QVERIFY(window->isEnabled());
    // The dialog may outlive the RunEnded signal for a moment, so its end is awaited and not
    // demanded at once.
    QVERIFY(QTest::qWaitFor([&] { return window->Runs().Dialog() == nullptr; }, 2000));
    QCOMPARE(window->CurrentTab(), int(TAB_DRIVE));
    QCOMPARE(window->Recordings().CarField().text(), QStringLiteral("0000"));
    QVERIFY(window->Tables().Grid(TAB_DRIVE).isVisible());
    QVERIFY(window->Tables().Grid(TAB_DRIVE).GridModel().rowCount() > 2);
    QVERIFY(window->MapChart().Map().isVisible());
    QCOMPARE(services_.messages, QStringList());

    struct TabCase {
      int tab;
      bool map, saveOil, form;
    };
    // Each row gives what the tab shows beside its grid. The drive tab comes last because the map
    // checks below click in its grid.
    for (const TabCase& c : {TabCase{TAB_PARK, true, false, false}, TabCase{TAB_FUEL, false, true, false},
                             TabCase{TAB_SPEED, false, false, true}, TabCase{TAB_SUMMARY, false, false, false},
                             TabCase{TAB_DRIVE, true, false, false}}) {
      // The click goes to the window itself at the tab's rectangle, so this also checks that the
      // window finds the right tab from a point.
      QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->Tables().TabRect(c.tab).center());
      QCOMPARE(window->CurrentTab(), c.tab);
      QVERIFY(window->Tables().RuleAreaShown());
      // Exactly the current tab's grid may be visible; the speed tab is the exception, showing the
      // report form and no grid.
      for (int t = 0; t < kReportTabCount; ++t)
        QCOMPARE(window->Tables().Grid(t).isVisible(), t == c.tab && t != TAB_SPEED);
      QCOMPARE(window->MapChart().Map().isVisible(), c.map);
      QCOMPARE(window->Button(BTN_SaveOil).isVisible(), c.saveOil);
      QCOMPARE(window->Tables().FormEdit(report_form::ReportNumber).isVisible(), c.form);
      QCOMPARE(window->Button(BTN_ReportExcel).isVisible(), c.form);
      if (c.tab == TAB_SPEED)
        QCOMPARE(window->Tables().FormEdit(report_form::ReportNumber).text(),
                 QString::fromStdString(NextReportNumber(window->Session().reportCounter)));
    }

    // The place of the first drive's start, clicked, centres the marker there.
    ReportGridView& grid = window->Tables().Grid(TAB_DRIVE);
    // Column 2 of a drive row carries the index of its track sample as item data. Table rows count
    // the header rows, so the first drive is at firstRow here, while the view's model leaves the
    // headers out and has the same row at 0.
    const ReportGrid& table = window->Session().reports.grids[TAB_DRIVE];
    const int firstRow = table.GetFixedRowCount();
    const CGps& sample = window->Session().track[table.GetItemData(firstRow, 2)];
    // The expected position is worked out from the sample and not asked from the page, and the
    // range check below it catches a wrong sample or conversion before the marker is looked at.
    const double latitude = NmeaToDegrees(sample.latitude * 0.01f), longitude = NmeaToDegrees(sample.longitude * 0.01f);
    QVERIFY(latitude > 35 && latitude < 36);
    auto markerAt = [&] { return PageValue(*window, "[marker.getLatLng().lat, marker.getLatLng().lng]").toList(); };
    auto centre = [&] {
      return PageValue(*window, "[map.getCenter().lat, map.getCenter().lng, map.getZoom()]").toList();
    };
    // The run's route is drawn and the map fitted to it first; the place then
    // keeps that zoom.
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*window, "routeSummary().segments").toInt() > 0; }, 10000));
    const int zoom = centre().value(2).toInt();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.GridModel().index(0, 2)).center());
    // The click reaches the page asynchronously, so the marker is polled. A tolerance of 1e-5
    // degrees is about one metre of latitude.
    QVERIFY(QTest::qWaitFor([&] { return qAbs(markerAt().value(0).toDouble() - latitude) < 1e-5; }, 5000));
    QVERIFY(qAbs(markerAt().value(1).toDouble() - longitude) < 1e-5);
    QVERIFY(qAbs(centre().value(0).toDouble() - latitude) < 1e-5);
    QCOMPARE(centre().value(2).toInt(), zoom);

    // Other columns, other grids' wrong columns and samples outside the track
    // leave the marker where it is.
    const QVariantList before = markerAt();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.GridModel().index(1, 1)).center());
    window->OnGridClick(TAB_PARK, window->Session().reports.grids[TAB_PARK].GetFixedRowCount(), 2);
    window->OnGridClick(TAB_DRIVE, 0, 2);  // a header row
    // Valid samples run from 0 to GetSize() - 1, so GetSize() is the first index outside the
    // track.
    window->Session().reports.grids[TAB_DRIVE].SetItemData(firstRow + 1, 2, window->Session().track.GetSize());
    window->OnGridClick(TAB_DRIVE, firstRow + 1, 2);
    // Nothing signals that a marker did not move, so a wrong move gets a little time to reach the
    // page before the comparison.
    QTest::qWait(200);
    QCOMPARE(markerAt(), before);
  }

  void CancelInTheMiddleKeepsTheDialogUntilTheWorkerEnds() {
    auto window = Open();
    bool dialogOpenAfterCancel = false;
    // The worker waits at the first step until Cancel was clicked: on a busy
    // machine it could otherwise end the small run before the click.
    QSemaphore clicked;
    // This slot belongs to the window's thread, so the signal from the worker is queued for it. It
    // is connected before the blocking one on purpose: Qt serves connections in order, and the
    // click must be posted before the worker stops to wait for it.
    connect(&window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this, [&](const QString& step) {
      if (!step.endsWith(QStringLiteral("(1/5)"))) return;
      CWaitDlg* dialog = window->Runs().Dialog();
      QTest::mouseClick(&dialog->CancelButton(), Qt::LeftButton);
      // Taken right after the click, while the worker is still held, so it shows that Cancel alone
      // does not close the dialog.
      dialogOpenAfterCancel = dialog->isVisible();
      clicked.release();
    });
    // A direct connection runs in the thread that emits, here the worker, and that is what holds
    // the run. A queued one would block the window's thread, and the click could not be handled.
    connect(
        &window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this,
        [&](const QString& step) {
          // Only the first step waits, and for 30 seconds at most, so a click that never comes
          // ends in a failed check and not in a hang.
          if (step.endsWith(QStringLiteral("(1/5)"))) clicked.tryAcquire(1, 30000);
        },
        Qt::DirectConnection);
    RunOutcome outcome = RunOutcome::Done;
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16), &outcome));
    QCOMPARE(outcome, RunOutcome::Cancelled);
    QVERIFY(dialogOpenAfterCancel);
    QVERIFY(window->isEnabled());
    // A cancelled first run leaves no tab current, so no half-made table is shown.
    QCOMPARE(window->CurrentTab(), -1);
    // The cancel flag outlives the run, so it has to be back at zero or the next run would find it
    // already set.
    QCOMPARE(cancelRequested.load(), 0);
    QCOMPARE(services_.messages, QStringList());
  }

  void RangeWithoutSamplesIsTold() {
    auto window = Open();
    // The dates lie years before the sample logs. Run() still returns true, because it reports
    // that the run ended and not that it found anything.
    QVERIFY(Run(*window, QDate(2020, 1, 1), QDate(2020, 1, 2)));
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY2(services_.messages[0].startsWith(SkinText(data_, "SelectionDateError") + "\n"),
             qPrintable(services_.messages[0]));
  }

  void EscapeAndEnterKeepTheWindowOpen() {
    auto window = Open();
    window->Recordings().CarField().setFocus();
    // A QDialog closes on Escape and presses its default button on Enter unless told otherwise.
    // Each key goes to a field and to the window, as either may be the one to handle it.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(&window->Recordings().CarField(), key);
      QTest::keyClick(window.get(), key);
    }
    QVERIFY(window->isVisible());
  }

  // The title link opens the program's own page, shipped with it; About
  // tells the version and where that page is.
  void TitleLinkOpensTheProgramsPage() {
    auto window = Open();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->TitleLinkRect().center());
    QCOMPARE(services_.opened.size(), 1);
    const QString page = services_.opened[0].toLocalFile();
    // Canonical paths are compared because the same file can be spelt differently. They are empty
    // for a file that does not exist, so two empty ones would match; opening the page below rules
    // that out.
    QCOMPARE(QFileInfo(page).canonicalFilePath(), QFileInfo(data_ + SkinText(data_, "TITLEURL")).canonicalFilePath());
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly) && file.readAll().contains("Quorvan Analysis"));
    QVERIFY(window->AboutButton().isVisible());
    QTest::mouseClick(&window->AboutButton(), Qt::LeftButton);
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY(services_.messages[0].contains(QStringLiteral("Version " QUORVAN_VERSION)));
    QVERIFY(services_.messages[0].contains(QDir::toNativeSeparators(page)));
  }

  void CloseKeepsTheLastRunKeys() {
    SetConfig("LastRunDay", "19700101");  // a day before any clock this runs under
    {
      // The block destroys the window before Config.ini is read, so the checks see what closing
      // has left on disk.
      auto window = Open();
      // The name mixes Latin and Japanese letters, so it also shows that the text survives being
      // written to the file and read back.
      window->Tables().FormEdit(report_form::Company).setText(QStringLiteral("ACME 運送"));
      QTest::mouseClick(&window->Button(BTN_Close), Qt::LeftButton, {}, window->Button(BTN_Close).rect().center());
      QVERIFY(!window->isVisible());
      QCOMPARE(window->result(), int(QDialog::Accepted));
    }
    const std::string config = (data_ + "/Config.ini").toStdString();
    QCOMPARE(QString::fromStdString(ReadProfileString(config, "Config", "CompanyName", "", 1023)),
             QStringLiteral("ACME 運送"));
    QCOMPARE(QString::fromStdString(ReadProfileString(config, "Config", "LastRunDay", "", 1023)),
             QString::fromStdString(TodayText()));
  }

  void WebEngineFlagsFollowTheProcess() {
    struct Case {
      const char *given, *expected;
      bool root, sharedMemoryWritable;
    };
    // Flags already given stay in front, and --no-sandbox is not added twice. Root brings
    // --no-sandbox, shared memory that cannot be written brings --disable-dev-shm-usage, and the
    // last row needs both in that order.
    const Case cases[] = {{"", "", false, true},
                          {"--foo", "--foo --no-sandbox", true, true},
                          {"--no-sandbox", "--no-sandbox", true, true},
                          {"", "--disable-dev-shm-usage", false, false},
                          {"", "--no-sandbox --disable-dev-shm-usage", true, false}};
    for (const Case& c : cases)
      QCOMPARE(WebEngineFlags(c.given, c.root, c.sharedMemoryWritable), QByteArray(c.expected));
  }

  void NoDisplayIsFoundOut() {
    struct Case {
      const char *platform, *display, *wayland;
      bool missing;
    };
    // With no platform named, either display variable is enough. A named one needs its own: xcb
    // fails with only WAYLAND_DISPLAY set, wayland fails with only DISPLAY, and offscreen needs
    // neither.
    const Case cases[] = {{"", "", "", true},           {"", ":0", "", false},
                          {"", "", "wayland-0", false}, {"xcb", "", "wayland-0", true},
                          {"wayland", ":0", "", true},  {"offscreen", "", "", false}};
    // The environment belongs to the whole process, so the values are kept here and put back for
    // the tests that follow.
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    for (const Case& c : cases) {
      qputenv("QT_QPA_PLATFORM", c.platform);
      qputenv("DISPLAY", c.display);
      qputenv("WAYLAND_DISPLAY", c.wayland);
      QCOMPARE(MissingDisplayReason() != nullptr, c.missing);
    }
    qputenv("QT_QPA_PLATFORM", saved[0]);
    qputenv("DISPLAY", saved[1]);
    qputenv("WAYLAND_DISPLAY", saved[2]);
  }

  // Before a run only what can act is enabled, the others saying why; the
  // focus starts on Browse and moves to Run once logs are picked, Enter in
  // the fields runs, and the arrow keys carry the map and the chart along.
  void ControlsThatCannotActSayWhy() {
    auto window = Open();
    // Keyboard focus is given only to an active window, so the focus checks wait until it is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(QApplication::focusWidget(), &window->Button(BTN_Browse));
    const CSkinManager& skin = window->Session().skin;
    struct State {
      MainButton button;
      bool enabled;
      int reason;  // a UI_MESSAGE key, -1 for none
    };
    auto expect = [&](const char* when, std::initializer_list<State> states) {
      for (const State& s : states) {
        CImgButton& button = window->Button(s.button);
        QVERIFY2(button.isEnabled() == s.enabled, when);
        // Only the end of the tooltip is compared, since the button's own name may stand before
        // the reason. A reason of -1 skips the check.
        QVERIFY2(s.reason < 0 || button.toolTip().endsWith(SkinMessage(skin, s.reason)), qPrintable(button.toolTip()));
      }
    };
    expect("at start", {{BTN_Print, false, MSG_NeedsRun},
                        {BTN_TextExport, false, MSG_NeedsRun},
                        {BTN_Play, false, MSG_NeedsLogs},
                        {BTN_Setup, true, -1},
                        {BTN_Browse, true, -1}});
    // A disabled button still tells why when the mouse rests on it.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), window->Button(BTN_Print).mapToGlobal(QPoint(5, 5)));
    // The help event is sent directly in place of waiting for a mouse to rest on the button.
    QApplication::sendEvent(&window->Button(BTN_Print), &help);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(SkinMessage(skin, MSG_NeedsRun)));

    services_.files = SampleLogs(data_);
    window->Recordings().StartPicker().setDate(QDate(2026, 12, 14));
    window->Recordings().EndPicker().setDate(QDate(2026, 12, 16));
    window->Recordings().OnBrowse();
    QCOMPARE(QApplication::focusWidget(), &window->Button(BTN_Play));
    expect("logs picked", {{BTN_Play, true, -1}});
    window->Recordings().CarField().setFocus();
    // The spy has to exist before the key is pressed, as it records only what is emitted after it
    // was made.
    QSignalSpy ended(window.get(), &CHalvernDlg::RunEnded);
    QTest::keyClick(&window->Recordings().CarField(), Qt::Key_Return);
    QVERIFY(ended.wait(60000));
    QCOMPARE(window->CurrentTab(), int(TAB_DRIVE));
    expect("after a run", {{BTN_Print, true, -1}, {BTN_TextExport, true, -1}});
    // The speed tab has a form and no table, so printing and export go off again although a run is
    // loaded, with a different reason than at the start.
    window->ShowReportTab(TAB_SPEED, window->CurrentTab());
    expect("on the report form", {{BTN_Print, false, MSG_NeedsTable}, {BTN_TextExport, false, MSG_NeedsTable}});

    // Down in the drive table: the map's marker goes to the next row's place
    // and the chart to its drive.
    window->ShowReportTab(TAB_DRIVE, window->CurrentTab());
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
    ReportGridView& grid = window->Tables().Grid(TAB_DRIVE);
    const ReportGrid& table = window->Session().reports.grids[TAB_DRIVE];
    grid.setFocus();
    grid.SelectTableCell(table.GetFixedRowCount(), 0);
    // A drive takes two table rows, its start and its end. From the first body row, two steps down
    // pass the end of drive 0 and land on the start of drive 1, the number the chart must report.
    for (int step = 0; step < 2; ++step) QTest::keyClick(&grid, Qt::Key_Down);
    const int row = table.GetFixedRowCount() + 2;  // the second drive's start
    QCOMPARE(grid.SelectedTableRow(), row);
    QCOMPARE(window->MapChart().ChartedDrive(), 1);
    const CGps& sample = window->Session().track[table.GetItemData(row, 2)];
    const double latitude = NmeaToDegrees(sample.latitude * 0.01f);
    QVERIFY(QTest::qWaitFor(
        [&] { return qAbs(PageValue(*window, "marker.getLatLng().lat").toDouble() - latitude) < 1e-5; }, 5000));
    // Enter on a focused button presses it.
    window->Button(BTN_Browse).setFocus();
    // One file is offered this time, so a count of 1 proves both that Enter opened the dialog and
    // that the new pick replaced the earlier logs.
    services_.files = {SampleLogs(data_).front()};
    QTest::keyClick(&window->Button(BTN_Browse), Qt::Key_Return);
    QCOMPARE(int(window->Session().recordings.size()), 1);
  }

  // What comes from data shows as it is, never as markup: an address in a
  // tooltip, a file name in a message box or the progress dialog.
  void DataShowsAsPlainText() {
    const QString address = QStringLiteral("<i>東京都</i> & 1-2");
    QTextDocument tip;
    // The tip is read the way a rich text tooltip would be. The address comes back unchanged only
    // if its angle brackets and ampersand were escaped.
    tip.setHtml(PlainTip(address));
    QCOMPARE(tip.toPlainText(), address);
    // Text without markup characters is passed through as it is, since HTML would fold the line
    // break into a space.
    QCOMPARE(PlainTip(QStringLiteral("a line\nand another")), QStringLiteral("a line\nand another"));
    QCOMPARE(MakeMessageBox(nullptr, address, MessageIcon::Warning)->textFormat(), Qt::PlainText);
    auto window = Open();
    QCOMPARE(window->Recordings().PickedNote().textFormat(), Qt::PlainText);
  }
};

QUORVAN_WINDOW_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
