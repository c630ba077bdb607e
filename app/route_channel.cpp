#include "app/route_channel.h"

void CRouteChannel::SetRoute(int id, const QString& json) {
  routeId_ = id;
  route_ = json;
  emit routeChanged(id);
}

void CRouteChannel::SetViewNote(const QString& text) {
  if (text == viewNote_) return;
  viewNote_ = text;
  emit viewNoteChanged(text);
}

QVariantList CRouteChannel::routePart(int part) const {
  const int parts = RouteParts();
  const QString text =
      part >= 0 && part < parts ? route_.mid(static_cast<qsizetype>(part) * kPartChars, kPartChars) : QString();
  return {routeId_, part, parts, text};
}
