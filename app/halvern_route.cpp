// The main window's route and speed chart: after a run the map page draws the
// analysed range with its events and the chart shows the whole range; a click
// on a row charts its drive, a click on the map selects the row of the sample
// clicked.
#include "app/halvern_dlg.h"

#include <memory>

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

void CHalvernDlg::ChartRowDrive(int tab, int row) {
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED || runHost_->IsRunning() || !views_->ShowsRun()) return;
  const ReportGrid& grid = session_.reports.grids[tab];
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return;
  const int sample = grid.GetItemData(row, PlaceColumnOf(tab));
  if (sample < 0 || sample >= session_.track.GetSize() || !session_.track[sample].flags) return;
  const int drive = views_->DriveOfSample(sample);
  if (drive != views_->ChartedDrive()) views_->ChartDrive(drive);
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
  const int drive = views_->DriveOfSample(sample);
  if (drive != views_->ChartedDrive()) views_->ChartDrive(drive);
  const int row = RowOfSample(tab, sample);
  if (row < 0) return;
  grids_[tab]->SelectTableCell(row, PlaceColumnOf(tab));
  emit RowSelectedFromMap(tab, row);
}

PrintFigure CHalvernDlg::ChartFigure() const {
  const int tab = session_.currentTab;
  if (tab < TAB_DRIVE || tab > TAB_OVERSPEED || chart_->Profile().points.empty()) return {};
  // The printout keeps the profile: the chart may change while a print dialog is open.
  std::shared_ptr<const quorvan::SpeedProfile> profile = chart_->SharedProfile();
  QFont font = fontA_;
  // Latin in a face whose PDF text keeps its digits, as the table prints.
  font.setFamilies({QStringLiteral("DejaVu Sans"), fontA_.family()});
  font.setPixelSize(12);
  return PrintFigure{kPrintedChartHeight,
                     [profile, unit = chart_->Unit(), texts = chart_->Texts(), font](QPainter& p, const QRectF& r) {
                       SpeedChartPainter(*profile, unit, font, texts).Paint(p, r);
                     }};
}
