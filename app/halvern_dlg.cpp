#include "app/halvern_dlg.h"

#include <QCalendarWidget>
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
#include <QWindow>

#include <climits>
#include <tuple>

#include "acquisition/log_parser.h"
#include "analysis/report_frame.h"
#include "app/archive_source.h"
#include "app/card_import.h"
#include "app/event_video.h"
#include "app/video_player.h"
#include "base/local_time.h"
#include "config/last_selection.h"
#include "session/spreadsheet_command.h"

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

constexpr int kRuleKeys[kReportTabCount][2] = {
    {TXT_RuleDrive1, TXT_RuleDrive2}, {TXT_RulePark1, TXT_RulePark2},           {TXT_RuleAcc1, TXT_RuleAcc2},
    {TXT_RuleBrake1, TXT_RuleBrake2}, {TXT_RuleOverSpeed1, TXT_RuleOverSpeed2}, {TXT_RuleOil1, TXT_RuleOil2},
    {TXT_RuleSpeed1, TXT_RuleSpeed2}, {TXT_RuleSummary1, TXT_RuleSummary2}};

int GridRectKey(int tab) {
  return tab <= TAB_OVERSPEED ? TXT_GridList : tab == TAB_FUEL ? TXT_GridListOil : TXT_GridListEco;
}

// The column of a grid that holds the place of its rows.
int PlaceColumn(int tab) { return tab == TAB_PARK ? 3 : 2; }

// A picked date as the tables write dates.
QString DateText(const QDate& date, const DateTimeStyle& style) {
  return QString::fromStdString(::DateTextOf(GridDateTime{date.year(), date.month(), date.day(), 0, 0, 0}, style));
}

constexpr int kLineFlags = Qt::AlignVCenter | Qt::TextSingleLine;

}  // namespace

CHalvernDlg::CHalvernDlg(const QString& baseDir, const DesktopEnvironment& environment, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      ownServices_(environment.services ? nullptr : std::make_unique<QtWindowServices>(this)),
      ownNetwork_(environment.network ? nullptr : std::make_unique<SystemNetworkState>()),
      services_(environment.services ? environment.services : ownServices_.get()),
      network_(environment.network ? environment.network : ownNetwork_.get()),
      notifier_(*services_),
      cardRoots_(environment.cardRoots) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  session_.showsRuns = true;  // every run builds its tables and its view on its worker
  mapProfile_ = CreateMapProfile(nullptr, environment.mapCacheFolder);
  runHost_ = new RunHost(this, &session_.skin);
  Initialise(baseDir);
}

CHalvernDlg::~CHalvernDlg() {
  cardImport_.reset();  // an import still going is cancelled and waited for
  job_.reset();         // and a run
  reportJob_.reset();
  saveJob_.reset();
  SaveLastRunKeys();
  // The child widgets outlive the members (they go with the dialog base): the
  // views must not be left reading the session's tables.
  AttachGrids(false);
  // The page goes before its profile.
  delete map_;
  map_ = nullptr;
  delete mapProfile_;
}

// ---------------------------------------------------------------- start-up

