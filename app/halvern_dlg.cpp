#include "app/halvern_dlg.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>
#include <QWebEngineProfile>

#include "analysis/fuel_table.h"
#include "app/commands_panel.h"
#include "app/map_chart_panel.h"
#include "app/recordings_panel.h"
#include "app/run_host.h"
#include "app/skin_bitmap.h"
#include "app/tables_panel.h"
#include "config/config_location.h"
#include "config/last_selection.h"

namespace quorvan {

namespace {

struct ButtonSkin {
  MainButton id;
  int imageKey;
};
// In the order the window sets them up.
constexpr ButtonSkin kButtonSkins[BTN_COUNT] = {{BTN_Minimize, IMG_Minimize_Main}, {BTN_Close, IMG_Close_Main},
                                                {BTN_Print, IMG_Print_Main},       {BTN_TextExport, IMG_Excel_Main},
                                                {BTN_Setup, IMG_Setting_Main},     {BTN_Player, IMG_Viewer_Main},
                                                {BTN_SaveOil, IMG_Save_Oil},       {BTN_ReportExcel, IMG_Report_Main},
                                                {BTN_Browse, IMG_Browse_Main},     {BTN_Play, IMG_Play_Main}};

}  // namespace

CHalvernDlg::CHalvernDlg(const QString& baseDir, const DesktopEnvironment& environment, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      ownServices_(environment.services ? nullptr : std::make_unique<QtWindowServices>(this)),
      ownNetwork_(environment.network ? nullptr : std::make_unique<SystemNetworkState>()),
      services_(environment.services ? environment.services : ownServices_.get()),
      network_(environment.network ? environment.network : ownNetwork_.get()),
      notifier_(*services_),
      cardRoots_(environment.cardRoots),
      runHost_(new RunHost(this, &session_.skin)),
      context_(*this, session_, *services_, *runHost_, parser_) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  session_.showsRuns = true;  // every run builds its tables and its view on its worker
  context_.reportFolder = environment.reportFolder;
  mapProfile_.reset(CreateMapProfile(nullptr, environment.mapCacheFolder));
  Initialise(baseDir);
}

CHalvernDlg::~CHalvernDlg() {
  SaveLastRunKeys();
  recordings_.reset();  // an import still going is cancelled and waited for
  job_.reset();         // and a run
  reportJob_.reset();
  saveJob_.reset();
  // The child widgets outlive the panels (they go with the dialog base): the
  // views must not be left reading the session's tables.
  tables_->Attach(false);
}

// ---------------------------------------------------------------- start-up

void CHalvernDlg::Initialise(const QString& baseDir) {
  OpenSessionSettings(session_, baseDir.toStdString(), notifier_, cardRoots_);
  // Qt's buttons and dialogs speak the skin's language from here on.
  qtLanguage_.Use(session_.skin.Language());
  baseDir_ = baseDir;
  const QString mapPagePath = QString::fromStdString(session_.PathFromConfig(CFG_HtmlPath));
  ShapeWindow();
  CreateFonts();
  // A missing bitmap of a button is named after those of the panels.
  const QStringList missingButtons = SetUpButtons();
  recordings_ = std::make_unique<RecordingsPanel>(context_, qtLanguage_.Locale(), cardRoots_);
  tables_ = std::make_unique<TablesPanel>(context_);
  mapChart_ = std::make_unique<MapChartPanel>(context_, *network_, mapPagePath, mapProfile_.get());
  const TableAndChart split = SplitForChart(context_.TextRect(TXT_GridList));
  tables_->PlaceEventTables(split.table);
  mapChart_->PlaceChart(split.chart);
  commands_ = std::make_unique<CommandsPanel>(context_, *tables_, *mapChart_, cardRoots_);
  context_.missingPictures << missingButtons;
  PlaceTitle();
  std::string maskError;
  if (const auto mask = LogMaskFromEnvironment(&maskError))
    parser_ = CMP4TextParser(*mask);
  else
    services_->ShowMessage(context_.Message(MSG_LogMaskDefault, {QString::fromStdString(maskError)}),
                           MessageIcon::Error);
  tables_->SetFormDate(false, recordings_->StartPicker().date());
  tables_->SetFormDate(true, recordings_->EndPicker().date());

  OpenSessionStores(session_, notifier_);
  tables_->StartForm();
  recordings_->RestoreLastSelection();
  UpdateData(false);
  TellMissingPictures();
  ConnectPanels();
  SetTabOrder();
  UpdateCommandStates();
  // The work starts with picking logs.
  Button(BTN_Browse).setFocus();
}

// Shape and place from BG_Main; without it nothing of the window can show.
void CHalvernDlg::ShapeWindow() {
  const SkinEntry entry = session_.skin.GetEntry(SKIN_IMAGE, IMG_BG_Main);
  const QString path = QString::fromStdString(session_.skin.GetImagePath(IMG_BG_Main));
  const SkinBitmap bitmap = entry.text.empty() ? SkinBitmap{} : LoadSkinBitmap(path);
  if (bitmap.IsNull() || entry.width <= 0 || entry.height <= 0) {
    const QString skinFile = QString::fromStdString(session_.skin.SkinFile());
    shapeProblem_ = !QFileInfo(skinFile).isFile() ? context_.Message(MSG_SkinFileMissing, {skinFile})
                    : entry.text.empty()          ? context_.Message(MSG_SkinNoBackground, {skinFile})
                                                  : context_.Message(MSG_SkinBackgroundUnreadable, {path});
    context_.shapeless = true;
    resize(0, 0);
    shape_ = QRegion();
    setMask(QRegion(-1, -1, 1, 1));
    return;
  }
  shape_ = RegionFromBitmap(bitmap.rows, WindowContext::kShapeColour) & QRegion(0, 0, entry.width, entry.height);
  background_.pixmap = PixmapWithoutKey(bitmap.image, WindowContext::kPictureColour);
  background_.rect = QRect(0, 0, entry.width, entry.height);
  setFixedSize(entry.width, entry.height);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(entry.width / 2, entry.height / 2));
  setMask(shape_.isEmpty() ? QRegion(-1, -1, 1, 1) : shape_);
}

