// The map and the speed chart of the main window: the page loaded once a
// connection exists, the route and its markers in the skin's words, clicks
// on them selecting rows, and the views showing the committed run or saying
// why not.
#include <QSemaphore>

#include <algorithm>

#include "analysis/route_model.h"
#include "app/run_host.h"
#include "app/skin_ui.h"
#include "app/tables_panel.h"
#include "tests/app/main_window_fixture.h"

using namespace quorvan;

class MapChartPanelTest : public QObject, public MainWindowFixture {
  Q_OBJECT
 private slots:
  void init() { Prepare(); }

  // Offline, the window says so once and loads the map at the first tick
  // after a connection appears.
  void OfflineStartLoadsTheMapLater() {
    network_.online = false;
    auto window = Open();
    QCOMPARE(services_.messages, QStringList{SkinText(data_, "InternetError")});
    QVERIFY(window->MapChart().Map().isHidden());
    QTest::qWait(50);
    QVERIFY(!window->MapChart().MapPageLoaded());
    QVERIFY(window->MapChart().MapTimerActive());
    network_.online = true;
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().MapPageLoaded(); }, 1000));
    QVERIFY(!window->MapChart().MapTimerActive());
    QCOMPARE(services_.messages.size(), 1);
  }

  // SkinPath alone switches the words of the map's route (legend, marker
  // titles, popups, the note for missing tiles) and of the speed chart.
  void MapAndChartSpeakTheSkinsLanguage_data() { AddBothSkins(); }

  void MapAndChartSpeakTheSkinsLanguage() {
    QFETCH(QString, skin);
    auto window = OpenInSkin(skin);
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*window, "routeSummary().segments").toInt() > 0; }, 10000));
    const std::string file = (data_ + skin).toStdString();
    auto word = [&](const char* key) { return ReadProfileString(file, "UI_MESSAGE", key, "", 2047); };
    auto qword = [&](const char* key) { return QString::fromStdString(word(key)); };

    const QString legend = PageValue(*window, "document.querySelector('.route-legend').textContent").toString();
    QVERIFY2(legend.startsWith(qword("RouteLegend")), qPrintable(legend));
    QVERIFY2(legend.contains(qword("RouteMoving")), qPrintable(legend));
    const QString stopped = qword("RouteStopped");
    QVERIFY2(legend.contains(stopped.left(stopped.indexOf('%'))), qPrintable(legend));
    const QVariantMap titles = PageValue(*window,
                                         "var t = {}; routeState.markers.forEach(function (m) {"
                                         " t[m.data.kind] = [routeState.kinds[m.data.kind], m.data.text]; }); t")
                                   .toMap();
    QCOMPARE(titles.value("drive-start").toList().value(0).toString(), qword("EventDriveStart"));
    QCOMPARE(titles.value("stop").toList().value(0).toString(), qword("EventStop"));
    const QString shown = titles.value("stop").toList().value(1).toString();
    const std::string stopLine = word("EventStopText"), stopWord = word("EventStop");
    QVERIFY2(shown.startsWith(QString::fromStdString(quorvan::FillMessage(stopLine, {stopWord, ""}))),
             qPrintable(shown));
    // A popup names its event once, on its first line.
    const QVariantList popup =
        PageValue(
            *window,
            QStringLiteral("(function () {"
                           "  var m = routeState.markers.filter(function (m) { return m.data.kind === 'stop'; })[0];"
                           "  var content = m.marker.getPopup().getContent();"
                           "  var box = typeof content === 'function' ? content(m.marker) : content;"
                           "  return [m.data.text, box.firstChild.textContent, box.textContent.split('%1').length - 1];"
                           "})()")
                .arg(qword("EventStop")))
            .toList();
    QCOMPARE(popup.value(1).toString(), popup.value(0).toString());
    QCOMPARE(popup.value(2).toInt(), 1);
    // The note for a map without tiles is the skin's.
    QCOMPARE(PageValue(*window, "document.getElementById('tile-note').textContent").toString(),
             qword("MapTilesNeedConnection"));

    const SpeedChartTexts chart = window->MapChart().Chart().Texts();
    QCOMPARE(chart.axes, word("ChartAxes"));
    QCOMPARE(chart.overSpeed, word("ChartOverSpeed"));
    QCOMPARE(chart.caption, QString::fromStdString(quorvan::FillMessage(word("ChartAllDrives"), {"9"})));
    QCOMPARE(window->MapChart().Chart().accessibleName(), qword("ChartName"));
  }

  // After a run the page draws the analysed route with one marker per event,
  // and a click on a marker or the line selects the row of its sample.
  void MapShowsTheRouteAndClicksSelectRows() {
    auto window = Open();
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
    RunOutcome outcome{};
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16), &outcome));
    QCOMPARE(outcome, RunOutcome::Done);
    AnalysisSession& session = window->Session();
    quorvan::EventInputs in{&session.track, &session.settings, session.range, &session.oilInfos, &session.oilGps};
    const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in);
    const quorvan::RouteModel route = quorvan::BuildRouteModel(in, events, session.style);
    QCOMPARE(window->MapChart().RunDrives().size(), size_t{9});  // three drives on each of three days
    QCOMPARE(route.recordings, 9);

    auto summary = [&] { return PageValue(*window, "routeSummary()").toMap(); };
    QVERIFY(QTest::qWaitFor([&] { return summary().value("segments").toInt() > 0; }, 10000));
    const QVariantMap page = summary();
    QVERIFY(page.value("channel").toBool());
    QCOMPARE(page.value("segments").toInt(), static_cast<int>(route.pieces.size()));
    QCOMPARE(page.value("markers").toInt(), static_cast<int>(route.markers.size()));
    // One marker per event of the list, over-speed stretches once.
    const QVariantMap kinds = page.value("kinds").toMap();
    for (quorvan::EventKind kind :
         {quorvan::EventKind::DriveStart, quorvan::EventKind::DriveEnd, quorvan::EventKind::Stop,
          quorvan::EventKind::Acceleration, quorvan::EventKind::Braking, quorvan::EventKind::OverSpeedStart}) {
      const auto count = std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; });
      QCOMPARE(kinds.value(quorvan::EventKindName(kind)).toInt(), static_cast<int>(count));
    }
    QCOMPARE(kinds.value("drive-start").toInt(), 9);
    QVERIFY(kinds.value("stop").toInt() > 0);
    QVERIFY(page.value("points").toInt() < session.track.GetSize());

    // A stop's marker selects its row of the parking table.
    window->ShowReportTab(TAB_PARK, window->CurrentTab());
    int stopMarker = -1;
    for (size_t k = 0; k < route.markers.size() && stopMarker < 0; ++k)
      if (route.markers[k].kind == quorvan::EventKind::Stop) stopMarker = static_cast<int>(k);
    QSignalSpy selected(&window->Tables(), &TablesPanel::RowSelectedFromMap);
    QVERIFY(PageValue(*window, QStringLiteral("clickRouteMarker(%1)").arg(stopMarker)).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(selected.count(), 1, 5000);
    QCOMPARE(selected.at(0).at(0).toInt(), int{TAB_PARK});
    const int row = selected.at(0).at(1).toInt();
    const ReportGrid& park = session.reports.grids[TAB_PARK];
    QCOMPARE(park.GetItemData(row, 3), route.markers[static_cast<size_t>(stopMarker)].at.sample);
    QCOMPARE(window->Tables().Grid(TAB_PARK).SelectedTableRow(), row);

    // A point of the line on the drive tab selects the start row of its drive
    // and charts that drive.
    window->ShowReportTab(TAB_DRIVE, window->CurrentTab());
    const int lastPiece = static_cast<int>(route.pieces.size()) - 1;
    const int sample = PageValue(*window, QStringLiteral("clickRouteLine(%1)").arg(lastPiece)).toInt();
    QTRY_COMPARE_WITH_TIMEOUT(selected.count(), 2, 5000);
    const int driveRow = selected.last().at(1).toInt();
    const ReportGrid& drives = session.reports.grids[TAB_DRIVE];
    QCOMPARE(drives.GetItemData(driveRow, 2), window->MapChart().RunDrives().back().first);
    QVERIFY(sample >= window->MapChart().RunDrives().back().first &&
            sample <= window->MapChart().RunDrives().back().last);
    QCOMPARE(window->MapChart().ChartedDrive(), 8);
    QCOMPARE(window->MapChart().Chart().Profile().firstSample, window->MapChart().RunDrives().back().first);

    // A click on a row charts the drive of that row.
    window->OnGridClick(TAB_DRIVE, drives.GetFixedRowCount() + 4, 1);  // the third drive's start
    QCOMPARE(window->MapChart().ChartedDrive(), 2);
    QVERIFY(window->MapChart().Chart().isVisible());
    window->ShowReportTab(TAB_FUEL, window->CurrentTab());
    QVERIFY(window->MapChart().Chart().isHidden());
  }

  // The map, the chart, the legend and the captions show the committed run,
  // or nothing and say why: while a run goes, after a run that found nothing
  // in its range, after a cancel. A click counts only on the run shown.
  void ViewsShowTheCommittedRunOrSayWhyNot() {
    auto window = Open();
    QVERIFY(QTest::qWaitFor([&] { return window->MapChart().Map().IsPageLoaded(); }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*window, "routeSummary().channel").toBool(); }, 10000));
    RunViewPresenter& views = window->MapChart().Views();
    QSignalSpy selected(&window->Tables(), &TablesPanel::RowSelectedFromMap);
    auto page = [&] { return PageValue(*window, "routeSummary()").toMap(); };
    auto pageShows = [&](int id) {
      return QTest::qWaitFor([&] { return page().value("id").toInt() == id && page().value("note") == QString(); },
                             10000);
    };
    QStringList notesDuringRuns;
    connect(&window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this,
            [&] { notesDuringRuns << views.Note(); });

    // A run: the whole route in view, its markers clustered where they crowd.
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    QCOMPARE(views.State(), RunViewPresenter::Showing::Run);
    const int firstRoute = views.RouteId();
    QVERIFY(pageShows(firstRoute));
    QVariantMap shown = page();
    QVERIFY(shown.value("legend").toBool());
    QVERIFY(shown.value("fitted").toBool());
    QVERIFY(PageValue(*window, "map.getBounds().contains(routeState.bounds)").toBool());
    QVERIFY(QTest::qWaitFor([&] { return page().value("markersInClusters").toInt() > 0; }, 5000));
    QVERIFY(!window->MapChart().Chart().Profile().points.empty());
    QVERIFY(window->MapChart().Chart().Note().isEmpty());
    QCOMPARE(notesDuringRuns.value(0), SkinMessage(window->Session().skin, MSG_ViewRunning));

    struct Case {
      const char* name;
      QDate from, to;
      bool cancel;
      RunViewPresenter::Showing showing;
      QString note;
      bool table;
    };
    const QString noData = QString::fromStdString(NoRecordingInRangeText(window->Session()));
    const Case cases[] = {
        {"no sample in range", QDate(2020, 1, 1), QDate(2020, 1, 2), false, RunViewPresenter::Showing::NoData,
         SkinText(data_, "SelectionDateError") + "\nThe analysed logs hold recordings from 12/14/26 to 12/16/26.",
         true},
        {"cancelled", QDate(2026, 12, 14), QDate(2026, 12, 16), true, RunViewPresenter::Showing::Cancelled,
         SkinMessage(window->Session().skin, MSG_ViewCancelled), false},
    };
    Q_UNUSED(noData);
    for (const Case& c : cases) {
      QSemaphore clicked;
      QMetaObject::Connection cancel, hold;
      if (c.cancel) {
        cancel = connect(&window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this, [&] {
          window->Runs().Dialog()->CancelButton().click();
          clicked.release();
        });
        hold = connect(
            &window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this,
            [&](const QString& step) {
              if (step.endsWith(QStringLiteral("(1/5)"))) clicked.tryAcquire(1, 30000);
            },
            Qt::DirectConnection);
      }
      services_.messages.clear();
      QVERIFY2(Run(*window, c.from, c.to), c.name);
      disconnect(cancel);
      disconnect(hold);
      QCOMPARE(views.State(), c.showing);
      QCOMPARE(views.Note(), c.note);
      QVERIFY2(QTest::qWaitFor([&] { return page().value("note").toString() == c.note; }, 10000), c.name);
      QVERIFY2(!page().value("legend").toBool(), c.name);
      QCOMPARE(window->MapChart().Chart().Note(), c.note);
      QVERIFY(window->MapChart().Chart().Profile().points.empty());
      QCOMPARE(window->Tables().Grid(TAB_DRIVE).isVisible(), c.table);
      QCOMPARE(window->MapChart().Chart().isVisible(), c.table);
      // Neither the route still held by the page nor a click on it reaches a table.
      emit window->MapChart().Map().Route().SampleSelected(firstRoute, 10);
      window->MapChart().Map().Route().selectSample(views.RouteId(), 10);
      emit window->MapChart().Chart().SampleClicked(10);
      QCOMPARE(selected.count(), 0);
      // After a cancel no tab shows a table.
      QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->Tables().TabRect(TAB_PARK).center());
      QCOMPARE(window->CurrentTab() == TAB_PARK, c.table);
    }

    // The next run is shown whole again, under a route of its own; a click
    // on the route of before counts no more.
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    QVERIFY(views.RouteId() > firstRoute);
    QVERIFY(pageShows(views.RouteId()));
    window->ShowReportTab(TAB_DRIVE, window->CurrentTab());
    window->MapChart().Map().Route().selectSample(firstRoute, 10);
    QTest::qWait(50);
    QCOMPARE(selected.count(), 0);
    window->MapChart().Map().Route().selectSample(views.RouteId(), window->MapChart().RunDrives().back().first + 5);
    QCOMPARE(selected.count(), 1);
  }
};

QUORVAN_WINDOW_TEST_MAIN(MapChartPanelTest)
#include "map_chart_panel_test.moc"