void CHalvernDlg::Initialise(const QString& baseDir) {
  OpenSessionSettings(session_, baseDir.toStdString(), notifier_, cardRoots_);
  // Qt's buttons and dialogs speak the skin's language from here on.
  qtLanguage_.Use(session_.skin.Language());
  baseDir_ = baseDir;
  mapPagePath_ = baseDir + QString::fromStdString(session_.config.GetValue(CFG_HtmlPath));
  ShapeWindow();
  LoadPictures();

  for (const ButtonSkin& b : kButtonSkins) buttons_[b.id] = new CImgButton(this);
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    grids_[tab] = new ReportGridView(this);
    grids_[tab]->hide();
  }
  map_ = new CMapComponent(mapProfile_, *services_, this);
  fileEdit_ = new QLineEdit(this);
  fileEdit_->setReadOnly(true);
  pickedNote_ = new QLabel(this);
  about_ = new QPushButton(this);
  about_->setFlat(true);
  about_->setCursor(Qt::PointingHandCursor);
  about_->setStyleSheet(
      QStringLiteral("QPushButton { color: #1d5fd1; border: none; padding: 0 4px; }"
                     "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"));
  carEdit_ = new QLineEdit(this);
  startPicker_ = new QDateEdit(this);
  endPicker_ = new QDateEdit(this);
  for (QLineEdit*& edit : formEdits_) edit = new QLineEdit(this);

  SetUpButtons();
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    const QRect r = TextRect(GridRectKey(tab));
    grids_[tab]->setGeometry(r);
    grids_[tab]->SetGrid(&session_.reports.grids[tab]);
  }
  chart_ = new SpeedChart(this);
  chart_->SetTexts(SpeedChartTextsOf(session_.skin));
  chart_->setAccessibleName(QString::fromStdString(session_.skin.GetMessage(MSG_ChartName)));
  chart_->hide();
  PlaceChart();
  views_ = new RunViewPresenter(session_, map_->Route(), *chart_, this);
  connect(views_, &RunViewPresenter::SampleChosen, this, &CHalvernDlg::OnMapSampleClicked);
  map_->Route().SetTileNote(QString::fromStdString(session_.skin.GetMessage(MSG_MapTilesNeedConnection)));
  const QRect mapRect = TextRect(TXT_GoogleMap);
  map_->PlaceMap(mapRect.x(), mapRect.y(), mapRect.width(), mapRect.height());
  if (network_->IsOnline()) {
    map_->ShowMap(true);
  } else {
    map_->ShowMap(false);
    services_->ShowMessage(SkinText(TXT_InternetError), MessageIcon::None);
  }
  connect(&mapTimer_, &QTimer::timeout, this, &CHalvernDlg::OnMapTimer);
  mapTimer_.start(kMapTimerPeriod);
  CreateFonts();
  PlaceControls();
  std::string maskError;
  if (const auto mask = LogMaskFromEnvironment(&maskError))
    parser_ = CMP4TextParser(*mask);
  else
    services_->ShowMessage(Message(MSG_LogMaskDefault, {QString::fromStdString(maskError)}), MessageIcon::Error);

  const QDateTime now = QDateTime::currentDateTime();
  startPicker_->setDate(now.date());
  endPicker_->setDate(now.date());
  SetPickerTimes(0, 0, 23, 59);
  startDateText_ = endDateText_ = DateText(now.date(), session_.style);

  for (int tab = 0; tab < kReportTabCount; ++tab) {
    ruleRects_[tab][0] = TextRect(kRuleKeys[tab][0]);
    ruleRects_[tab][1] = TextRect(kRuleKeys[tab][1]);
  }
  titleUrl_ = SkinText(TXT_TITLEURL);
  titleLink_ = TextRect(TXT_TITLEURL);
  titleRect_ = TextRect(TXT_ProgramTitle);
  setWindowTitle(SkinText(TXT_ProgramTitle));

  OpenSessionStores(session_, notifier_);
  form_ = InitialReportForm(session_);  // company and branch from Config.ini, a whole day
  formTexts_ = report_form::TextsOf(form_);
  RestoreLastSelection();
  UpdateData(false);
  TellMissingPictures();
  ConnectCommands();
  ConnectTableCommands();
  player_ = std::make_unique<VideoPlayer>(session_.config, session_.skin, *services_, this);
  cardImport_ = std::make_unique<CardImport>(*this, cardRoots_);
  archiveSource_ = new ArchiveSource(*this, *cardImport_);
  // The archive stands for the logs picked: Run can act then, and the note
  // about the logs picked no longer holds.
  connect(&archiveSource_->Button(), &QToolButton::toggled, this, [this](bool active) {
    if (active) pickedNote_->hide();
    UpdateCommandStates();
  });
  eventVideo_ = new EventVideo(*this, *player_);
  SetTabOrder();
  UpdateCommandStates();
  // The work starts with picking logs.
  buttons_[BTN_Browse]->setFocus();
}

// The folder, period and vehicle of the last session.
void CHalvernDlg::RestoreLastSelection() {
  const quorvan::LastSelection last = quorvan::ReadLastSelection(session_.config);
  lastFolder_ = QString::fromStdString(last.folder);
  if (!lastFolder_.isEmpty()) fileEdit_->setPlaceholderText(lastFolder_);
  const QDate from = QDate::fromString(QString::fromStdString(last.from), Qt::ISODate);
  const QDate to = QDate::fromString(QString::fromStdString(last.to), Qt::ISODate);
  if (from.isValid() && to.isValid()) {
    startPicker_->setDate(from);
    endPicker_->setDate(to);
  }
  if (!last.vehicle.empty()) session_.carInfo = last.vehicle;
}

// Shape and place from BG_Main; without it nothing of the window can show.
void CHalvernDlg::ShapeWindow() {
  const SkinEntry entry = session_.skin.GetEntry(SKIN_IMAGE, IMG_BG_Main);
  const QString path = QString::fromStdString(session_.skin.GetImagePath(IMG_BG_Main));
  const SkinBitmap bitmap = entry.text.empty() ? SkinBitmap{} : LoadSkinBitmap(path);
  if (bitmap.IsNull() || entry.width <= 0 || entry.height <= 0) {
    const QString skinFile = QString::fromStdString(session_.skin.SkinFile());
    shapeProblem_ = !QFileInfo(skinFile).isFile() ? Message(MSG_SkinFileMissing, {skinFile})
                    : entry.text.empty()          ? Message(MSG_SkinNoBackground, {skinFile})
                                                  : Message(MSG_SkinBackgroundUnreadable, {path});
    resize(0, 0);
    shape_ = QRegion();
    setMask(QRegion(-1, -1, 1, 1));
    return;
  }
  shape_ = RegionFromBitmap(bitmap.rows, kShapeColour) & QRegion(0, 0, entry.width, entry.height);
  background_.pixmap = PixmapWithoutKey(bitmap.image, kPictureColour);
  background_.rect = QRect(0, 0, entry.width, entry.height);
  setFixedSize(entry.width, entry.height);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(entry.width / 2, entry.height / 2));
  setMask(shape_.isEmpty() ? QRegion(-1, -1, 1, 1) : shape_);
}