void CHalvernDlg::CreateFonts() {
  context_.fontA = ConfiguredFont(session_.config, CFG_MainFontSize);
  context_.fontB = context_.fontA;
  fontC_ = context_.fontA;
  fontC_.setPixelSize(14);
  fontC_.setWeight(QFont::Bold);
  setFont(context_.fontA);
}

QStringList CHalvernDlg::SetUpButtons() {
  QStringList missing;
  for (const ButtonSkin& b : kButtonSkins) context_.buttons[b.id] = new CImgButton(this);
  for (const ButtonSkin& b : kButtonSkins) {
    CImgButton& button = Button(b.id);
    if (!button.SetSkin(session_.skin, b.imageKey, WindowContext::kShapeColour, 3, true) && !context_.shapeless)
      missing << QString::fromUtf8(SkinImageKeyName(b.imageKey));
    button.SetCommandText(session_.skin, b.imageKey);
  }
  return missing;
}

// The title with its link, and About left of the window's own buttons.
void CHalvernDlg::PlaceTitle() {
  about_ = new QPushButton(this);
  about_->setFlat(true);
  about_->setCursor(Qt::PointingHandCursor);
  about_->setStyleSheet(
      QStringLiteral("QPushButton { color: #1d5fd1; border: none; padding: 0 4px; }"
                     "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"));
  const QRect minimize = Button(BTN_Minimize).geometry();
  about_->setText(context_.Message(MSG_About));
  about_->setFont(context_.fontA);
  about_->adjustSize();
  about_->setGeometry(minimize.left() - about_->width() - 12, minimize.top(), about_->width(), minimize.height());
  titleUrl_ = context_.Text(TXT_TITLEURL);
  titleLink_ = context_.TextRect(TXT_TITLEURL);
  titleRect_ = context_.TextRect(TXT_ProgramTitle);
  setWindowTitle(context_.Text(TXT_ProgramTitle));
}

