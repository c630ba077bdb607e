/*
 * Keeps the map and the speed chart in step with the session's current run. The constructor builds
 * both widgets before the presenter that feeds them, then a timer waits for a connection and asks
 * once for the map page. Rows and samples chosen elsewhere come in as indexes into the session's
 * track and move the marker or change the charted drive. For printing, the chart is handed out as
 * a self-contained drawing function.
 */
#include "app/map_chart_panel.h"

#include <QDialog>

#include <memory>

#include "app/network_state.h"
#include "app/run_host.h"

namespace quorvan {

namespace {

// The chart takes the lower part of the table's rectangle on the tabs whose
// rows have a place; the table keeps the rest.
constexpr int kChartHeight = 184;
constexpr int kChartGap = 8;
constexpr double kPrintedChartHeight = 280;

}  // namespace

TableAndChart SplitForChart(const QRect& area) {
  // An area 400 high gives a table of 208, then the gap of 8 and a chart of 184. Below 192 the
  // table gets height 0 and the chart takes what is left under the gap.
  const int tableHeight = std::max(0, area.height() - kChartHeight - kChartGap);
  return {QRect(area.x(), area.y(), area.width(), tableHeight),
          QRect(area.x(), area.y() + tableHeight + kChartGap, area.width(), area.height() - tableHeight - kChartGap)};
}

MapChartPanel::MapChartPanel(WindowContext& context, NetworkState& network, const QString& pagePath,
                             QWebEngineProfile* profile)
    : context_(context), network_(network), pagePath_(pagePath) {
  const CSkinManager& skin = context.session.skin;
  // The window is the parent, but its children are destroyed only after its members, the profile
  // among them, so the panel's destructor deletes the map itself.
  map_ = new CMapComponent(profile, context.services, &context.window);
  chart_ = new SpeedChart(&context.window);
  chart_->SetTexts(SpeedChartTextsOf(skin));
  chart_->setAccessibleName(QString::fromStdString(skin.GetMessage(MSG_ChartName)));
  chart_->hide();
  views_ = new RunViewPresenter(context.session, map_->Route(), *chart_, this);
  map_->Route().SetTileNote(QString::fromStdString(skin.GetMessage(MSG_MapTilesNeedConnection)));
  const QRect mapRect = context.TextRect(TXT_GoogleMap);
  map_->PlaceMap(mapRect.x(), mapRect.y(), mapRect.width(), mapRect.height());
  if (network_.IsOnline()) {
    map_->ShowMap(true);
  } else {
    map_->ShowMap(false);
    context.services.ShowMessage(context.Text(TXT_InternetError), MessageIcon::None);
  }
  connect(&timer_, &QTimer::timeout, this, &MapChartPanel::OnMapTimer);
  timer_.start(kMapTimerPeriod);
}

// The page goes before its profile.
MapChartPanel::~MapChartPanel() { delete map_; }

void MapChartPanel::PlaceChart(const QRect& area) {
  chart_->setGeometry(area);
  chart_->setFont(context_.fontA);
}

void MapChartPanel::Show(int tab) {
  map_->ShowMap(tab <= TAB_OVERSPEED);
  chart_->setVisible(tab >= 0 && tab <= TAB_OVERSPEED);
}

void MapChartPanel::OnMapTimer() {
  if (pageLoaded_ || !network_.IsOnline()) return;
  map_->Navigate(pagePath_);
  // Set as soon as navigation is requested, whatever its result, so the page is asked for only
  // once.
  pageLoaded_ = true;
  timer_.stop();
}

void MapChartPanel::ShowPosition(int sample) {
  // The sample must be a valid track index. Coordinates are stored a hundredfold: 523000 goes to
  // NmeaToDegrees as 5230.
  const CGps& s = context_.session.track[sample];
  map_->DrawCurrentPosition(NmeaToDegrees(s.latitude * 0.01f), NmeaToDegrees(s.longitude * 0.01f));
}

void MapChartPanel::ChartDriveOf(int sample) {
  const int drive = views_->DriveOfSample(sample);
  if (drive != views_->ChartedDrive()) views_->ChartDrive(drive);
}

void MapChartPanel::ChartDriveOfRow(int sample) {
  if (context_.Running() || !views_->ShowsRun()) return;
  // The sign is tested before the track is indexed, since a row without a place may carry a
  // negative sample.
  if (sample < 0 || !context_.session.track[sample].flags) return;
  ChartDriveOf(sample);
}

PrintFigure MapChartPanel::ChartFigure() const {
  const int tab = context_.session.currentTab;
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED || chart_->Profile().points.empty()) return {};
  // The printout keeps the profile: the chart may change while a print dialog is open.
  std::shared_ptr<const quorvan::SpeedProfile> profile = chart_->SharedProfile();
  QFont font = context_.fontA;
  // Latin in a face whose PDF text keeps its digits, as the table prints.
  font.setFamilies({QStringLiteral("DejaVu Sans"), context_.fontA.family()});
  font.setPixelSize(12);
  // Everything is captured by value, so painting needs neither the panel nor the chart widget.
  return PrintFigure{kPrintedChartHeight,
                     [profile, unit = chart_->Unit(), texts = chart_->Texts(), font](QPainter& p, const QRectF& r) {
                       SpeedChartPainter(*profile, unit, font, texts).Paint(p, r);
                     }};
}

}  // namespace quorvan