PlacedPicture CHalvernDlg::LoadPicture(int imageKey) {
  const SkinEntry entry = session_.skin.GetEntry(SKIN_IMAGE, imageKey);
  PlacedPicture picture;
  picture.rect = QRect(entry.x, entry.y, std::max(0, entry.width), std::max(0, entry.height));
  const SkinBitmap bitmap = LoadSkinBitmap(QString::fromStdString(session_.skin.GetImagePath(imageKey)));
  if (bitmap.IsNull()) {
    missingPictures_ << QString::fromUtf8(SkinImageKeyName(imageKey));
    return picture;
  }
  picture.pixmap = PixmapWithoutKey(bitmap.image, kPictureColour);
  return picture;
}

void CHalvernDlg::LoadPictures() {
  if (!shapeProblem_.isEmpty()) return;  // nothing shows; the one message says why
  fileBackground_ = LoadPicture(IMG_SelDrvRecFileBG_Main);
  timeBackground_ = LoadPicture(IMG_SelDrvRecTimeBG_Main);
  eco_ = LoadPicture(IMG_Eco_Main);
  ecoStart_ = LoadPicture(IMG_Eco_Start);
  dot1_ = LoadPicture(IMG_Dot1_Main);
  dotEco2_ = LoadPicture(IMG_DotEco2_Main);
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    tabNormal_[tab] = LoadPicture(IMG_DriveS_Main + tab);
    tabSelected_[tab] = LoadPicture(IMG_DriveL_Main + tab);
  }
}

void CHalvernDlg::SetUpButtons() {
  for (const ButtonSkin& b : kButtonSkins) {
    CImgButton& button = *buttons_[b.id];
    if (!button.SetSkin(session_.skin, b.imageKey, kShapeColour, 3, true) && shapeProblem_.isEmpty())
      missingPictures_ << QString::fromUtf8(SkinImageKeyName(b.imageKey));
    button.SetCommandText(session_.skin, b.imageKey);
  }
  buttons_[BTN_SaveOil]->hide();
}

void CHalvernDlg::CreateFonts() {
  fontA_ = ConfiguredFont(session_.config, CFG_MainFontSize);
  fontB_ = fontA_;
  fontC_ = fontA_;
  fontC_.setPixelSize(14);
  fontC_.setWeight(QFont::Bold);
  setFont(fontA_);
}

void CHalvernDlg::PlaceControls() {
  fileEdit_->setGeometry(TextRect(TXT_SelDrvFileEdit));
  fileEdit_->setFont(fontA_);
  // Under Browse: how many of the logs picked are analysed, when not all are.
  const QRect browse = buttons_[BTN_Browse]->geometry();
  pickedNote_->setGeometry(browse.left(), browse.bottom() + 3, browse.width(), fontMetrics().height() + 4);
  pickedNote_->setFont(fontA_);
  pickedNote_->setTextFormat(Qt::PlainText);
  pickedNote_->setStyleSheet(QStringLiteral("color: #9a3412;"));
  pickedNote_->hide();
  // About, left of the window's own buttons in the title bar.
  const QRect minimize = buttons_[BTN_Minimize]->geometry();
  about_->setText(Message(MSG_About));
  about_->setFont(fontA_);
  about_->adjustSize();
  about_->setGeometry(minimize.left() - about_->width() - 12, minimize.top(), about_->width(), minimize.height());
  carEdit_->setGeometry(TextRect(TXT_CarInfoEdit));
  carEdit_->setFont(fontA_);
  const int limit = LeadingInteger(session_.skin.GetText(TXT_CarInfoEditMaxLength));
  if (limit > 0) carEdit_->setMaxLength(limit);
  for (QDateEdit* picker : {startPicker_, endPicker_}) {
    // Their calendars name the months and weekdays in the skin's language
    // and start the week as it does (the calendar would take the day from
    // the program's default locale); the dates themselves show in a fixed form.
    picker->setLocale(qtLanguage_.Locale());
    picker->setFont(fontA_);
    picker->setCalendarPopup(true);
    picker->calendarWidget()->setFirstDayOfWeek(qtLanguage_.Locale().firstDayOfWeek());
    picker->setDisplayFormat(PickerDateFormat(session_.style));
  }
  startPicker_->setGeometry(TextRect(TXT_SelDrvTimeStart));
  endPicker_->setGeometry(TextRect(TXT_SelDrvTimeEnd));
  NameField(*fileEdit_, session_.skin, TXT_SelDrvFileEdit, Message(MSG_FieldRecordings));
  NameField(*carEdit_, session_.skin, TXT_CarInfoEdit, Message(MSG_FieldVehicle));
  NameField(*startPicker_, session_.skin, TXT_SelDrvTimeStart, Message(MSG_FieldPeriodFrom));
  NameField(*endPicker_, session_.skin, TXT_SelDrvTimeEnd, Message(MSG_FieldPeriodTo));
  for (int f = 0; f < report_form::kFieldCount; ++f) {
    formEdits_[f]->setGeometry(TextRect(report_form::SkinKeyOf(f)));
    NameField(*formEdits_[f], session_.skin, report_form::SkinKeyOf(f), FormFieldName(f));
    formEdits_[f]->setFont(fontA_);
    formEdits_[f]->hide();
  }
  formEdits_[report_form::ReportNumber]->setMaxLength(12);
  buttons_[BTN_ReportExcel]->hide();
  for (ReportGridView* grid : grids_) grid->setFont(fontA_);
}

