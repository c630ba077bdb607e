#include "app/route_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// 80 as "80", 7.5 as "7.5": as a person writes a limit.
std::string Speed(float value, const AnalysisSettings& settings) {
  return QString::number(value, 'g', 4).toStdString() + " " + settings.unitText;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

QJsonArray Point(const quorvan::RoutePoint& p) {
  // Six decimals of a degree are about 0.1 m: enough for a map, and half the text.
  auto degrees = [](double v) { return std::round(v * 1e6) / 1e6; };
  return QJsonArray{degrees(p.latitude), degrees(p.longitude), p.sample};
}

}  // namespace

QString RouteJson(const quorvan::RouteModel& model, const AnalysisSettings& settings, const CSkinManager& skin) {
  QJsonArray pieces;
  for (const quorvan::RoutePiece& piece : model.pieces) {
    QJsonArray points;
    for (const quorvan::RoutePoint& p : piece.points) points.append(Point(p));
    pieces.append(QJsonObject{
        {"class", quorvan::SpeedClassName(piece.speedClass)}, {"recording", piece.recording}, {"points", points}});
  }
  QJsonArray markers;
  for (const quorvan::RouteMarker& m : model.markers) {
    markers.append(QJsonObject{{"kind", quorvan::EventKindName(m.kind)},
                               {"sample", m.at.sample},
                               {"lat", Point(m.at)[0]},
                               {"lon", Point(m.at)[1]},
                               {"title", QString::fromStdString(m.title)},
                               {"when", QString::fromStdString(m.when)},
                               {"text", QString::fromStdString(m.description)},
                               {"address", QString::fromStdString(m.address)}});
  }
  const QJsonObject legend{{"title", Text(skin.GetMessage(MSG_RouteLegend))},
                           {"stopped", Text(skin.Message(MSG_RouteStopped, {Speed(settings.parkingSpeed, settings)}))},
                           {"normal", Text(skin.GetMessage(MSG_RouteMoving))},
                           {"over-speed", Text(skin.Message(MSG_RouteOverSpeed, {Speed(settings.ecoSpeed, settings)}))},
                           {"noAddress", Text(skin.GetMessage(MSG_RouteNoAddress))}};
  const QJsonObject route{{"pieces", pieces},
                          {"markers", markers},
                          {"legend", legend},
                          {"overSpeed", std::round(settings.ecoSpeed)},
                          {"unit", QString::fromStdString(settings.unitText)},
                          {"tolerance", model.toleranceMetres}};
  return QString::fromUtf8(QJsonDocument(route).toJson(QJsonDocument::Compact));
}

void CRouteChannel::SetRoute(const QString& json) {
  route_ = json;
  emit routeChanged();
}

void CRouteChannel::selectSample(int sample) { emit SampleSelected(sample); }