void CHalvernDlg::ConnectPanels() {
  connect(&Button(BTN_Close), &QAbstractButton::clicked, this, &CHalvernDlg::OnClose);
  connect(&Button(BTN_Minimize), &QAbstractButton::clicked, this, &CHalvernDlg::OnMinimize);
  connect(&Button(BTN_Play), &QAbstractButton::clicked, this, &CHalvernDlg::OnPlay);
  connect(&Button(BTN_SaveOil), &QAbstractButton::clicked, this, &CHalvernDlg::OnSaveOil);
  connect(&Button(BTN_ReportExcel), &QAbstractButton::clicked, this, &CHalvernDlg::OnReportExcel);
  connect(tables_.get(), &TablesPanel::EventCellChosen, this, &CHalvernDlg::OnGridClick);
  connect(tables_.get(), &TablesPanel::FuelRowClicked, this, &CHalvernDlg::OnFuelGridClick);
  connect(&mapChart_->Views(), &RunViewPresenter::SampleChosen, this, &CHalvernDlg::OnMapSampleClicked);
  connect(commands_.get(), &CommandsPanel::RunRequested, this, &CHalvernDlg::OnPlay);
  // The report form shows the period's dates as soon as they change.
  for (const bool end : {false, true}) {
    QDateEdit& picker = end ? recordings_->EndPicker() : recordings_->StartPicker();
    connect(&picker, &QDateEdit::dateChanged, tables_.get(), [this, end](const QDate& d) {
      tables_->SetFormDate(end, d);
      update();
    });
  }
  connect(about_, &QPushButton::clicked, this, &CHalvernDlg::OnAbout);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &CHalvernDlg::OnAbout);
  // The tab pictures are not widgets: the keyboard reaches the tabs this way.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
  connect(next, &QShortcut::activated, this,
          [this] { ShowReportTab((std::max(session_.currentTab, -1) + 1) % kReportTabCount, session_.currentTab); });
  connect(previous, &QShortcut::activated, this, [this] {
    ShowReportTab((session_.currentTab + kReportTabCount - 1) % kReportTabCount, session_.currentTab);
  });
}

// Tab follows the work: recordings, vehicle, dates, Play, the table, then the
// commands and the window's own buttons.
void CHalvernDlg::SetTabOrder() {
  std::vector<QWidget*> order = recordings_->TabOrder();
  for (const auto& panel : {tables_->TabOrder(), commands_->TabOrder()})
    order.insert(order.end(), panel.begin(), panel.end());
  order.push_back(&Button(BTN_Minimize));
  order.push_back(&Button(BTN_Close));
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void CHalvernDlg::TellMissingPictures() {
  if (!shapeProblem_.isEmpty()) {
    services_->ShowMessage(shapeProblem_, MessageIcon::Error);
    return;
  }
  QStringList& missing = context_.missingPictures;
  if (missing.isEmpty()) return;
  missing.removeDuplicates();
  services_->ShowMessage(context_.Message(MSG_SkinPicturesMissing, {missing.join(QStringLiteral(", "))}),
                         MessageIcon::Warning);
}

// ---------------------------------------------------------------- the window's commands

void CHalvernDlg::OnAbout() {
  const QString page = QDir::toNativeSeparators(TitlePage().toLocalFile());
  services_->ShowMessage(
      context_.Message(MSG_AboutText, {context_.Text(TXT_ProgramTitle), QStringLiteral(QUORVAN_VERSION),
                                       page.isEmpty() ? TitlePage().toString() : page}),
      MessageIcon::Information);
}

// The title link's address: a web address as it is, else a page shipped
// with the program, found from the base folder as the map page is (for the
// user's own settings, in the installed data).
QUrl CHalvernDlg::TitlePage() const {
  const QUrl url(titleUrl_);
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) return url;
  QString page = baseDir_ + titleUrl_;
  const std::string installed = quorvan::InstalledDataDir();
  if (!QFileInfo(page).isFile() && !installed.empty()) page = QString::fromStdString(installed) + titleUrl_;
  return QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
}