void CHalvernDlg::ConnectCommands() {
  connect(buttons_[BTN_Close], &QAbstractButton::clicked, this, &CHalvernDlg::OnClose);
  connect(buttons_[BTN_Minimize], &QAbstractButton::clicked, this, &CHalvernDlg::OnMinimize);
  connect(buttons_[BTN_Browse], &QAbstractButton::clicked, this, &CHalvernDlg::OnBrowse);
  connect(buttons_[BTN_Play], &QAbstractButton::clicked, this, &CHalvernDlg::OnPlay);
  for (int tab = 0; tab <= TAB_OVERSPEED; ++tab)
    connect(grids_[tab], &ReportGridView::CellClicked, this,
            [this, tab](int row, int column) { OnGridClick(tab, row, column); });
  connect(grids_[TAB_FUEL], &ReportGridView::TopRowChanged, this, &CHalvernDlg::OnFuelGridScrolled);
  // The report form shows the period's dates as soon as they change.
  connect(startPicker_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    startDateText_ = DateText(d, session_.style);
    update();
  });
  connect(endPicker_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    endDateText_ = DateText(d, session_.style);
    update();
  });
  for (int tab = 0; tab <= TAB_OVERSPEED; ++tab)
    connect(grids_[tab], &ReportGridView::RowChosenByKey, this,
            [this, tab](int row) { OnGridClick(tab, row, PlaceColumn(tab)); });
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
  QWidget* order[] = {buttons_[BTN_Browse], &archiveSource_->Button(), fileEdit_, carEdit_, startPicker_,
                      endPicker_,           buttons_[BTN_Play]};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  QWidget* last = buttons_[BTN_Play];
  for (ReportGridView* grid : grids_) {
    setTabOrder(last, grid);
    last = grid;
  }
  for (QLineEdit* edit : FormReadingOrder()) {
    setTabOrder(last, edit);
    last = edit;
  }
  for (QWidget* w : {static_cast<QWidget*>(buttons_[BTN_ReportExcel]), static_cast<QWidget*>(buttons_[BTN_SaveOil]),
                     static_cast<QWidget*>(buttons_[BTN_Print]), static_cast<QWidget*>(buttons_[BTN_TextExport]),
                     static_cast<QWidget*>(&eventVideo_->Button()), static_cast<QWidget*>(buttons_[BTN_Setup]),
                     static_cast<QWidget*>(buttons_[BTN_Player]), static_cast<QWidget*>(buttons_[BTN_Minimize]),
                     static_cast<QWidget*>(buttons_[BTN_Close])}) {
    setTabOrder(last, w);
    last = w;
  }
}

// The form is read column by column, each from the top, a row from the left:
// Tab goes through its fields the way the eye does, wherever the skin puts them.
std::vector<QLineEdit*> CHalvernDlg::FormReadingOrder() const {
  std::vector<QLineEdit*> order(formEdits_.begin(), formEdits_.end());
  int left = INT_MAX, right = INT_MIN;
  for (const QLineEdit* edit : order) {
    left = std::min(left, edit->geometry().left());
    right = std::max(right, edit->geometry().right());
  }
  const int middle = left + (right - left) / 2;
  auto place = [middle](const QLineEdit* edit) {
    const QRect r = edit->geometry();
    return std::tuple(r.left() > middle, r.top(), r.left());
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const QLineEdit* a, const QLineEdit* b) { return place(a) < place(b); });
  return order;
}

void CHalvernDlg::TellMissingPictures() {
  if (!shapeProblem_.isEmpty()) {
    services_->ShowMessage(shapeProblem_, MessageIcon::Error);
    return;
  }
  if (missingPictures_.isEmpty()) return;
  missingPictures_.removeDuplicates();
  services_->ShowMessage(Message(MSG_SkinPicturesMissing, {missingPictures_.join(QStringLiteral(", "))}),
                         MessageIcon::Warning);
}

// ---------------------------------------------------------------- helpers

QString CHalvernDlg::SkinText(int key) const { return ::SkinText(session_.skin, key); }
QString CHalvernDlg::Message(int key, const QStringList& values) const {
  return SkinMessage(session_.skin, key, values);
}
QRect CHalvernDlg::TextRect(int key) const { return SkinRectOf(session_.skin, SKIN_TEXT, key); }
QRect CHalvernDlg::ImageRect(int key) const { return SkinRectOf(session_.skin, SKIN_IMAGE, key); }

// The plate number is entered in three fields: each says which part it is.
QString CHalvernDlg::FormFieldName(int field) const {
  const QString label = Message(report_form::LabelKeyOf(field));
  constexpr int kParts = report_form::CarNumber3 - report_form::CarNumber1 + 1;
  if (field < report_form::CarNumber1 || field > report_form::CarNumber3) return label;
  return Message(MSG_FieldPart, {label, QString::number(field - report_form::CarNumber1 + 1), QString::number(kParts)});
}

