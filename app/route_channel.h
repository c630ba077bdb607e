#pragma once
// The map page's side of the analysed route: the route of the run shown, as
// the page draws it (one JSON document, numbered, which the page fetches
// once through the web channel), or a note the page shows instead (a run
// going on, a run that showed nothing); and the page's clicks on the route
// or on a marker, told back with the number of the route they were made on.
// The page's own note that tiles need a connection comes the same way, in
// the skin's words.
#include <QObject>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/skin_manager.h"

namespace quorvan {

class RouteChannel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Hands a new route to the page (which draws it as soon as it runs); the
  // number tells one route from the next. The text (UTF-8) is kept as it was
  // built, not copied: the page takes it a part at a time.
  void SetRoute(int id, std::shared_ptr<const std::string> json);
  void SetRoute(int id, const QString& json);
  int RouteId() const { return routeId_; }
  const std::string& Route() const { return *route_; }
  // A note shown instead of the route, its legend and its markers; an empty
  // note shows the route again.
  void SetViewNote(const QString& text);
  // The note the page shows while tiles cannot load; set before the page loads.
  void SetTileNote(const QString& text) { tileNote_ = text; }

  // A route goes to the page in parts of about this many bytes: the channel
  // writes each reply on the UI thread, and a whole route of a year would
  // keep it from its events for a quarter of a second.
  static constexpr size_t kPartBytes = 128 * 1024;
  int RouteParts() const { return static_cast<int>(partStarts_.size()); }

  // Called by the page: part `part` of the route now shown, as
  // [route number, part, parts, text].
  Q_INVOKABLE QVariantList routePart(int part) const;
  Q_INVOKABLE QString tileNote() const { return tileNote_; }
  Q_INVOKABLE QString viewNote() const { return viewNote_; }
  Q_INVOKABLE void selectSample(int id, int sample) { emit SampleSelected(id, sample); }
  Q_INVOKABLE void routeShown(int id) { emit RouteShown(id); }

 signals:
  void routeChanged(int id);  // the page fetches the route when it has not drawn that one
  void viewNoteChanged(const QString& text);
  void SampleSelected(int id, int sample);
  void RouteShown(int id);  // the page has drawn the route of that number

 private:
  // Where each part of the route starts: never inside a character.
  std::vector<size_t> PartStarts() const;

  int routeId_ = 0;
  std::shared_ptr<const std::string> route_ = std::make_shared<const std::string>("{\"pieces\":[],\"markers\":[]}");
  std::vector<size_t> partStarts_{0};
  QString viewNote_;
  QString tileNote_ = QString::fromUtf8(SkinMessageFallback(MSG_MapTilesNeedConnection));
};

}  // namespace quorvan
