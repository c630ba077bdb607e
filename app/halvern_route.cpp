// The main window's route and speed chart: after a run the map page draws the
// analysed range with its events and the chart shows the whole range; a click
// on a row charts its drive, a click on the map selects the row of the sample
// clicked.
#include "app/halvern_dlg.h"

#include <memory>

#include "analysis/route_model.h"
#include "session/report_exports.h"

namespace {

// The chart takes the lower part of the table's rectangle on the tabs whose
// rows have a place; the table keeps the rest.
constexpr int kChartHeight = 184;
constexpr int kChartGap = 8;
constexpr double kPrintedChartHeight = 280;

int PlaceColumnOf(int tab) { return tab == TAB_PARK ? 3 : 2; }

}  // namespace

void CHalvernDlg::PlaceChart() {
  const QRect area = TextRect(TXT_GridList);
  const int tableHeight = std::max(0, area.height() - kChartHeight - kChartGap);
  for (int tab = TAB_DRIVE; tab <= TAB_OVERSPEED; ++tab)
    grids_[tab]->setGeometry(QRect(area.x(), area.y(), area.width(), tableHeight));
  chart_->setGeometry(
      QRect(area.x(), area.y() + tableHeight + kChartGap, area.width(), area.height() - tableHeight - kChartGap));
  chart_->setFont(fontA_);
}

void CHalvernDlg::ShowRunRoute() {
  const quorvan::EventInputs in = SessionEventInputs(session_);
  runEvents_ = quorvan::BuildTrackEvents(in);
  drives_ = quorvan::DriveSpans(runEvents_);
  quorvan::RouteOptions options;
  options.skin = &session_.skin;
  const quorvan::RouteModel route = quorvan::BuildRouteModel(in, runEvents_, session_.style, options);
  map_->RouteChannel().SetRoute(RouteJson(route, session_.settings, session_.skin));
  chart_->setFont(fontA_);
  ChartDrive(-1);
}

void CHalvernDlg::ChartDrive(int drive) {
  if (drive >= static_cast<int>(drives_.size())) drive = -1;
  chartDrive_ = drive;
  const quorvan::EventInputs in = SessionEventInputs(session_);
  const int first = drive < 0 ? 0 : drives_[static_cast<size_t>(drive)].first;
  const int last = drive < 0 ? session_.track.GetSize() - 1 : drives_[static_cast<size_t>(drive)].last;
  std::string caption;
  if (drive >= 0) {
    const CGps& start = session_.track[first];
    const CGps& end = session_.track[last];
    caption = session_.skin.Message(
        MSG_ChartDrive,
        {std::to_string(drive + 1), std::to_string(drives_.size()), SampleDateText(start, session_.style),
         SampleTimeText(start, session_.style), SampleTimeText(end, session_.style)});
  } else if (!drives_.empty()) {
    caption = session_.skin.Message(MSG_ChartAllDrives, {std::to_string(drives_.size())});
  }
  chart_->SetProfile(quorvan::BuildSpeedProfile(in, runEvents_, first, last), &session_.track,
                     QString::fromStdString(session_.settings.unitText), session_.style,
                     QString::fromStdString(caption));
}

void CHalvernDlg::ChartRowDrive(int tab, int row) {
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED || runHost_->IsRunning()) return;
  const ReportGrid& grid = session_.reports.grids[tab];
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return;
  const int sample = grid.GetItemData(row, PlaceColumnOf(tab));
  if (sample < 0 || sample >= session_.track.GetSize() || !session_.track[sample].flags) return;
  const int drive = quorvan::DriveOfSample(drives_, sample);
  if (drive != chartDrive_) ChartDrive(drive);
}

int CHalvernDlg::SampleOfRow(int tab, int row) const {
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED) return -1;
  const ReportGrid& grid = session_.reports.grids[tab];
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return -1;
  const int sample = grid.GetItemData(row, PlaceColumnOf(tab));
  return sample >= 0 && sample < session_.track.GetSize() ? sample : -1;
}

int CHalvernDlg::RowOfSample(int tab, int sample) const {
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED) return -1;
  const ReportGrid& grid = session_.reports.grids[tab];
  const int column = PlaceColumnOf(tab);
  int before = -1, beforeSample = -1, after = -1;
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
    // A place cell names a marked sample; a total row holds no sample.
    const int s = grid.GetItemData(row, column);
    if (s < 0 || s >= session_.track.GetSize() || !session_.track[s].flags) continue;
    if (s <= sample && s > beforeSample) {
      before = row;
      beforeSample = s;
    }
    if (after < 0 && s > sample) after = row;
  }
  return before >= 0 ? before : after;
}

void CHalvernDlg::OnMapSampleClicked(int sample) {
  if (runHost_->IsRunning() || sample < 0 || sample >= session_.track.GetSize()) return;
  const int tab = session_.currentTab;
  const int drive = quorvan::DriveOfSample(drives_, sample);
  if (drive != chartDrive_) ChartDrive(drive);
  const int row = RowOfSample(tab, sample);
  if (row < 0) return;
  grids_[tab]->SelectTableCell(row, PlaceColumnOf(tab));
  emit RowSelectedFromMap(tab, row);
}

PrintFigure CHalvernDlg::ChartFigure() const {
  const int tab = session_.currentTab;
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED || chart_->Profile().points.empty()) return {};
  // The printout keeps its own copy: the chart may change while a print dialog is open.
  auto profile = std::make_shared<quorvan::SpeedProfile>(chart_->Profile());
  QFont font = fontA_;
  // Latin in a face whose PDF text keeps its digits, as the table prints.
  font.setFamilies({QStringLiteral("DejaVu Sans"), fontA_.family()});
  font.setPixelSize(12);
  return PrintFigure{kPrintedChartHeight,
                     [profile, unit = chart_->Unit(), texts = chart_->Texts(), font](QPainter& p, const QRectF& r) {
                       SpeedChartPainter(*profile, unit, font, texts).Paint(p, r);
                     }};
}