QString CHalvernDlg::CaptionLine(int tab, int line, bool onPaper) const {
  if (tab < 0 || tab >= kReportTabCount) return {};
  const RuleCaption& captions = session_.ruleCaptions[static_cast<size_t>(tab)];
  return QString::fromStdString(line == 1 ? captions.dates : onPaper ? captions.PrintedRule() : captions.rule);
}

int64_t CHalvernDlg::PickerTime(bool end) const {
  const QDate d = end ? endPicker_->date() : startPicker_->date();
  const QTime t = end ? endTime_ : startTime_;
  return LocalTimeFromFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void CHalvernDlg::SetPickerTimes(int startHour, int startMinute, int endHour, int endMinute) {
  startTime_ = QTime(std::clamp(startHour, 0, 23), std::clamp(startMinute, 0, 59), 0);
  endTime_ = QTime(std::clamp(endHour, 0, 23), std::clamp(endMinute, 0, 59), 59);
}

bool CHalvernDlg::UpdateData(bool saveAndValidate) {
  if (!saveAndValidate) {
    carEdit_->setText(QString::fromStdString(session_.carInfo));
    for (int f = 0; f < report_form::kFieldCount; ++f)
      formEdits_[static_cast<size_t>(f)]->setText(QString::fromStdString(formTexts_[static_cast<size_t>(f)]));
    return true;
  }
  session_.carInfo = carEdit_->text().toStdString();
  session_.rangeStart = PickerTime(false);
  session_.rangeEnd = PickerTime(true);
  return ReadReportForm();
}

// The form's fields into its values. A refused value is told, its field
// takes the focus, and the exchange does not complete.
bool CHalvernDlg::ReadReportForm() {
  for (int f = 0; f < report_form::kFieldCount; ++f)
    formTexts_[static_cast<size_t>(f)] = formEdits_[static_cast<size_t>(f)]->text().toStdString();
  const std::optional<report_form::Refusal> refusal = report_form::ReadTexts(formTexts_, form_, session_.skin);
  if (!refusal) return true;
  services_->ShowMessage(QString::fromStdString(refusal->message), MessageIcon::Warning);
  QLineEdit* field = formEdits_[static_cast<size_t>(refusal->field)];
  if (field->isVisible()) {
    field->setFocus();
    field->selectAll();
  }
  return false;
}

void CHalvernDlg::SaveLastRunKeys() {
  if (session_.config.FilePath().empty()) return;
  StoreLastRunKeys(session_.config, session_.reportCounter, formEdits_[report_form::Company]->text().toStdString(),
                   formEdits_[report_form::Branch]->text().toStdString());
  quorvan::StoreLastSelection(
      session_.config,
      {lastFolder_.toStdString(), startPicker_->date().toString(Qt::ISODate).toStdString(),
       endPicker_->date().toString(Qt::ISODate).toStdString(), carEdit_->text().trimmed().toStdString()});
}

// ---------------------------------------------------------------- tabs

void CHalvernDlg::FitGridWidths() {
  for (int tab = 0; tab < kReportTabCount; ++tab) session_.gridWidths[tab] = grids_[tab]->FitWidth();
}

void CHalvernDlg::ShowReportTab(int tab, int previousTab) {
  // A value of the report form that was refused keeps the form in view.
  if (!UpdateData(true) && session_.currentTab == TAB_SPEED) return;
  if (!TabsShowTables() || tab < 0 || tab >= kReportTabCount || runHost_->IsRunning()) return;
  FitGridWidths();
  ::ShowReportTab(session_, tab);
  ruleArea_ = true;
  Q_UNUSED(previousTab);
  ShowTabControls(tab);
  UpdateCommandStates();
  update();
}

// The tabs show the tables of the run shown (or the empty ones of a run that
// found nothing): never tables a cancelled run left to be built here.
bool CHalvernDlg::TabsShowTables() const {
  return session_.dataLoaded && (views_->ShowsRun() || views_->State() == RunViewPresenter::Showing::NoData ||
                                 (views_->State() == RunViewPresenter::Showing::Running && session_.currentTab >= 0));
}

void CHalvernDlg::ShowTabControls(int tab) {
  for (int t = 0; t < kReportTabCount; ++t) {
    if (t == TAB_SPEED) continue;  // the speed table feeds the workbook only
    if (t == tab) grids_[t]->Refresh();
    grids_[t]->setVisible(t == tab);
  }
  buttons_[BTN_SaveOil]->setVisible(tab == TAB_FUEL);
  map_->ShowMap(tab <= TAB_OVERSPEED);
  chart_->setVisible(tab >= 0 && tab <= TAB_OVERSPEED);
  if (tab == TAB_SPEED) {
    formTexts_[report_form::ReportNumber] = NextReportNumber(session_.reportCounter);
    UpdateData(false);
  }
  for (QLineEdit* edit : formEdits_) edit->setVisible(tab == TAB_SPEED);
  buttons_[BTN_ReportExcel]->setVisible(tab == TAB_SPEED);
  if (tab == TAB_FUEL) ecoStartShown_ = session_.ecoStart;
  eventVideo_->ShowForTab(tab);
}

void CHalvernDlg::OnFuelGridScrolled(int topRow) {
  if (runHost_->IsRunning()) return;
  session_.ecoStart = topRow == 1;
  ecoStartShown_ = session_.ecoStart;
  repaint(ecoStart_.rect);
}

// ---------------------------------------------------------------- map

void CHalvernDlg::OnMapTimer() {
  if (mapPageLoaded_ || !network_->IsOnline()) return;
  map_->Navigate(mapPagePath_);
  mapPageLoaded_ = true;
  mapTimer_.stop();
}

void CHalvernDlg::OnGridClick(int tab, int row, int column) {
  ChartRowDrive(tab, row);
  if (tab < 0 || tab > TAB_OVERSPEED || row < 0 || column != PlaceColumn(tab) || runHost_->IsRunning()) return;
  const ReportGrid& grid = session_.reports.grids[tab];
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return;
  const int index = grid.GetItemData(row, column);
  if (index < 0 || index >= session_.track.GetSize()) return;
  const CGps& sample = session_.track[index];
  map_->DrawCurrentPosition(NmeaToDegrees(sample.latitude * 0.01f), NmeaToDegrees(sample.longitude * 0.01f));
}

// ---------------------------------------------------------------- commands

void CHalvernDlg::OnBrowse() {
  const QStringList chosen = services_->OpenFileNamesIn(SkinText(TXT_FileOpenLog), lastFolder_);
  if (chosen.isEmpty()) return;
  session_.recordings.clear();
  for (const QString& path : chosen) {
    if (static_cast<int>(session_.recordings.size()) == kMaxRecordings) break;
    session_.recordings.push_back(path.toStdString());
  }
  archiveSource_->SetActive(false);
  const QString first = QString::fromStdString(session_.recordings.front());
  lastFolder_ = first.left(first.lastIndexOf(QLatin1Char('/')));
  fileEdit_->setText(session_.recordings.size() == 1 ? first : lastFolder_);
  fileEdit_->setCursorPosition(0);  // a long path shows from its start
  // The field may cut a long path: the tooltip holds it whole.
  const QString tip = fileEdit_->accessibleDescription();
  fileEdit_->setToolTip(PlainTip(tip.isEmpty() ? fileEdit_->text() : tip + QLatin1Char('\n') + fileEdit_->text()));
  // Twenty at most are analysed: say so where the logs were picked.
  const int picked = static_cast<int>(chosen.size()), kept = static_cast<int>(session_.recordings.size());
  pickedNote_->setVisible(picked > kept);
  if (picked > kept) {
    const QString note = Message(MSG_LogsPickedAnalysed, {QString::number(kept), QString::number(picked)});
    pickedNote_->setText(pickedNote_->fontMetrics().elidedText(note, Qt::ElideRight, pickedNote_->width()));
    pickedNote_->setToolTip(PlainTip(note));
    pickedNote_->setAccessibleName(note);
  }
  UpdateCommandStates();
  buttons_[BTN_Play]->setFocus();  // the next step
}

void CHalvernDlg::OnAbout() {
  const QString page = QDir::toNativeSeparators(TitlePage().toLocalFile());
  services_->ShowMessage(Message(MSG_AboutText, {SkinText(TXT_ProgramTitle), QStringLiteral(QUORVAN_VERSION),
                                                 page.isEmpty() ? TitlePage().toString() : page}),
                         MessageIcon::Information);
}

// The title link's address: a web address as it is, else a page shipped
// with the program, found from the base folder as the map page is.
QUrl CHalvernDlg::TitlePage() const {
  const QUrl url(titleUrl_);
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) return url;
  return QUrl::fromLocalFile(QFileInfo(baseDir_ + titleUrl_).absoluteFilePath());
}

