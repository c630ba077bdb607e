#pragma once
// The map page's side of the analysed route: the route of the last run as the
// page draws it (one JSON document the page asks for through the web
// channel), and the page's clicks on the route or on a marker, told back as
// the sample clicked. The page's own note that tiles need a connection comes
// the same way, in the skin's words.
#include <QObject>
#include <QString>

#include "analysis/route_model.h"
#include "config/skin_manager.h"

// The route as the page reads it:
//   {"pieces": [{"class": "normal", "recording": 0, "points": [[lat, lon, sample], ...]}, ...],
//    "markers": [{"kind": "stop", "sample": 12, "lat": .., "lon": .., "title": .., "when": ..,
//                 "text": .., "address": ..}, ...],
//    "legend": {...}, "overSpeed": 80, "unit": "Km/h", "tolerance": 5}
// The legend is in the skin's words. An empty model gives a route with no
// pieces and no markers.
QString RouteJson(const quorvan::RouteModel& model, const AnalysisSettings& settings, const CSkinManager& skin);

class CRouteChannel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Hands a new route to the page (which draws it as soon as it runs).
  void SetRoute(const QString& json);
  const QString& Route() const { return route_; }
  // The note the page shows while tiles cannot load; set before the page loads.
  void SetTileNote(const QString& text) { tileNote_ = text; }

  // Called by the page.
  Q_INVOKABLE QString routeJson() const { return route_; }
  Q_INVOKABLE QString tileNote() const { return tileNote_; }
  Q_INVOKABLE void selectSample(int sample);

 signals:
  void routeChanged();  // the page fetches the route again
  void SampleSelected(int sample);

 private:
  QString route_ = QStringLiteral("{\"pieces\":[],\"markers\":[]}");
  QString tileNote_ = QString::fromUtf8(SkinMessageFallback(MSG_MapTilesNeedConnection));
};
