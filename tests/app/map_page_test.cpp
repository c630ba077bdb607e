// The map page on its own, offscreen: a place shown by the window is the
// map's exact centre at the zoom the map had, whether the run's route is
// drawn before it, arrives after it, or comes with a later run.
#include <QWebEngineProfile>
#include <QtTest>

#include <memory>

#include "app/halvern_app.h"
#include "app/map_component.h"
#include "app/route_channel.h"
#include "tests/app/window_fixture.h"

using namespace quorvan;

namespace {

// One line across the west of the city, with no marker; the places below lie
// off the middle of its bounds, so a fit to the route moves the map away.
const QString kRoute = QStringLiteral(
    "{\"pieces\":[{\"class\":\"normal\",\"recording\":0,"
    "\"points\":[35600000,139600000,0,35660000,139700000,1,35700000,139800000,2]}],\"markers\":[],"
    "\"bounds\":[35600000,139600000,35700000,139800000]}");

// The same line with three markers on one spot: two stops and a braking.
const QString kRouteWithMarkers = QStringLiteral(
    "{\"pieces\":[{\"class\":\"normal\",\"recording\":0,"
    "\"points\":[35600000,139600000,0,35660000,139700000,1,35700000,139800000,2]}],"
    "\"markers\":[{\"kind\":\"stop\",\"sample\":1,\"lat\":35660000,\"lon\":139700000,\"when\":\"\","
    "\"text\":\"\",\"address\":\"\"},"
    "{\"kind\":\"stop\",\"sample\":1,\"lat\":35660010,\"lon\":139700010,\"when\":\"\",\"text\":\"\","
    "\"address\":\"\"},"
    "{\"kind\":\"sudden-braking\",\"sample\":2,\"lat\":35660020,\"lon\":139700000,\"when\":\"\","
    "\"text\":\"\",\"address\":\"\"}],"
    "\"kinds\":{\"stop\":\"Stop\",\"sudden-braking\":\"Sudden braking\"},\"legend\":{\"title\":\"Route\"},"
    "\"bounds\":[35600000,139600000,35700000,139800000]}");

struct Place {
  double latitude, longitude;
};
const Place kPlace{35.6231, 139.6417};

// The map's centre is the place itself, not a pixel beside it, at that zoom.
bool CentredOn(const QVariantList& view, Place place, int zoom) {
  return view.size() == 3 && view[2].toInt() == zoom && qAbs(view[0].toDouble() - place.latitude) < 1e-9 &&
         qAbs(view[1].toDouble() - place.longitude) < 1e-9;
}

}  // namespace

class MapPageTest : public QObject {
  Q_OBJECT
 private:
  ScriptedServices services_;

  QVariant PageValue(CMapComponent& map, const QString& script) {
    QVariant result;
    bool done = false;
    map.page()->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("no answer");
    return result;
  }
  // [latitude, longitude, zoom] of the map's centre.
  QVariantList View(CMapComponent& map) {
    return PageValue(map, QStringLiteral("[map.getCenter().lat, map.getCenter().lng, map.getZoom()]")).toList();
  }
  bool RouteDrawn(CMapComponent& map) {
    return QTest::qWaitFor([&] { return PageValue(map, QStringLiteral("routeSummary().segments")).toInt() > 0; },
                           10000);
  }
  // A fresh page for each test, its channel ready.
  bool OpenMap() {
    profile_ = std::make_unique<QWebEngineProfile>();
    map_ = std::make_unique<CMapComponent>(profile_.get(), services_, nullptr);
    map_->resize(420, 320);
    map_->show();
    map_->Navigate(QStringLiteral(QUORVAN_BIN_DIR "/../data/map/map.html"));
    if (!QTest::qWaitFor([&] { return map_->IsPageLoaded(); }, 20000)) return false;
    if (!QTest::qWaitFor([&] { return PageValue(*map_, QStringLiteral("routeSummary().channel")).toBool(); }, 10000))
      return false;
    startZoom_ = View(*map_).value(2).toInt();
    return true;
  }

  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<CMapComponent> map_;  // goes before its profile
  int startZoom_ = 0;

 private slots:
  void init() { QVERIFY(OpenMap()); }
  void cleanup() {
    map_.reset();
    profile_.reset();
  }