// Commands that cannot act are disabled, their tips saying why.
void CHalvernDlg::UpdateCommandStates() {
  QString tableReason;
  if (!session_.dataLoaded || session_.currentTab < 0)
    tableReason = Message(MSG_NeedsRun);
  else if (session_.currentTab == TAB_SPEED)
    tableReason = Message(MSG_NeedsTable);
  const struct {
    MainButton id;
    int imageKey;
    QString reason;
  } commands[] = {{BTN_Print, IMG_Print_Main, tableReason},
                  {BTN_TextExport, IMG_Excel_Main, tableReason},
                  {BTN_Play, IMG_Play_Main,
                   session_.recordings.empty() && !archiveSource_->Active() ? Message(MSG_NeedsLogs) : QString()}};
  for (const auto& c : commands) {
    CImgButton& button = *buttons_[c.id];
    button.setEnabled(c.reason.isEmpty());
    button.SetCommandText(session_.skin, c.imageKey);
    if (!c.reason.isEmpty()) button.setToolTip(PlainTip(button.accessibleName() + QLatin1Char('\n') + c.reason));
  }
}

void CHalvernDlg::OnPlay() {
  SetPickerTimes(0, 0, 23, 59);
  if (runHost_->IsRunning()) return;
  // The archive gives as many logs as the period needs.
  if (archiveSource_->Active()) {
    const QString car = carEdit_->text().trimmed();
    if (!archiveSource_->LogsFor(car.isEmpty() ? "0000" : car.toStdString(), PickerTime(false), PickerTime(true),
                                 session_.recordings))
      return;
  }
  if (session_.recordings.empty()) return;
  RunAnalysis({.tab = TAB_DRIVE, .reload = true, .clearMarks = false, .lookupAddresses = true});
}

