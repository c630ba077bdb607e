#pragma once
// The map view: a web view showing the map page, talked to only by calling
// the page's script functions by name.
#include <QStringList>
#include <QVector>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/route_channel.h"

class QWebChannel;
class QWebEngineProfile;

namespace quorvan {

class WindowServices;

// Types of the values handed to a page function.
enum PageValueType : int { PageInt32 = 3, PageDouble = 5, PageString = 8 };

// The map's web profile: an identifying User-Agent and a disk cache for
// tiles, as the tile servers ask of programs that show their maps.
QWebEngineProfile* CreateMapProfile(QObject* parent, const QString& cacheFolder);

// A page that opens links (the map's attribution) with the desktop's browser
// instead of leaving the map.
class MapPage : public QWebEnginePage {
  Q_OBJECT
 public:
  MapPage(QWebEngineProfile* profile, WindowServices& services, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  WindowServices& services_;
};

class CMapComponent : public QWebEngineView {
  Q_OBJECT
 public:
  CMapComponent(QWebEngineProfile* profile, WindowServices& services, QWidget* parent);

  void ShowMap(bool show) { setVisible(show); }
  // Loads the page file; a missing file gets a plain note instead.
  void Navigate(const QString& pagePath);
  bool IsPageLoaded() const { return pageReady_; }

  // Calls a page function; value 0 becomes the function's last parameter.
  // A page without the function (or without a page) ignores the call.
  void CallPageScript(const QString& name, const QStringList& values, const QVector<int>& types);
  // The script text of such a call; empty for a name that is no identifier.
  static QString PageCallScript(const QString& name, const QStringList& values, const QVector<int>& types);

  void PlaceMap(int x, int y, int width, int height);
  void DrawCurrentPosition(double latitude, double longitude);

  // The analysed route the page draws beside its marker; the page reaches it
  // through the web channel as the object "route".
  RouteChannel& Route() { return route_; }

 signals:
  void PageReady(bool ok);

 private:
  void InstallChannel();

  bool pageReady_ = false;
  RouteChannel route_;
  QWebChannel* channel_ = nullptr;
};

}  // namespace quorvan
