#pragma once
// The main window: a frameless window shaped by its background bitmap, every
// position, picture and text from the skin. It owns one analysis session and
// adds only widgets, painting and dialogs; runs go through the run host, so
// the window keeps painting while a worker loads.
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QTimer>

#include <array>
#include <memory>

#include "analysis/speed_profile.h"
#include "app/fuel_editing.h"
#include "app/img_button.h"
#include "app/map_component.h"
#include "app/network_state.h"
#include "app/print/report_printout.h"
#include "app/qt_language.h"
#include "app/report_grid_view.h"
#include "app/run_host.h"
#include "app/run_view_presenter.h"
#include "app/skin_ui.h"
#include "app/speed_chart.h"
#include "app/window_services.h"
#include "session/analysis_job.h"
#include "session/fuel_commands.h"
#include "session/report_form_fields.h"
#include "session/spreadsheet_command.h"

class QWebEngineProfile;
class ArchiveSource;
class CardImport;
class EventVideo;
class VideoPlayer;

Q_DECLARE_METATYPE(RunOutcome)

// The image buttons, with the skin key of each.
enum MainButton : int {
  BTN_Close = 0,    // 1002
  BTN_Minimize,     // 1003
  BTN_Print,        // 1004
  BTN_TextExport,   // 1005, the text export
  BTN_Setup,        // 1006
  BTN_Player,       // 1007
  BTN_SaveOil,      // 1008, fuel tab only
  BTN_ReportExcel,  // 1043, form tab only
  BTN_Browse,       // 1016
  BTN_Play,         // 1030
  BTN_COUNT
};

// What the window needs from around it; tests pass their own.
struct DesktopEnvironment {
  WindowServices* services = nullptr;  // null: Qt's dialogs
  NetworkState* network = nullptr;     // null: the platform's reachability
  QString mapCacheFolder;              // empty: the map keeps its cache in memory
  card::DiscoveryRoots cardRoots;      // where the camera's card is looked for
};

// A skin bitmap ready to draw, with the rectangle the skin gives it.
struct PlacedPicture {
  QPixmap pixmap;
  QRect rect;
};

class CHalvernDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr QRgb kShapeColour = 0xFFFF00FF;    // magenta: cut out of the window and the buttons
  static constexpr QRgb kPictureColour = 0xFFFE0000;  // red 254: not drawn in the other bitmaps
  static constexpr int kMapTimerPeriod = 10;          // milliseconds

  CHalvernDlg(const QString& baseDir, const DesktopEnvironment& environment, QWidget* parent = nullptr);
  ~CHalvernDlg() override;

  // What the user must be told before the window can be of any use: empty,
  // or why nothing of it can be shown (no skin, no background bitmap).
  const QString& ShapeProblem() const { return shapeProblem_; }

  // Operations of the window.
  void ShowReportTab(int tab, int previousTab);
  void SetPickerTimes(int startHour, int startMinute, int endHour, int endMinute);
  // Starts a run behind the progress dialog and returns at once; false when
  // nothing started (a run is going on, or the range ends before it starts).
  bool RunAnalysis(const RunArguments& args);
  // Controls into the session (true) or the session into the controls.
  bool UpdateData(bool saveAndValidate);

  // Commands.
  void OnBrowse();
  void OnPlay();
  void OnMinimize();
  void OnClose();
  void OnGridClick(int tab, int row, int column);
  void OnSetup();
  void OnPrint();
  void OnTextExport();
  void OnSaveOil();
  void OnReportExcel();
  void OnPlayer();
  void OnFuelGridClick(int row);
  void OnAbout();

  // For the commands and for tests.
  AnalysisSession& Session() { return session_; }
  CImgButton& Button(MainButton id) { return *buttons_[id]; }
  ReportGridView& Grid(int tab) { return *grids_[tab]; }
  CMapComponent& Map() { return *map_; }
  QLineEdit& RecordingField() { return *fileEdit_; }
  QLineEdit& CarField() { return *carEdit_; }
  QDateEdit& StartPicker() { return *startPicker_; }
  QDateEdit& EndPicker() { return *endPicker_; }
  QLineEdit& FormEdit(int field) { return *formEdits_[static_cast<size_t>(field)]; }
  RunHost& Runs() { return *runHost_; }
  const CMP4TextParser& Parser() const { return parser_; }
  // The camera card and the archive as the recordings, the recording of an
  // event and the video player.
  ArchiveSource& Archive() { return *archiveSource_; }
  CardImport& Card() { return *cardImport_; }
  EventVideo& Video() { return *eventVideo_; }
  VideoPlayer& Player() { return *player_; }
  WindowServices& Services() { return *services_; }
  int CurrentTab() const { return session_.currentTab; }
  bool RuleAreaShown() const { return ruleArea_; }
  bool MapPageLoaded() const { return mapPageLoaded_; }
  bool MapTimerActive() const { return mapTimer_.isActive(); }
  const QRegion& WindowShape() const { return shape_; }
  QRect TabRect(int tab) const { return tabNormal_[tab].rect; }
  QRect TitleLinkRect() const { return titleLink_; }
  QUrl TitlePage() const;
  QLabel& PickedNote() { return *pickedNote_; }
  QPushButton& AboutButton() { return *about_; }
  int64_t PickerTime(bool end) const;
  const QString& StartDateText() const { return startDateText_; }
  const QFont& FontA() const { return fontA_; }

  // The route and speed chart of the committed run (halvern_route.cpp).
  SpeedChart& Chart() { return *chart_; }
  RunViewPresenter& Views() { return *views_; }
  // A click on the map's route, a marker or the chart of the run shown: the
  // row of the current table at or before that sample is selected, and its
  // drive charted.
  void OnMapSampleClicked(int sample);
  // Charts one drive of the run (-1: the whole range).
  void ChartDrive(int drive) { views_->ChartDrive(drive); }
  int ChartedDrive() const { return views_->ChartedDrive(); }
  // The chart as the printout of a tab with places carries it under the
  // table; nothing on the other tabs or without samples.
  PrintFigure ChartFigure() const;
  const std::vector<quorvan::DriveSpan>& RunDrives() const { return views_->Drives(); }
  // The body row of a report table that shows a sample, or the row before
  // it; -1 when the table has no row with a place.
  int RowOfSample(int tab, int sample) const;
  // The sample a body row of a table of events shows; -1 for a row without one.
  int SampleOfRow(int tab, int row) const;

 signals:
  void RunEnded(RunOutcome outcome);
  void ReportEnded(bool written);  // the spreadsheet report's run ended and its workbook was (or was not) written
  void RowSelectedFromMap(int tab, int row);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Initialise(const QString& baseDir);
  int TabAt(const QPoint& at) const;  // -1 off every tab
  void ShapeWindow();
  void LoadPictures();
  void CreateFonts();
  void PlaceControls();
  void SetUpButtons();
  void ConnectCommands();
  void SetTabOrder();
  std::vector<QLineEdit*> FormReadingOrder() const;
  void TellMissingPictures();
  void OnMapTimer();
  void PlaceChart();
  void ChartRowDrive(int tab, int row);
  void OnFuelGridScrolled(int topRow);
  void FitGridWidths();
  void AttachGrids(bool attach);
  void ShowTabControls(int tab);
  bool TabsShowTables() const;
  void UpdateCommandStates();
  void RestoreLastSelection();
  // Finishes a hosted job (finishJob commits it and returns its outcome),
  // then shows the tab of args when the run was done.
  void FinishHostedRun(const RunArguments& args, const std::function<RunOutcome()>& finishJob);
  void FinishSaveOil();
  // Starts a job behind the progress dialog: start starts it (false when it
  // did not start), finish runs on this thread once its worker has ended.
  bool HostRun(const std::function<bool()>& start, std::function<void()> finish);
  void FinishReport();
  void SaveLastRunKeys();
  void PaintRuleArea(QPainter& painter);
  void PaintViewNote(QPainter& painter);
  void PaintReportForm(QPainter& painter);
  void ConnectTableCommands();
  bool ReadReportForm();
  void DrawPicture(QPainter& painter, const PlacedPicture& picture) const;
  void DrawPictureAt(QPainter& painter, const PlacedPicture& picture, const QRect& at) const;
  QRect TextRect(int key) const;
  QRect ImageRect(int key) const;
  PlacedPicture LoadPicture(int imageKey);
  QString SkinText(int key) const;
  QString Message(int key, const QStringList& values = {}) const;  // SkinMessageKey
  QString CaptionLine(int tab, int line, bool onPaper = false) const;
  QString FormFieldName(int field) const;  // for screen readers

  std::unique_ptr<WindowServices> ownServices_;
  std::unique_ptr<NetworkState> ownNetwork_;
  WindowServices* services_ = nullptr;
  NetworkState* network_ = nullptr;
  WindowNotifier notifier_;
  QtLanguage qtLanguage_;  // before every widget that takes words from Qt
  card::DiscoveryRoots cardRoots_;
  AnalysisSession session_;
  CMP4TextParser parser_;  // with the mask the environment names

  QString baseDir_;
  QString mapPagePath_;
  QString lastFolder_;  // of the logs picked last; Browse opens there
  QString shapeProblem_;
  QRegion shape_;
  QStringList missingPictures_;
  PlacedPicture background_, fileBackground_, timeBackground_, eco_, ecoStart_, dot1_, dotEco2_;
  std::array<PlacedPicture, kReportTabCount> tabNormal_, tabSelected_;
  std::array<std::array<QRect, 2>, kReportTabCount> ruleRects_;
  QRect titleRect_, titleLink_;
  QString titleUrl_;
  QFont fontA_, fontB_, fontC_;

  std::array<CImgButton*, BTN_COUNT> buttons_{};
  std::array<ReportGridView*, kReportTabCount> grids_{};
  std::array<QLineEdit*, report_form::kFieldCount> formEdits_{};
  report_form::Texts formTexts_;  // the form's fields as last exchanged
  ReportForm form_;               // their values, as last read without a refusal
  QLineEdit* fileEdit_ = nullptr;
  QLabel* pickedNote_ = nullptr;
  QPushButton* about_ = nullptr;
  QLineEdit* carEdit_ = nullptr;
  QDateEdit* startPicker_ = nullptr;
  QDateEdit* endPicker_ = nullptr;
  QTime startTime_, endTime_;
  QString startDateText_, endDateText_;
  QWebEngineProfile* mapProfile_ = nullptr;
  CMapComponent* map_ = nullptr;
  SpeedChart* chart_ = nullptr;
  RunViewPresenter* views_ = nullptr;
  QTimer mapTimer_;
  RunHost* runHost_ = nullptr;
  std::unique_ptr<quorvan::AnalysisJob> job_;                 // the run going on, if any
  std::unique_ptr<quorvan::SpreadsheetReportJob> reportJob_;  // or the report going on
  std::unique_ptr<quorvan::SaveOilJob> saveJob_;              // or the fuel save going on
  FuelCellDelegate* fuelDelegate_ = nullptr;
  // Gone before the run host, whose observer an import reports to.
  std::unique_ptr<VideoPlayer> player_;
  std::unique_ptr<CardImport> cardImport_;
  ArchiveSource* archiveSource_ = nullptr;
  EventVideo* eventVideo_ = nullptr;

  bool ruleArea_ = false;
  bool mapPageLoaded_ = false;
  bool ecoStartShown_ = false;  // the fuel grid's eco-start flag as last painted
  BackgroundDrag drag_;
};