void CHalvernDlg::OnMinimize() { showMinimized(); }

void CHalvernDlg::OnClose() {
  if (runHost_->IsRunning() || !UpdateData(true)) return;
  done(QDialog::Accepted);
}

// ---------------------------------------------------------------- the run

void CHalvernDlg::AttachGrids(bool attach) {
  for (int tab = 0; tab < kReportTabCount; ++tab) grids_[tab]->SetGrid(attach ? &session_.reports.grids[tab] : nullptr);
}

bool CHalvernDlg::RunAnalysis(const RunArguments& args) {
  if (runHost_->IsRunning()) return false;
  UpdateData(true);
  FitGridWidths();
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
  views_->RunStarted();  // the views say a run goes on until it is committed
  update();
  return true;
}

void CHalvernDlg::FinishHostedRun(const RunArguments& args, const std::function<RunOutcome()>& finishJob) {
  const int previous = session_.currentTab;
  // Finish replaces the tables, then may show messages: the views let go of
  // the tables until they can show the new ones whole.
  AttachGrids(false);
  const RunOutcome outcome = finishJob();
  UpdateData(false);  // the run may have given the car its "0000"
  AttachGrids(true);
  UpdateData(false);  // an empty car text became "0000"
  views_->RunEnded(outcome);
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

// ---------------------------------------------------------------- painting

void CHalvernDlg::DrawPictureAt(QPainter& painter, const PlacedPicture& picture, const QRect& at) const {
  if (picture.pixmap.isNull() || at.isEmpty()) return;
  // Drawn at the rectangle's size from the bitmap's top-left corner, unscaled.
  painter.drawPixmap(at.topLeft(), picture.pixmap, QRect(0, 0, at.width(), at.height()));
}

void CHalvernDlg::DrawPicture(QPainter& painter, const PlacedPicture& picture) const {
  DrawPictureAt(painter, picture, picture.rect);
}

void CHalvernDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background_.pixmap.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  DrawPicture(painter, background_);
  DrawPicture(painter, fileBackground_);
  DrawPicture(painter, timeBackground_);
  const int tab = session_.currentTab;
  if (tab == TAB_FUEL) {
    if (ecoStartShown_) DrawPicture(painter, ecoStart_);
    DrawPicture(painter, eco_);
  }
  painter.setPen(QColor(0x1F, 0x29, 0x33));
  painter.setFont(fontC_);
  painter.drawText(titleRect_, kLineFlags, SkinText(TXT_ProgramTitle));
  for (const PlacedPicture& normal : tabNormal_) DrawPicture(painter, normal);
  if (tab >= 0 && tab < kReportTabCount) DrawPicture(painter, tabSelected_[tab]);
  if (tab == TAB_SPEED) {
    PaintReportForm(painter);
  } else if (!views_->Note().isEmpty()) {
    PaintViewNote(painter);
  } else if (ruleArea_) {
    PaintRuleArea(painter);
  }
}

// While a run goes, and after one that showed nothing, the captions say why
// instead of describing a run; without a table the table's place says it too.
void CHalvernDlg::PaintViewNote(QPainter& painter) {
  const QStringList lines = views_->Note().split(QLatin1Char('\n'));
  const int tab = session_.currentTab >= 0 && session_.currentTab < kReportTabCount ? session_.currentTab : TAB_DRIVE;
  painter.setFont(fontB_);
  painter.setPen(QColor(0x1F, 0x29, 0x33));
  const QRect rects[2] = {ruleRects_[tab][0], ruleRects_[tab][1]};
  const int imageKeys[2] = {IMG_Dot1_Main, IMG_Dot2_Main};
  for (int line = 0; line < 2 && line < lines.size(); ++line) {
    DrawPictureAt(painter, dot1_, ImageRect(imageKeys[line]));
    painter.drawText(rects[line], kLineFlags,
                     painter.fontMetrics().elidedText(lines[line], Qt::ElideRight, rects[line].width()));
  }
  if (session_.currentTab >= 0) return;
  const QRect table = grids_[TAB_DRIVE]->geometry();
  painter.fillRect(table, QColor(0xF7, 0xF8, 0xFA));
  painter.setPen(QColor(0xC8, 0xCE, 0xD6));
  painter.drawRect(table.adjusted(0, 0, -1, -1));
  painter.setPen(QColor(0x52, 0x60, 0x6D));
  painter.drawText(table.adjusted(24, 0, -24, 0), Qt::AlignCenter | Qt::TextWordWrap, views_->Note());
}