void CHalvernDlg::OnMinimize() { showMinimized(); }

// Does nothing during a run or while a form value is refused, so the window stays open with the
// field to correct. done() emits finished, which Run has tied to the end of the event loop.
void CHalvernDlg::OnClose() {
  if (runHost_->IsRunning() || !UpdateData(true)) return;
  done(QDialog::Accepted);
}

void CHalvernDlg::SaveLastRunKeys() {
  if (session_.config.FilePath().empty()) return;
  StoreLastRunKeys(session_.config, session_.reportCounter,
                   tables_->FormEdit(report_form::Company).text().toStdString(),
                   tables_->FormEdit(report_form::Branch).text().toStdString());
  quorvan::StoreLastSelection(session_.config, recordings_->LastSelection());
}

// ---------------------------------------------------------------- tabs and controls

bool CHalvernDlg::UpdateData(bool saveAndValidate) {
  recordings_->Exchange(saveAndValidate);
  return tables_->ExchangeForm(saveAndValidate);
}

void CHalvernDlg::ShowReportTab(int tab, int previousTab) {
  // A value of the report form that was refused keeps the form in view.
  if (!UpdateData(true) && session_.currentTab == TAB_SPEED) return;
  if (!TabsShowTables() || tab < 0 || tab >= kReportTabCount || runHost_->IsRunning()) return;
  tables_->FitWidths();
  quorvan::ShowReportTab(session_, tab);
  tables_->ShowRules();
  Q_UNUSED(previousTab);
  ShowTabControls(tab);
  UpdateCommandStates();
  update();
}

// The tabs show the tables of the run shown (or the empty ones of a run that
// found nothing): never tables a cancelled run left to be built here.
bool CHalvernDlg::TabsShowTables() const {
  const RunViewPresenter& views = mapChart_->Views();
  return session_.dataLoaded && (views.ShowsRun() || views.State() == RunViewPresenter::Showing::NoData ||
                                 (views.State() == RunViewPresenter::Showing::Running && session_.currentTab >= 0));
}

void CHalvernDlg::ShowTabControls(int tab) {
  tables_->ShowTable(tab);
  if (tab == TAB_SPEED) {
    tables_->ProposeReportNumber();
    UpdateData(false);
  }
  tables_->ShowForm(tab);
  mapChart_->Show(tab);
  commands_->Show(tab);
}

void CHalvernDlg::UpdateCommandStates() {
  commands_->UpdateStates();
  recordings_->UpdatePlayState();
}

void CHalvernDlg::OnGridClick(int tab, int row, int column) {
  mapChart_->ChartDriveOfRow(tables_->SampleOfRow(tab, row));
  if (column != TablesPanel::PlaceColumn(tab) || runHost_->IsRunning()) return;
  const int sample = tables_->SampleOfRow(tab, row);
  if (sample >= 0) mapChart_->ShowPosition(sample);
}

void CHalvernDlg::OnMapSampleClicked(int sample) {
  if (runHost_->IsRunning() || sample < 0 || sample >= session_.track.GetSize()) return;
  mapChart_->ChartDriveOf(sample);
  tables_->SelectRowOfSample(session_.currentTab, sample);
}

// ---------------------------------------------------------------- the runs

