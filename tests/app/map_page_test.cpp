// The map page on its own, offscreen: a place shown by the window is the
// map's exact centre at the zoom the map had, whether the run's route is
// drawn before it, arrives after it, or comes with a later run.
#include <QWebEngineProfile>
#include <QtTest>

#include <memory>

#include "app/halvern_app.h"
#include "app/map_component.h"
#include "tests/app/window_fixture.h"

namespace {

// One line across the west of the city, with no marker; the places below lie
// off the middle of its bounds, so a fit to the route moves the map away.
const QString kRoute = QStringLiteral(
    "{\"pieces\":[{\"class\":\"normal\",\"recording\":0,"
    "\"points\":[35600000,139600000,0,35660000,139700000,1,35700000,139800000,2]}],\"markers\":[],"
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
    map_->RouteChannel().SetRoute(1, kRoute);
    QVERIFY(RouteDrawn(*map_));
    const int fitted = View(*map_).value(2).toInt();
    QVERIFY(fitted < startZoom_);  // the whole line is in view
    map_->DrawCurrentPosition(kPlace.latitude, kPlace.longitude);
    QVERIFY(CentredOn(View(*map_), kPlace, fitted));
  }
  // The route reaches the page after the place was shown: it is drawn
  // without moving the map away from the place.
  void PlaceAtOnceAfterTheRouteIsAnnouncedStays() {
    map_->RouteChannel().SetRoute(1, kRoute);
    map_->DrawCurrentPosition(kPlace.latitude, kPlace.longitude);
    QVERIFY(RouteDrawn(*map_));
    QTest::qWait(200);
    QVERIFY(CentredOn(View(*map_), kPlace, startZoom_));
  }
  // A later run's route is shown whole, even after a place of the last one.
  void NextRunsRouteIsShownWhole() {
    map_->DrawCurrentPosition(kPlace.latitude, kPlace.longitude);
    QVERIFY(CentredOn(View(*map_), kPlace, startZoom_));
    map_->RouteChannel().SetRoute(1, kRoute);
    QVERIFY(RouteDrawn(*map_));
    const QVariantList view = View(*map_);
    QVERIFY(view.value(2).toInt() < startZoom_);
    QVERIFY(qAbs(view.value(0).toDouble() - 35.65) < 0.01);
    QVERIFY(qAbs(view.value(1).toDouble() - 139.70) < 0.01);
  }
};

int main(int argc, char** argv) {
  PrepareDesktopProcess();
  QApplication app(argc, argv);
  MapPageTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "map_page_test.moc"
