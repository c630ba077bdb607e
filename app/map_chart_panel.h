#pragma once
// The map and the speed chart of the run shown: the map page (loaded once a
// connection exists) with the analysed route and the marker of a chosen
// place, and under the table of a tab of events the chart of one drive or of
// the whole range. A click on the route, a marker or the chart chooses a
// sample (RunViewPresenter::SampleChosen).
#include <QObject>
#include <QTimer>

#include <vector>

#include "app/map_component.h"
#include "app/print/report_printout.h"
#include "app/run_view_presenter.h"
#include "app/speed_chart.h"
#include "app/window_context.h"

class QWebEngineProfile;

namespace quorvan {

class NetworkState;

// The tables of events share their rectangle with the chart: the table
// above, the chart below.
struct TableAndChart {
  QRect table;
  QRect chart;
};
TableAndChart SplitForChart(const QRect& area);

class MapChartPanel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMapTimerPeriod = 10;  // milliseconds

  // The map page is the file at pagePath, shown through profile (which must
  // outlive the panel).
  MapChartPanel(WindowContext& context, NetworkState& network, const QString& pagePath, QWebEngineProfile* profile);
  ~MapChartPanel() override;

  CMapComponent& Map() { return *map_; }
  SpeedChart& Chart() { return *chart_; }
  RunViewPresenter& Views() { return *views_; }
  const RunViewPresenter& Views() const { return *views_; }
  bool MapPageLoaded() const { return pageLoaded_; }
  bool MapTimerActive() const { return timer_.isActive(); }

  void PlaceChart(const QRect& area);
  // Map and chart show with the tabs of events; the map also while no tab is.
  void Show(int tab);
  // The map's marker moves to a sample.
  void ShowPosition(int sample);

  // The drive charted (-1: the whole range), and the drives of the run shown.
  int ChartedDrive() const { return views_->ChartedDrive(); }
  const std::vector<quorvan::DriveSpan>& RunDrives() const { return views_->Drives(); }
  // Charts the drive that holds a sample, unless it is charted already.
  void ChartDriveOf(int sample);
  // The same for the marked sample a table's row shows, while a run is shown.
  void ChartDriveOfRow(int sample);
  // The chart as the printout of a tab with places carries it under the
  // table; nothing on the other tabs or without samples.
  PrintFigure ChartFigure() const;

 private:
  void OnMapTimer();

  WindowContext& context_;
  NetworkState& network_;
  QString pagePath_;
  CMapComponent* map_ = nullptr;
  SpeedChart* chart_ = nullptr;
  RunViewPresenter* views_ = nullptr;
  QTimer timer_;
  bool pageLoaded_ = false;
};

}  // namespace quorvan