void CHalvernDlg::OnPlay() {
  recordings_->SetPickerTimes(0, 0, 23, 59);
  if (runHost_->IsRunning() || !recordings_->TakeRecordings()) return;
  RunAnalysis({.tab = TAB_DRIVE, .reload = true, .clearMarks = false, .lookupAddresses = true});
}

bool CHalvernDlg::RunAnalysis(const RunArguments& args) {
  if (runHost_->IsRunning()) return false;
  UpdateData(true);
  tables_->FitWidths();
  // The worker builds its own track and tables: the views keep showing the
  // session's until the run is finished.
  const bool started = HostRun(
      [this, &args] {
        job_ = quorvan::AnalysisJob::Start(session_, args, parser_, runHost_->Observer());
        return job_ != nullptr;
      },
      [this, args] {
        FinishHostedRun(args, [this] {
          const std::unique_ptr<quorvan::AnalysisJob> job = std::move(job_);
          return job->Finish();
        });
      });
  UpdateData(false);
  update();
  return started;
}

bool CHalvernDlg::HostRun(const std::function<bool()>& start, std::function<void()> finish) {
  if (!runHost_->Begin(start, [finish = std::move(finish)](bool) { finish(); })) return false;
  mapChart_->Views().RunStarted();  // the views say a run goes on until it is committed
  update();
  return true;
}

void CHalvernDlg::FinishHostedRun(const RunArguments& args, const std::function<RunOutcome()>& finishJob) {
  const int previous = session_.currentTab;
  // Finish replaces the tables, then may show messages: the views let go of
  // the tables until they can show the new ones whole.
  tables_->Attach(false);
  const RunOutcome outcome = finishJob();
  tables_->Attach(true);
  UpdateData(false);  // the run may have given the car its "0000"
  mapChart_->Views().RunEnded(outcome);
  if (outcome == RunOutcome::Done) {
    ShowReportTab(args.tab, previous);
  } else if (outcome == RunOutcome::Cancelled) {
    // Nothing of a cancelled run is shown: no table, and the views say why.
    session_.currentTab = -1;
    ShowTabControls(-1);
  }
  UpdateCommandStates();
  update();
  emit RunEnded(outcome);
}

// A click on the fuel table's last row adds a fill-up, for the car in the field.
void CHalvernDlg::OnFuelGridClick(int row) {
  if (session_.currentTab != TAB_FUEL || runHost_->IsRunning()) return;
  UpdateData(true);
  ReportGrid& grid = session_.reports.grids[TAB_FUEL];
  if (AddFuelRecord(grid, row, session_.carInfo, session_.oilInfos, session_.style, &session_.ecoStart) < 0) return;
  tables_->Grid(TAB_FUEL).Reload();
}

void CHalvernDlg::OnSaveOil() {
  if (session_.currentTab != TAB_FUEL || runHost_->IsRunning()) return;
  tables_->Grid(TAB_FUEL).CommitEdit();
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
  mapChart_->Views().RunEnded(outcome);
  UpdateCommandStates();
  update();
  emit RunEnded(outcome);
}

void CHalvernDlg::OnReportExcel() {
  if (session_.currentTab != TAB_SPEED || runHost_->IsRunning()) return;
  if (!UpdateData(true) || quorvan::CheckSpreadsheetReport(session_, tables_->Form())) return;  // each told
  const QString name = QString::fromStdString(tables_->Form().reportNumber) + QStringLiteral(".xlsm");
  const QString& folder = context_.reportFolder;
  const QString target = services_->SaveFileName(context_.Text(TXT_FileOpenXlsm),
                                                 folder.isEmpty() ? name : folder + '/' + name, QStringLiteral("xlsm"));
  if (target.isEmpty()) return;
  tables_->FitWidths();
  HostRun(
      [this, &target] {
        reportJob_ = quorvan::SpreadsheetReportJob::Start(session_, tables_->Form(), target.toStdString(), parser_,
                                                          runHost_->Observer());
        return reportJob_ != nullptr;
      },
      [this] { FinishReport(); });
}