void CHalvernDlg::PaintRuleArea(QPainter& painter) {
  const int tab = session_.currentTab;
  if (tab < 0 || tab >= kReportTabCount) return;
  painter.setFont(fontB_);
  painter.setPen(QColor(0x1F, 0x29, 0x33));
  auto caption = [&](const QRect& r, const QString& text) {
    painter.drawText(r, kLineFlags, painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
  };
  if (tab == TAB_SUMMARY) {
    DrawPictureAt(painter, dotEco2_, ImageRect(IMG_DotEco2_Main));
    caption(ruleRects_[tab][1], CaptionLine(tab, 1));
  } else if (tab == TAB_FUEL) {
    DrawPictureAt(painter, dotEco2_, ImageRect(IMG_DotEco1_Main));
    caption(ruleRects_[tab][0], CaptionLine(tab, 1));
  } else {
    DrawPictureAt(painter, dot1_, ImageRect(IMG_Dot1_Main));
    caption(ruleRects_[tab][0], CaptionLine(tab, 0));
    DrawPictureAt(painter, dot1_, ImageRect(IMG_Dot2_Main));
    caption(ruleRects_[tab][1], CaptionLine(tab, 1));
  }
}

// The labels of the report form, placed by its fields as the form is laid out.
void CHalvernDlg::PaintReportForm(QPainter& painter) {
  painter.setFont(fontB_);
  painter.setPen(QColor(0x1F, 0x29, 0x33));
  const QSize dot = dot1_.pixmap.size();
  for (int key = TXT_XlsCompanyName; key <= TXT_XlsPassengerName; ++key) {
    const QRect label = TextRect(key);
    if (!dot1_.pixmap.isNull()) painter.drawPixmap(label.left(), label.top() + 10, dot1_.pixmap);
    painter.drawText(label.translated(dot.width() + 10, 0), kLineFlags, SkinText(key));
  }
  auto besideLabel = [&](int key, const QString& text) {
    const QRect label = TextRect(key);
    painter.drawText(QRect(label.right() + 1 + 30, label.top(), label.width(), label.height()), kLineFlags, text);
  };
  besideLabel(TXT_XlsStartTime, startDateText_);
  besideLabel(TXT_XlsEndTime, endDateText_);
  auto besideField = [&](int field, int key) {
    const QRect f = TextRect(report_form::SkinKeyOf(field));
    painter.drawText(QRect(f.right() + 1 + 10, f.top(), f.width(), f.height()), kLineFlags, SkinText(key));
  };
  besideField(report_form::StartHour, TXT_XlsHour);
  besideField(report_form::EndHour, TXT_XlsHour);
  besideField(report_form::StartMinute, TXT_XlsMinute);
  besideField(report_form::EndMinute, TXT_XlsMinute);
  auto aboveField = [&](int field, int key) {
    const QRect f = TextRect(report_form::SkinKeyOf(field));
    painter.drawText(QRect(f.left(), f.top() - 10 - f.height(), f.width(), f.height()), Qt::AlignHCenter | kLineFlags,
                     SkinText(key));
  };
  aboveField(report_form::DriverLast, TXT_XlsLastName);
  aboveField(report_form::DriverFirst, TXT_XlsFirstName);
}

// ---------------------------------------------------------------- mouse and keys

void CHalvernDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (titleLink_.contains(at)) {
    services_->OpenUrl(TitlePage());
    return;
  }
  if (const int tab = TabAt(at); tab >= 0) {
    // A click on the tab shown, or before anything was loaded, does nothing.
    if (tab != session_.currentTab) ShowReportTab(tab, session_.currentTab);
    return;
  }
  drag_.Press(*this, *event);
}

int CHalvernDlg::TabAt(const QPoint& at) const {
  for (int tab = 0; tab < kReportTabCount; ++tab)
    if (tabNormal_[tab].rect.contains(at)) return tab;
  return -1;
}

// The tabs are painted, not widgets: the window tells what each one shows.
bool CHalvernDlg::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QDialog::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int tab = TabAt(help->pos());
  QString tip = tab < 0 ? QString() : QString::fromStdString(session_.skin.GetTip(IMG_DriveS_Main + tab));
  // A tab that cannot be shown yet says why.
  if (tab >= 0 && !TabsShowTables()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + Message(MSG_NeedsRun);
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), PlainTip(tip), this, tabNormal_[tab].rect);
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
  QWidget* focus = focusWidget();
  const bool inSelection = focus == carEdit_ || focus == fileEdit_ || focus == startPicker_ || focus == endPicker_ ||
                           (focus && (startPicker_->isAncestorOf(focus) || endPicker_->isAncestorOf(focus)));
  if (enter && inSelection && buttons_[BTN_Play]->isEnabled()) {
    event->accept();
    OnPlay();
    return;
  }
  if (!KeepOpenOnDialogKeys(*event)) QDialog::keyPressEvent(event);
}

void CHalvernDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The shape is kept through minimising and restoring.
  if (event->type() == QEvent::WindowStateChange && !isMinimized() && !shape_.isEmpty()) setMask(shape_);
}

void CHalvernDlg::closeEvent(QCloseEvent* event) {
  if (runHost_->IsRunning()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// The window manager's close goes the way of the Close button.
void CHalvernDlg::reject() { OnClose(); }
