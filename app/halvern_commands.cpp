// The main window's commands beyond browsing and playing: Setup, Print, the
// text export, the fuel table's editing and SaveOil, the spreadsheet report
// and the player. Each is thin: it gathers the user's choices and hands the
// work to the session's commands.
#include <QFileInfo>
#include <QPrinter>
#include <QUrl>

#include "analysis/fuel_table.h"
#include "app/halvern_dlg.h"
#include "app/print/report_printout.h"
#include "app/sel_drive_dlg.h"
#include "app/setting_dlg.h"
#include "app/video_player.h"
#include "export/text_export.h"
#include "session/card_step.h"
#include "session/fuel_commands.h"

namespace {

// Commands that act on the shown table: a tab is shown, and it is not the form.
bool ShowsTable(const AnalysisSession& session) {
  return session.dataLoaded && session.currentTab >= 0 && session.currentTab < kReportTabCount &&
         session.currentTab != TAB_SPEED;
}

}  // namespace

void CHalvernDlg::ConnectTableCommands() {
  connect(buttons_[BTN_Setup], &QAbstractButton::clicked, this, &CHalvernDlg::OnSetup);
  connect(buttons_[BTN_Print], &QAbstractButton::clicked, this, &CHalvernDlg::OnPrint);
  connect(buttons_[BTN_TextExport], &QAbstractButton::clicked, this, &CHalvernDlg::OnTextExport);
  connect(buttons_[BTN_SaveOil], &QAbstractButton::clicked, this, &CHalvernDlg::OnSaveOil);
  connect(buttons_[BTN_ReportExcel], &QAbstractButton::clicked, this, &CHalvernDlg::OnReportExcel);
  connect(buttons_[BTN_Player], &QAbstractButton::clicked, this, &CHalvernDlg::OnPlayer);

  ReportGridView& fuel = *grids_[TAB_FUEL];
  fuelDelegate_ = new FuelCellDelegate(session_.style, &fuel,
                                       SkinMessage(session_.skin, MSG_FuelQuantityRule,
                                                   {QString::fromStdString(quorvan::LowestQuantityText()),
                                                    QString::fromStdString(quorvan::HighestQuantityText())}));
  fuel.setItemDelegate(fuelDelegate_);
  fuel.SetCellEditor([this](int row, int column, const QVariant& value) {
    return !runHost_->IsRunning() && EditFuelCell(session_.reports.grids[TAB_FUEL], row, column, value, session_.style);
  });
  connect(&fuel, &ReportGridView::CellClicked, this, [this](int row, int) { OnFuelGridClick(row); });
}

// ---------------------------------------------------------------- Setup

void CHalvernDlg::OnSetup() {
  if (runHost_->IsRunning()) return;
  CSettingDlg dialog(session_.config, session_.skin, this, services_);
  if (services_->ExecDialog(dialog) != QDialog::Accepted) return;
  DialogDriveChooser chooser(*services_, session_.skin, this, cardRoots_);
  std::string card;
  const CardStepOutcome outcome = ApplyConfirmedSettings(session_, chooser, &card);
  // The user hears where the settings went: to the card, or to this computer only.
  if (const std::string report = CardStepReport(session_, outcome, card); !report.empty())
    services_->ShowMessage(QString::fromStdString(report), MessageIcon::Information);
  update();  // the captions follow the new thresholds
  // The reports follow the new thresholds without another click.
  if (session_.dataLoaded) OnPlay();
}

// ---------------------------------------------------------------- Print

void CHalvernDlg::OnPrint() {
  if (!ShowsTable(session_) || runHost_->IsRunning()) return;
  const int tab = session_.currentTab;
  const ReportGrid& grid = session_.reports.grids[tab];
  const PrintHeading heading{QString::fromStdString(ReportTitle(session_, tab)), CaptionLine(tab, 0, true),
                             CaptionLine(tab, 1)};
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(heading.title);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  // The wide tables read better across the page.
  printer.setPageOrientation(grid.GetColumnCount() > 4 ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!services_->SetUpPrinter(printer)) return;
  ReportPrintout printout(grid, heading, fontA_);
  printout.SetFigure(ChartFigure());  // the speed chart of the drive shown, under the table
  QString error;
  if (!printout.Print(printer, &error, session_.skin)) services_->ShowMessage(error, MessageIcon::Error);
}

// ---------------------------------------------------------------- text export

