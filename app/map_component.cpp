/*
 * Hosts the map page in a web view and carries calls from C++ to its JavaScript. The page reaches
 * the route object through a web channel, which is installed before any navigation. In the other
 * direction, a call is turned into a line of script from text values and their types, and it runs
 * only once a load has succeeded. Clicked web links leave the view through the window services.
 */
#include "app/map_component.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <cmath>

#include "app/window_services.h"
#include "config/config_setup.h"

namespace quorvan {

#ifndef QUORVAN_VERSION
// Must be a quoted literal, because it is joined to its neighbours in the user agent at compile
// time.
#define QUORVAN_VERSION "0"
#endif

QWebEngineProfile* CreateMapProfile(QObject* parent, const QString& cacheFolder) {
  // A profile without a name is off the record and keeps its data in memory; the named one can use
  // the disk paths set below.
  QWebEngineProfile* profile =
      cacheFolder.isEmpty() ? new QWebEngineProfile(parent) : new QWebEngineProfile(QStringLiteral("map"), parent);
  if (!cacheFolder.isEmpty()) {
    profile->setCachePath(cacheFolder);
    profile->setPersistentStoragePath(cacheFolder + QStringLiteral("/storage"));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  }
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile->setHttpUserAgent(QStringLiteral("QuorvanAnalysis/" QUORVAN_VERSION " (desktop GPS log reports)"));
  return profile;
}

MapPage::MapPage(QWebEngineProfile* profile, WindowServices& services, QObject* parent)
    : QWebEnginePage(profile, parent), services_(services) {}

bool MapPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (type == NavigationTypeLinkClicked && (url.scheme() == "http" || url.scheme() == "https")) {
    // Opening the link outside and refusing it here keeps the map page loaded. Page loads started
    // by the program are not link clicks and pass through.
    services_.OpenUrl(url);
    return false;
  }
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

CMapComponent::CMapComponent(QWebEngineProfile* profile, WindowServices& services, QWidget* parent)
    : QWebEngineView(parent) {
  // The page must be set first, since InstallChannel attaches the channel and script to it.
  setPage(new MapPage(profile, services, this));
  setContextMenuPolicy(Qt::NoContextMenu);
  InstallChannel();
  connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
    pageReady_ = ok;
    emit PageReady(ok);
  });
}

// The page finds the channel's script already there: it is Qt's own, taken
// from Qt's resources, so the page needs no copy of it beside it.
void CMapComponent::InstallChannel() {
  channel_ = new QWebChannel(this);
  channel_->registerObject(QStringLiteral("route"), &route_);
  page()->setWebChannel(channel_);
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!library.open(QIODevice::ReadOnly)) return;
  QWebEngineScript script;
  script.setName(QStringLiteral("qwebchannel"));
  script.setSourceCode(QString::fromUtf8(library.readAll()));
  // Runs before the page's own scripts, and in their world, so they can already use QWebChannel.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page()->scripts().insert(script);
}

void CMapComponent::Navigate(const QString& pagePath) {
  if (!QFileInfo(pagePath).isFile()) {
    // Without its page the map can show nothing but the reason.
    setHtml(QStringLiteral("<html><body style=\"margin:0;display:flex;align-items:center;justify-content:center;"
                           "height:100vh;background:#eef1f4;color:#1f2933;font:13px sans-serif;\">"
                           "<p>The map page is missing: %1</p></body></html>")
                .arg(pagePath.toHtmlEscaped()));
    return;
  }
  // A relative path would give a relative URL, so it is made absolute first.
  load(QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath()));
}

namespace {
QString NumberLiteral(double value) {
  // The shortest form that reads back as the same double; infinities also become NaN, as "inf" is
  // no JavaScript number.
  return std::isfinite(value) ? QString::number(value, 'g', QLocale::FloatingPointShortest) : QStringLiteral("NaN");
}
QString StringLiteral(const QString& text) {
  // A JSON document needs an array or object at its top, so the text is wrapped in an array and
  // the brackets are cut off: a"b becomes ["a\"b"], then "a\"b".
  QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
  return array.mid(1, array.size() - 2);
}
}  // namespace

QString CMapComponent::PageCallScript(const QString& name, const QStringList& values, const QVector<int>& types) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
  // The name goes into the script unquoted, so anything but a plain identifier yields an empty
  // script.
  if (!identifier.match(name).hasMatch()) return {};
  QStringList arguments;
  // Value 0 is the last parameter of the call.
  for (qsizetype i = values.size() - 1; i >= 0; --i) {
    // Types are matched by the value's index, not by its place in the call; a value without a type
    // is sent as a string.
    const int type = i < types.size() ? types[i] : PageString;
    const std::string text = values[i].toStdString();
    if (type == PageDouble)
      arguments << NumberLiteral(LeadingNumber(text));
    else if (type == PageInt32)
      arguments << QString::number(LeadingInteger(text));
    else
      arguments << StringLiteral(values[i]);
  }
  // Both places are filled in one arg call, so a "%1" inside an argument stays as it is.
  return QStringLiteral("if (typeof %1 === 'function') %1(%2);").arg(name, arguments.join(QStringLiteral(", ")));
}

void CMapComponent::CallPageScript(const QString& name, const QStringList& values, const QVector<int>& types) {
  // Calls made before the page is ready are dropped, not queued.
  if (!pageReady_) return;
  const QString script = PageCallScript(name, values, types);
  if (!script.isEmpty()) page()->runJavaScript(script);
}

void CMapComponent::PlaceMap(int x, int y, int width, int height) {
  setGeometry(x, y, std::max(0, width), std::max(0, height));
  // Height comes first because values are reversed: 800 wide and 600 high runs resizeMap(800,
  // 600).
  CallPageScript(QStringLiteral("resizeMap"), {QString::asprintf("%d", height), QString::asprintf("%d", width)},
                 {PageInt32, PageInt32});
}

void CMapComponent::DrawCurrentPosition(double latitude, double longitude) {
  // The page receives longitude first: latitude 52.5 and longitude 13.4 run DrawCurrent(13.4,
  // 52.5). The text form keeps six decimals.
  CallPageScript(QStringLiteral("DrawCurrent"),
                 {QString::asprintf("%lf", latitude), QString::asprintf("%lf", longitude)}, {PageDouble, PageDouble});
}

}  // namespace quorvan
