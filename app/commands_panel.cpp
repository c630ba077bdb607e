/*
 * Connects the window's command buttons to printing, text export, setup and the video player, and
 * shows the buttons that belong to the current tab. TableReason is the shared gate: UpdateStates
 * uses its text as the buttons' state, and Print and the export test it again before acting. Both
 * read the session's current tab, so that has to be up to date before UpdateStates is called,
 * while Show goes by the tab it is handed. Setup may end in a signal that asks for a new run,
 * which this class does not start itself.
 */
#include "app/commands_panel.h"

#include <QDialog>
#include <QPrinter>

#include "app/event_video.h"
#include "app/map_chart_panel.h"
#include "app/print/report_printout.h"
#include "app/run_host.h"
#include "app/sel_drive_dlg.h"
#include "app/setting_dlg.h"
#include "app/tables_panel.h"
#include "app/video_player.h"
#include "export/text_export.h"
#include "session/card_step.h"

namespace quorvan {

namespace {

// Why Print and the export cannot act: they need a table shown, and the form is none.
QString TableReason(const WindowContext& context) {
  // An empty text means the commands may act. The test for a negative tab also protects the
  // callers, which use the tab as an index into the report grids.
  const AnalysisSession& session = context.session;
  if (!session.dataLoaded || session.currentTab < 0) return context.Message(MSG_NeedsRun);
  if (session.currentTab == TAB_SPEED) return context.Message(MSG_NeedsTable);
  return {};
}

}  // namespace

CommandsPanel::CommandsPanel(WindowContext& context, TablesPanel& tables, const MapChartPanel& views,
                             const card::DiscoveryRoots& cardRoots)
    : context_(context), session_(context.session), tables_(tables), views_(views), cardRoots_(cardRoots) {
  // Hidden until Show is called with the tab they belong to.
  context.Button(BTN_SaveOil).hide();
  context.Button(BTN_ReportExcel).hide();
  connect(&context.Button(BTN_Setup), &QAbstractButton::clicked, this, &CommandsPanel::OnSetup);
  connect(&context.Button(BTN_Print), &QAbstractButton::clicked, this, &CommandsPanel::OnPrint);
  connect(&context.Button(BTN_TextExport), &QAbstractButton::clicked, this, &CommandsPanel::OnTextExport);
  connect(&context.Button(BTN_Player), &QAbstractButton::clicked, this, &CommandsPanel::OnPlayer);
  // The player has to exist before the video command, which is handed a reference to it. On
  // destruction the player goes first, as a member, and video_ later, as a child object, so video_
  // must not use the player in its destructor.
  player_ = std::make_unique<VideoPlayer>(session_.config, session_.skin, context.services, &context.window);
  video_ = new EventVideo(context, tables, *player_, this);
}

// Defined here, where VideoPlayer is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
CommandsPanel::~CommandsPanel() = default;

void CommandsPanel::Show(int tab) {
  // A tab of -1 matches neither button, so both disappear.
  context_.Button(BTN_SaveOil).setVisible(tab == TAB_FUEL);
  context_.Button(BTN_ReportExcel).setVisible(tab == TAB_SPEED);
  video_->ShowForTab(tab);
}

void CommandsPanel::UpdateStates() {
  const QString reason = TableReason(context_);
  context_.SetCommandState(BTN_Print, IMG_Print_Main, reason);
  context_.SetCommandState(BTN_TextExport, IMG_Excel_Main, reason);
}

std::vector<QWidget*> CommandsPanel::TabOrder() const {
  // Buttons hidden on the current tab can stay in the list, as Qt passes over hidden widgets when
  // Tab is pressed.
  return {&context_.Button(BTN_ReportExcel),
          &context_.Button(BTN_SaveOil),
          &context_.Button(BTN_Print),
          &context_.Button(BTN_TextExport),
          &video_->Button(),
          &context_.Button(BTN_Setup),
          &context_.Button(BTN_Player)};
}

// ---------------------------------------------------------------- Setup

void CommandsPanel::OnSetup() {
  // Settings are not changed under a run that is still using them.
  if (context_.Running()) return;
  QDialog& window = context_.window;
  CSettingDlg dialog(session_.config, session_.skin, &window, &context_.services);
  // Leaving the dialog without accepting skips the card step, the message and the new run.
  if (context_.services.ExecDialog(dialog) != QDialog::Accepted) return;
  DialogDriveChooser chooser(context_.services, session_.skin, &window, cardRoots_);
  std::string card;
  // The settings are applied before RunRequested is emitted below, so the run it asks for works
  // with the new values.
  const CardStepOutcome outcome = ApplyConfirmedSettings(session_, chooser, &card);
  // The user hears where the settings went: to the card, or to this computer only.
  if (const std::string report = CardStepReport(session_, outcome, card); !report.empty())
    context_.services.ShowMessage(QString::fromStdString(report), MessageIcon::Information);
  window.update();  // the captions follow the new thresholds
  // The reports follow the new thresholds without another click.
  if (session_.dataLoaded) emit RunRequested();
}

// ---------------------------------------------------------------- Print

void CommandsPanel::OnPrint() {
  // Tested here as well as in UpdateStates because this method is public and can be called without
  // the button.
  if (!TableReason(context_).isEmpty() || context_.Running()) return;
  const int tab = session_.currentTab;
  const ReportGrid& grid = session_.reports.grids[tab];
  // Title and captions come from the same calls as in the text export, so paper and file carry the
  // same heading.
  const PrintHeading heading{QString::fromStdString(ReportTitle(session_, tab)), tables_.CaptionLine(tab, 0, true),
                             tables_.CaptionLine(tab, 1)};
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(heading.title);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  // The wide tables read better across the page.
  printer.setPageOrientation(grid.GetColumnCount() > 4 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The page setup above is in place before this call: a grid of 4 columns starts upright, one of
  // 5 across. A false return ends the command without a message.
  if (!context_.services.SetUpPrinter(printer)) return;
  ReportPrintout printout(grid, heading, context_.fontA);
  printout.SetFigure(views_.ChartFigure());  // the speed chart of the drive shown, under the table
  QString error;
  // The error text is shown only when printing fails; success is silent.
  if (!printout.Print(printer, &error, session_.skin)) context_.services.ShowMessage(error, MessageIcon::Error);
}

// ---------------------------------------------------------------- text export

void CommandsPanel::OnTextExport() {
  if (!TableReason(context_).isEmpty() || context_.Running()) return;
  const int tab = session_.currentTab;
  const QString path =
      context_.services.SaveFileName(context_.Text(TXT_FileOpenExcel), context_.reportFolder, QStringLiteral("csv"));
  // An empty path means no file was chosen, so nothing is written and nothing is said.
  if (path.isEmpty()) return;
  std::string error;
  if (!WriteTextExport(path.toStdString(), session_.reports.grids[tab], ReportTitle(session_, tab),
                       tables_.CaptionLine(tab, 0, true).toStdString(), tables_.CaptionLine(tab, 1).toStdString(),
                       &error, session_.skin))
    context_.services.ShowMessage(QString::fromStdString(error), MessageIcon::Error);
}

// ---------------------------------------------------------------- player

void CommandsPanel::OnPlayer() { player_->Start(); }

}  // namespace quorvan
