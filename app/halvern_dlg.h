#pragma once
// The main window: a frameless window shaped by its background bitmap, every
// position, picture and text from the skin. It owns one analysis session and
// its panels (the recordings and the period, the tables, the map and the
// chart, the commands), and adds only widgets, painting and dialogs. It
// runs the analysis for them: runs go through the run host, so the window
// keeps painting while a worker loads, and are committed here.
#include <QDialog>
#include <QPushButton>
#include <QRegion>

#include <functional>
#include <memory>

#include "acquisition/log_parser.h"
#include "acquisition/sd_config.h"
#include "app/network_state.h"
#include "app/qt_language.h"
#include "app/skin_ui.h"
#include "app/window_context.h"
#include "session/analysis_job.h"
#include "session/fuel_commands.h"
#include "session/spreadsheet_command.h"

class QWebEngineProfile;

namespace quorvan {

class CommandsPanel;
class MapChartPanel;
class RecordingsPanel;
class TablesPanel;

// What the window needs from around it; tests pass their own.
struct DesktopEnvironment {
  WindowServices* services = nullptr;  // null: Qt's dialogs
  NetworkState* network = nullptr;     // null: the platform's reachability
  QString mapCacheFolder;              // empty: the map keeps its cache in memory
  card::DiscoveryRoots cardRoots;      // where the camera's card is looked for
  QString reportFolder{};              // where saved reports are proposed; empty: the current directory
};

class CHalvernDlg : public QDialog {
  Q_OBJECT
 public:
  CHalvernDlg(const QString& baseDir, const DesktopEnvironment& environment, QWidget* parent = nullptr);
  ~CHalvernDlg() override;

  // What the user must be told before the window can be of any use: empty,
  // or why nothing of it can be shown (no skin, no background bitmap).
  const QString& ShapeProblem() const { return shapeProblem_; }

  // Operations of the window.
  void ShowReportTab(int tab, int previousTab);
  // Starts a run behind the progress dialog and returns at once; false when
  // nothing started (a run is going on, or the range ends before it starts).
  bool RunAnalysis(const RunArguments& args);
  // Controls into the session (true) or the session into the controls.
  bool UpdateData(bool saveAndValidate);

  // The commands that run the analysis, and those between the panels.
  void OnPlay();
  void OnSaveOil();
  void OnReportExcel();
  void OnFuelGridClick(int row);
  void OnGridClick(int tab, int row, int column);
  // A click on the map's route, a marker or the chart of the run shown: the
  // row of the current table at or before that sample is selected, and its
  // drive charted.
  void OnMapSampleClicked(int sample);
  void OnMinimize();
  void OnClose();
  void OnAbout();

  // The panels, and for them and for tests.
  RecordingsPanel& Recordings() { return *recordings_; }
  TablesPanel& Tables() { return *tables_; }
  MapChartPanel& MapChart() { return *mapChart_; }
  CommandsPanel& Commands() { return *commands_; }
  AnalysisSession& Session() { return session_; }
  RunHost& Runs() { return *runHost_; }
  CImgButton& Button(MainButton id) { return context_.Button(id); }
  int CurrentTab() const { return session_.currentTab; }
  const QFont& FontA() const { return context_.fontA; }
  const QRegion& WindowShape() const { return shape_; }
  QRect TitleLinkRect() const { return titleLink_; }
  QUrl TitlePage() const;
  QPushButton& AboutButton() { return *about_; }

 signals:
  void RunEnded(RunOutcome outcome);
  void ReportEnded(bool written);  // the spreadsheet report's run ended and its workbook was (or was not) written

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
  void ShapeWindow();
  void CreateFonts();
  // The image buttons, set up from the skin; the keys of those whose bitmap did not load.
  QStringList SetUpButtons();
  void PlaceTitle();
  void ConnectPanels();
  void SetTabOrder();
  void TellMissingPictures();
  void ShowTabControls(int tab);
  bool TabsShowTables() const;
  void UpdateCommandStates();
  // Starts a job behind the progress dialog: start starts it (false when it
  // did not start), finish runs on this thread once its worker has ended.
  bool HostRun(const std::function<bool()>& start, std::function<void()> finish);
  // Finishes a hosted job (finishJob commits it and returns its outcome),
  // then shows the tab of args when the run was done.
  void FinishHostedRun(const RunArguments& args, const std::function<RunOutcome()>& finishJob);
  void FinishSaveOil();
  void FinishReport();
  void SaveLastRunKeys();

  std::unique_ptr<WindowServices> ownServices_;
  std::unique_ptr<NetworkState> ownNetwork_;
  WindowServices* services_ = nullptr;
  NetworkState* network_ = nullptr;
  WindowNotifier notifier_;
  QtLanguage qtLanguage_;  // before every widget that takes words from Qt
  card::DiscoveryRoots cardRoots_;
  AnalysisSession session_;
  CMP4TextParser parser_;  // with the mask the environment names
  RunHost* runHost_;       // a child: it outlives the panels and the jobs, which report to it
  WindowContext context_;

  // Made before the session is opened: starting the web engine sets ICU's
  // default locale, which the dates the window shows then follow.
  std::unique_ptr<QWebEngineProfile> mapProfile_;  // outlives the panels: the map page goes first
  std::unique_ptr<RecordingsPanel> recordings_;
  std::unique_ptr<TablesPanel> tables_;
  std::unique_ptr<MapChartPanel> mapChart_;
  std::unique_ptr<CommandsPanel> commands_;

  QString baseDir_;
  QString shapeProblem_;
  QRegion shape_;
  PlacedPicture background_;
  QRect titleRect_, titleLink_;
  QString titleUrl_;
  QFont fontC_;  // the title's
  QPushButton* about_ = nullptr;
  std::unique_ptr<quorvan::AnalysisJob> job_;                 // the run going on, if any
  std::unique_ptr<quorvan::SpreadsheetReportJob> reportJob_;  // or the report going on
  std::unique_ptr<quorvan::SaveOilJob> saveJob_;              // or the fuel save going on
  BackgroundDrag drag_;
};

}  // namespace quorvan

Q_DECLARE_METATYPE(quorvan::RunOutcome)