  void PlaceAfterTheRouteKeepsTheFittedZoom() {
    map_->Route().SetRoute(1, kRoute);
    QVERIFY(RouteDrawn(*map_));
    const int fitted = View(*map_).value(2).toInt();
    QVERIFY(fitted < startZoom_);  // the whole line is in view
    map_->DrawCurrentPosition(kPlace.latitude, kPlace.longitude);
    QVERIFY(CentredOn(View(*map_), kPlace, fitted));
  }
  // The route reaches the page after the place was shown: it is drawn
  // without moving the map away from the place.
  void PlaceAtOnceAfterTheRouteIsAnnouncedStays() {
    map_->Route().SetRoute(1, kRoute);
    map_->DrawCurrentPosition(kPlace.latitude, kPlace.longitude);
    QVERIFY(RouteDrawn(*map_));
    QTest::qWait(200);
    QVERIFY(CentredOn(View(*map_), kPlace, startZoom_));
  }
  // A later run's route is shown whole, even after a place of the last one.
  // Markers that crowd are one cluster that counts them by kind.
  void CrowdedMarkersAreCountedByKind() {
    map_->Route().SetRoute(1, kRouteWithMarkers);
    QVERIFY(RouteDrawn(*map_));
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*map_, "routeSummary().markersInClusters").toInt() == 3; }, 5000));
    const QString title = PageValue(*map_,
                                    "(function () { var m = routeState.markers[0].marker;"
                                    "  return clusterIcon(markerLayer.getVisibleParent(m)).options.title; })()")
                              .toString();
    QCOMPARE(title, QStringLiteral("Stop 2, Sudden braking 1"));
  }

  // A click on the line counts within a few pixels of it, and on the run shown
  // only: while a note stands for the route, the route, its legend and its
  // markers are gone and no click is told.
  void ClicksCountNearTheLineAndOnlyOnTheRouteShown() {
    QSignalSpy told(&map_->Route(), &RouteChannel::SampleSelected);
    map_->Route().SetRoute(7, kRouteWithMarkers);
    QVERIFY(RouteDrawn(*map_));
    // The middle point of the line, and points beside it.
    const QString at = QStringLiteral(
        "(function (dx, dy) { var p = routeState.pieces[0], f = routeCanvas._frame();"
        "  return routeCanvas.sampleAt(L.point(p.x[1] * f.scale - f.x + dx, p.y[1] * f.scale - f.y + dy)); })");
    QCOMPARE(PageValue(*map_, at + "(0, 0)").toInt(), 1);
    QCOMPARE(PageValue(*map_, at + "(0, 9)").toInt(), 1);
    QCOMPARE(PageValue(*map_, at + "(0, 30)").toInt(), -1);
    QCOMPARE(PageValue(*map_, "clickRouteLine(0)").toInt(), 1);
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toInt(), 7);  // the number of the route clicked
    QCOMPARE(told.at(0).at(1).toInt(), 1);

    map_->Route().SetViewNote(QStringLiteral("Analysing the logs..."));
    QVERIFY(QTest::qWaitFor([&] { return !PageValue(*map_, "routeSummary().note").toString().isEmpty(); }, 5000));
    QCOMPARE(PageValue(*map_, "routeSummary().legend").toBool(), false);
    QCOMPARE(PageValue(*map_, "map.hasLayer(markerLayer)").toBool(), false);
    QCOMPARE(PageValue(*map_, "document.getElementById('view-note').textContent").toString(),
             QStringLiteral("Analysing the logs..."));
    PageValue(*map_, "clickRouteLine(0); clickRouteMarker(0)");
    QTest::qWait(100);
    QCOMPARE(told.count(), 1);
    map_->Route().SetViewNote(QString());
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*map_, "routeSummary().legend").toBool(); }, 5000));
  }

  void NextRunsRouteIsShownWhole() {
    map_->DrawCurrentPosition(kPlace.latitude, kPlace.longitude);
    QVERIFY(CentredOn(View(*map_), kPlace, startZoom_));
    map_->Route().SetRoute(1, kRoute);
    QVERIFY(RouteDrawn(*map_));
    const QVariantList view = View(*map_);
    QVERIFY(view.value(2).toInt() < startZoom_);
    QVERIFY(qAbs(view.value(0).toDouble() - 35.65) < 0.01);
    QVERIFY(qAbs(view.value(1).toDouble() - 139.70) < 0.01);
  }
};

QUORVAN_WINDOW_TEST_MAIN(MapPageTest)
#include "map_page_test.moc"