void CHalvernDlg::OnTextExport() {
  if (!ShowsTable(session_) || runHost_->IsRunning()) return;
  const int tab = session_.currentTab;
  const QString path = services_->SaveFileName(SkinText(TXT_FileOpenExcel), QString(), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  std::string error;
  if (!WriteTextExport(path.toStdString(), session_.reports.grids[tab], ReportTitle(session_, tab),
                       CaptionLine(tab, 0, true).toStdString(), CaptionLine(tab, 1).toStdString(), &error,
                       session_.skin))
    services_->ShowMessage(QString::fromStdString(error), MessageIcon::Error);
}

// ---------------------------------------------------------------- fuel

void CHalvernDlg::OnFuelGridClick(int row) {
  if (session_.currentTab != TAB_FUEL || runHost_->IsRunning()) return;
  UpdateData(true);  // a new fill-up belongs to the car in the field
  ReportGrid& grid = session_.reports.grids[TAB_FUEL];
  if (AddFuelRecord(grid, row, session_.carInfo, session_.oilInfos, session_.style, &session_.ecoStart) < 0) return;
  grids_[TAB_FUEL]->Reload();
}

void CHalvernDlg::OnSaveOil() {
  if (session_.currentTab != TAB_FUEL || runHost_->IsRunning()) return;
  grids_[TAB_FUEL]->CommitEdit();
  UpdateData(true);
  // The save waits for the database on the worker, behind the progress
  // dialog: a database another program holds cannot freeze the window.
  HostRun(
      [this] {
        saveJob_ = quorvan::SaveOilJob::Start(session_, parser_, runHost_->Observer());
        return saveJob_ != nullptr;
      },
      [this] { FinishSaveOil(); });
}

void CHalvernDlg::FinishSaveOil() {
  if (saveJob_->Saved()) {
    FinishHostedRun(quorvan::SaveOilRunArguments(), [this] {
      const std::unique_ptr<quorvan::SaveOilJob> job = std::move(saveJob_);
      return job->Finish();
    });
    return;
  }
  // A failed save has been told and the edits stay in the table: nothing
  // runs, because a run would reload the records and lose them. The table
  // stays in view under the message, as nothing of it changes.
  const std::unique_ptr<quorvan::SaveOilJob> job = std::move(saveJob_);
  const RunOutcome outcome = job->Finish();
  views_->RunEnded(outcome);
  UpdateCommandStates();
  update();
  emit RunEnded(outcome);
}

// ---------------------------------------------------------------- report

void CHalvernDlg::OnReportExcel() {
  if (session_.currentTab != TAB_SPEED || runHost_->IsRunning()) return;
  if (!UpdateData(true) || quorvan::CheckSpreadsheetReport(session_, form_)) return;  // each told
  const QString target = services_->SaveFileName(SkinText(TXT_FileOpenXlsm),
                                                 QString::fromStdString(form_.reportNumber) + QStringLiteral(".xlsm"),
                                                 QStringLiteral("xlsm"));
  if (target.isEmpty()) return;
  FitGridWidths();
  HostRun(
      [this, &target] {
        reportJob_ =
            quorvan::SpreadsheetReportJob::Start(session_, form_, target.toStdString(), parser_, runHost_->Observer());
        return reportJob_ != nullptr;
      },
      [this] { FinishReport(); });
}

void CHalvernDlg::FinishReport() {
  const std::unique_ptr<quorvan::SpreadsheetReportJob> job = std::move(reportJob_);
  AttachGrids(false);  // the run replaces the tables, then messages may let the window paint
  const SpreadsheetReportResult result = job->Finish([this](const std::string& path) {
    const QString file = QString::fromStdString(path);
    // Without a spreadsheet program the report is still written: say where.
    if (!services_->OpenUrl(QUrl::fromLocalFile(file)))
      services_->ShowMessage(Message(MSG_ReportNotOpened, {file}), MessageIcon::Information);
  });
  AttachGrids(true);
  views_->RunEnded(job->AnalysisOutcome());
  if (result == SpreadsheetReportResult::Written) {
    form_.reportNumber = NextReportNumber(session_.reportCounter);
    formTexts_[report_form::ReportNumber] = form_.reportNumber;
  }
  UpdateData(false);
  ShowTabControls(TAB_SPEED);
  UpdateCommandStates();
  update();
  emit ReportEnded(result == SpreadsheetReportResult::Written);
}

// ---------------------------------------------------------------- player

void CHalvernDlg::OnPlayer() { player_->Start(); }