void CHalvernDlg::FinishReport() {
  const std::unique_ptr<quorvan::SpreadsheetReportJob> job = std::move(reportJob_);
  tables_->Attach(false);  // the run replaces the tables, then messages may let the window paint
  const SpreadsheetReportResult result = job->Finish([this](const std::string& path) {
    const QString file = QString::fromStdString(path);
    // Without a spreadsheet program the report is still written: say where.
    if (!services_->OpenUrl(QUrl::fromLocalFile(file)))
      services_->ShowMessage(context_.Message(MSG_ReportNotOpened, {file}), MessageIcon::Information);
  });
  tables_->Attach(true);
  mapChart_->Views().RunEnded(job->AnalysisOutcome());
  if (result == SpreadsheetReportResult::Written) tables_->ReportWritten();
  UpdateData(false);
  ShowTabControls(TAB_SPEED);
  UpdateCommandStates();
  update();
  emit ReportEnded(result == SpreadsheetReportResult::Written);
}

// ---------------------------------------------------------------- painting

void CHalvernDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background_.pixmap.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  DrawPicture(painter, background_);
  recordings_->Paint(painter);
  painter.setPen(QColor(0x1F, 0x29, 0x33));
  painter.setFont(fontC_);
  painter.drawText(titleRect_, kLineFlags, context_.Text(TXT_ProgramTitle));
  tables_->Paint(painter, mapChart_->Views().Note());
}

// ---------------------------------------------------------------- mouse and keys

void CHalvernDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (titleLink_.contains(at)) {
    services_->OpenUrl(TitlePage());
    return;
  }
  if (const int tab = tables_->TabAt(at); tab >= 0) {
    // A click on the tab shown, or before anything was loaded, does nothing.
    if (tab != session_.currentTab) ShowReportTab(tab, session_.currentTab);
    return;
  }
  drag_.Press(*this, *event);
}

// The tabs are painted, not widgets: the window tells what each one shows.
bool CHalvernDlg::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QDialog::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int tab = tables_->TabAt(help->pos());
  QString tip = tab < 0 ? QString() : QString::fromStdString(session_.skin.GetTip(IMG_DriveS_Main + tab));
  // A tab that cannot be shown yet says why.
  if (tab >= 0 && !TabsShowTables())
    tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + context_.Message(MSG_NeedsRun);
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), PlainTip(tip), this, tables_->TabRect(tab));
  return true;
}

void CHalvernDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  setCursor(titleLink_.contains(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  drag_.Move(*this, *event);
}

void CHalvernDlg::mouseReleaseEvent(QMouseEvent* event) {
  drag_.Release();
  QDialog::mouseReleaseEvent(event);
}

void CHalvernDlg::keyPressEvent(QKeyEvent* event) {
  // Enter in the fields of the selection runs the analysis, as a form's
  // default button would; it never closes the window.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && recordings_->HoldsFocus(focusWidget()) && Button(BTN_Play).isEnabled()) {
    event->accept();
    OnPlay();
    return;
  }
  if (!KeepOpenOnDialogKeys(*event)) QDialog::keyPressEvent(event);
}

void CHalvernDlg::changeEvent(QEvent* event) {
  // An empty shape_ is left alone, so the mask ShapeWindow put outside the window stays in force.
  QDialog::changeEvent(event);
  // The shape is kept through minimising and restoring.
  if (event->type() == QEvent::WindowStateChange && !isMinimized() && !shape_.isEmpty()) setMask(shape_);
}

// Ignored during a run, so the window outlives the job's work. Otherwise QDialog calls reject(),
// which leads to OnClose, and a refused form value can still keep the window open.
void CHalvernDlg::closeEvent(QCloseEvent* event) {
  if (runHost_->IsRunning()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// The window manager's close goes the way of the Close button.
void CHalvernDlg::reject() { OnClose(); }

}  // namespace quorvan
