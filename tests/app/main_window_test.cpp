// The main window on the shipped data, offscreen: start-up and what it says
// is missing, tabs, Browse and Play behind the progress dialog, Cancel, and
// the map marker that follows a click on a place.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <algorithm>

#include "acquisition/gps_records.h"
#include "analysis/route_model.h"
#include "app/halvern_app.h"
#include "app/halvern_dlg.h"
#include "app/print/report_printout.h"
#include "app/setting_dlg.h"
#include "app/skin_ui.h"
#include "base/local_time.h"
#include "config/ini_file.h"

namespace {

const QString kShippedData = QStringLiteral(QUORVAN_BIN_DIR "/../data");

class RecordingServices : public WindowServices {
 public:
  QStringList messages;
  QStringList files;  // what the next file dialog returns
  QString folder;     // where the last file dialog opened
  QList<QUrl> opened;
  void ShowMessage(const QString& text, MessageIcon) override { messages << text; }
  QStringList OpenFileNames(const QString&) override { return files; }
  QStringList OpenFileNamesIn(const QString&, const QString& in) override {
    folder = in;
    return files;
  }
  QString OpenFileName(const QString&) override { return files.value(0); }
  QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  bool OpenUrl(const QUrl& url) override {
    opened << url;
    return true;
  }
  int ExecDialog(QDialog&) override { return QDialog::Rejected; }
  bool SetUpPrinter(QPrinter&) override { return false; }
  bool StartProgram(const QString&, const QStringList& = {}) override { return false; }
};

class SwitchableNetwork : public NetworkState {
 public:
  bool online = true;
  bool IsOnline() override { return online; }
};

bool CopyTree(const QString& from, const QString& to) {
  QDir source(from);
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo& entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
    const QString target = to + "/" + entry.fileName();
    if (entry.isDir() ? !CopyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target)) return false;
  }
  return true;
}

QStringList SampleLogs(const QString& data) {
  QStringList logs;
  for (const QFileInfo& f : QDir(data + "/logs").entryInfoList({"*.gog"}, QDir::Files, QDir::Name))
    logs << f.absoluteFilePath();
  return logs;
}

QString SkinText(const QString& data, const char* key) {
  const std::string value = ReadProfileString((data + "/skin/English.ini").toStdString(), "UI_TEXT", key, "", 2047);
  return QString::fromStdString(CSkinManager::ParseEntry(value).text);
}

QString SkinTip(const QString& data, const char* key) {
  return QString::fromStdString(ReadProfileString((data + "/skin/English.ini").toStdString(), "UI_TIP", key, "", 2047));
}

QRect SkinImageRect(const QString& data, const char* key) {
  const SkinEntry e = CSkinManager::ParseEntry(
      ReadProfileString((data + "/skin/English.ini").toStdString(), "UI_IMAGE", key, "", 2047));
  return QRect(e.x, e.y, e.width, e.height);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir scratch_;
  QString data_;
  RecordingServices services_;
  SwitchableNetwork network_;

  std::unique_ptr<CHalvernDlg> Open() {
    DesktopEnvironment environment{&services_, &network_, QString(), {}};
    auto window = std::make_unique<CHalvernDlg>(data_, environment);
    window->show();
    return window;
  }
  // The rows of a test that runs in each shipped skin (column "skin": its SkinPath).
  static void AddBothSkins() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("English") << QStringLiteral("/skin/English.ini");
    QTest::newRow("Japanese") << QStringLiteral("/skin/Japanese.ini");
  }
  std::unique_ptr<CHalvernDlg> OpenInSkin(const QString& skinPath) {
    SetConfig("SkinPath", skinPath.toUtf8().constData());
    return Open();
  }
  void SetConfig(const char* key, const char* value) {
    QVERIFY(WriteProfileString((data_ + "/Config.ini").toStdString(), "Config", key, value));
  }
  // Browse and Play over the sample logs for a range; true when the run ended.
  bool Run(CHalvernDlg& window, QDate from, QDate to, RunOutcome* outcome = nullptr) {
    services_.files = SampleLogs(data_);
    window.StartPicker().setDate(from);
    window.EndPicker().setDate(to);
    window.OnBrowse();
    QSignalSpy ended(&window, &CHalvernDlg::RunEnded);
    window.OnPlay();
    if (!ended.wait(120000)) return false;
    if (outcome) *outcome = ended.at(0).at(0).value<RunOutcome>();
    return true;
  }
  QVariant PageValue(CHalvernDlg& window, const QString& script) {
    QVariant result;
    bool done = false;
    window.Map().page()->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("no answer");
    return result;
  }

 private slots:
  void init() {
    QVERIFY(scratch_.isValid());
    data_ = scratch_.filePath(QStringLiteral("data%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(CopyTree(kShippedData, data_));
    services_ = RecordingServices();
    network_.online = true;
  }

  void StartsWithTheShippedData() {
    auto window = Open();
    QCOMPARE(services_.messages, QStringList());
    QVERIFY(window->ShapeProblem().isEmpty());
    const QRect background = SkinImageRect(data_, "BG_Main");
    QCOMPARE(window->size(), background.size());
    // Soft corners are cut away, the middle is kept.
    QVERIFY(!window->WindowShape().contains(QPoint(0, 0)));
    QVERIFY(window->WindowShape().contains(QPoint(background.width() / 2, background.height() / 2)));
    QCOMPARE(window->Button(BTN_Play).geometry(), SkinImageRect(data_, "Play_Main"));
    QVERIFY(!window->Button(BTN_Play).accessibleName().isEmpty());
    QVERIFY(window->Button(BTN_SaveOil).isHidden());
    QVERIFY(window->Button(BTN_ReportExcel).isHidden());
    QVERIFY(window->FormEdit(report_form::Company).isHidden());
    for (int tab = 0; tab < kReportTabCount; ++tab) QVERIFY(window->Grid(tab).isHidden());
    QCOMPARE(window->windowTitle(), SkinText(data_, "ProgramTitle"));
    QCOMPARE(window->FormEdit(report_form::Company).text(), QStringLiteral("Quorvan Logistics"));
    QVERIFY(QTest::qWaitFor([&] { return window->MapPageLoaded(); }, 5000));
    QVERIFY(!window->MapTimerActive());
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
  }

  // Whatever numbers a skin holds, the window opens with every part inside
  // it: a map 30000 pixels wide once brought it down inside the web engine.
  void ASkinRectangleBeyondTheWindowIsCutToIt() {
    const std::string skin = (data_ + "/skin/English.ini").toStdString();
    QVERIFY(WriteProfileString(skin, "UI_TEXT", "GoogleMap", "944,168,30000,30000,"));
    QVERIFY(WriteProfileString(skin, "UI_TEXT", "GridList", "2147483647,2147483647,2147483647,5,"));
    QVERIFY(WriteProfileString(skin, "UI_IMAGE", "Play_Main", "-2147483648,0,2147483647,36,common/play_main.bmp"));
    auto window = Open();
    const QRect inside(QPoint(0, 0), window->size());
    QCOMPARE(window->Map().geometry(), QRect(944, 168, inside.width() - 944, inside.height() - 168));
    for (const QWidget* part :
         {static_cast<QWidget*>(&window->Grid(TAB_DRIVE)), static_cast<QWidget*>(&window->Button(BTN_Play))})
      QVERIFY2(part->geometry().isEmpty() || inside.contains(part->geometry()), part->metaObject()->className());
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
  }

  // Offline, the window says so once and loads the map at the first tick
  // after a connection appears.
  void OfflineStartLoadsTheMapLater() {
    network_.online = false;
    auto window = Open();
    QCOMPARE(services_.messages, QStringList{SkinText(data_, "InternetError")});
    QVERIFY(window->Map().isHidden());
    QTest::qWait(50);
    QVERIFY(!window->MapPageLoaded());
    QVERIFY(window->MapTimerActive());
    network_.online = true;
    QVERIFY(QTest::qWaitFor([&] { return window->MapPageLoaded(); }, 1000));
    QVERIFY(!window->MapTimerActive());
    QCOMPARE(services_.messages.size(), 1);
  }

  void WithoutTheSkinNothingShowsAndTheUserIsTold() {
    SetConfig("SkinPath", "/skin/Missing.ini");
    auto window = Open();
    QVERIFY(!window->ShapeProblem().isEmpty());
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY(services_.messages[0].contains(QStringLiteral("Missing.ini")));
    QCOMPARE(window->size(), QSize(0, 0));
  }

  void MissingBitmapIsNamed() {
    const QString playFile =
        QString::fromStdString(CSkinManager::ParseEntry(ReadProfileString((data_ + "/skin/English.ini").toStdString(),
                                                                          "UI_IMAGE", "Play_Main", "", 2047))
                                   .text);
    QVERIFY(QFile::remove(data_ + "/skin/images/" + playFile));
    auto window = Open();
    QVERIFY(window->ShapeProblem().isEmpty());
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY(services_.messages[0].contains(QStringLiteral("Play_Main")));
  }

  void MissingDatabasesAreTold() {
    SetConfig("Database", "/no such folder/fuel.db");
    QVERIFY(QFile::remove(data_ + "/Jp_addr_2011.gis"));
    auto window = Open();
    QVERIFY(window->ShapeProblem().isEmpty());
    QCOMPARE(services_.messages.size(), 2);
    QVERIFY(services_.messages[0].contains(QStringLiteral("fuel database")));
    QCOMPARE(services_.messages[1],
             QStringLiteral("Cannot find GIS database file %1/Jp_addr_2011.gis.\nReinstall, please.").arg(data_));
  }

  // The buttons and the painted tabs tell what they do, in the skin's words.
  void ButtonsAndTabsSayWhatTheyDo() {
    auto window = Open();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Button(BTN_Play).toolTip().startsWith(SkinTip(data_, "Play_Main")));
    QCOMPARE(window->Button(BTN_Play).accessibleName(), SkinTip(data_, "Play_Main"));
    QCOMPARE(window->Button(BTN_Close).toolTip(), SkinTip(data_, "Close_Main"));
    auto tipAt = [&](const QPoint& at) {
      QHelpEvent help(QEvent::ToolTip, at, window->mapToGlobal(at));
      QApplication::sendEvent(window.get(), &help);
    };
    const char* const tabKeys[kReportTabCount] = {"DriveS_Main",     "ParkS_Main", "AccS_Main",   "BrakeS_Main",
                                                  "OverSpeedS_Main", "OilS_Main",  "ExcelS_Main", "SummaryS_Main"};
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      const QString tip = SkinTip(data_, tabKeys[tab]);
      QVERIFY(!tip.isEmpty());
      tipAt(window->TabRect(tab).center());
      // Before a run a tab also says why it shows nothing yet.
      QTRY_COMPARE(QToolTip::text(), tip + "\n" + SkinMessage(window->Session().skin, MSG_NeedsRun));
    }
    tipAt(window->TabRect(TAB_DRIVE).bottomLeft() + QPoint(0, 200));  // the page below the tabs
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // Every field says to a screen reader what it is and, in its tooltip,
  // what goes into it, in the skin's words: the name from UI_MESSAGE, the
  // tip from UI_TIP under the text key that places the field.
  void FieldsSayWhatTheyAreInTheSkinsWords_data() { AddBothSkins(); }
  void FieldsSayWhatTheyAreInTheSkinsWords() {
    QFETCH(QString, skin);
    auto window = OpenInSkin(skin);
    const std::string file = (data_ + skin).toStdString();
    auto fileText = [&](const char* section, const char* key) {
      return QString::fromStdString(ReadProfileString(file, section, key, "", 2047));
    };
    struct Field {
      QWidget* widget;
      int textKey;
      QString name;  // empty: checked for being there and distinct only
    };
    std::vector<Field> fields = {
        {&window->RecordingField(), TXT_SelDrvFileEdit, fileText("UI_MESSAGE", "FieldRecordings")},
        {&window->CarField(), TXT_CarInfoEdit, fileText("UI_MESSAGE", "FieldVehicle")},
        {&window->StartPicker(), TXT_SelDrvTimeStart, fileText("UI_MESSAGE", "FieldPeriodFrom")},
        {&window->EndPicker(), TXT_SelDrvTimeEnd, fileText("UI_MESSAGE", "FieldPeriodTo")}};
    for (int f = 0; f < report_form::kFieldCount; ++f) {
      const QString label = fileText("UI_MESSAGE", SkinMessageKeyName(report_form::LabelKeyOf(f)));
      const bool part = f >= report_form::CarNumber1 && f <= report_form::CarNumber3;
      fields.push_back({&window->FormEdit(f), report_form::SkinKeyOf(f), part ? QString() : label});
      if (part) QVERIFY2(window->FormEdit(f).accessibleName().contains(label), qPrintable(label));
    }
    CSettingDlg settings(window->Session().config, window->Session().skin, window.get());
    const char* const settingNames[settings::kFieldCount] = {
        "FieldParkSpeed",  "FieldParkMinutes",    "FieldParkSeconds",  "FieldAccelSpeed",
        "FieldBrakeSpeed", "FieldOverSpeedLimit", "FieldOverSpeedTime"};
    for (int f = 0; f < settings::kFieldCount; ++f)
      fields.push_back({&settings.Field(f), settings::SkinKeyOf(f), fileText("UI_MESSAGE", settingNames[f])});

    QSet<QString> names, tips;
    for (const Field& field : fields) {
      const QString key = QString::fromUtf8(SkinTextKeyName(field.textKey));
      const QString tip = fileText("UI_TIP", SkinTextKeyName(field.textKey));
      QAccessibleInterface* said = QAccessible::queryAccessibleInterface(field.widget);
      QVERIFY2(said, qPrintable(key));
      const QString name = said->text(QAccessible::Name);
      QVERIFY2(!name.isEmpty() && (field.name.isEmpty() || name == field.name), qPrintable(key + ": " + name));
      QVERIFY2(!tip.isEmpty(), qPrintable(key));
      // A settings field's tooltip goes on with the range it takes.
      QVERIFY2(field.widget->toolTip() == tip || field.widget->toolTip().startsWith(tip + "\n"),
               qPrintable(key + ": " + field.widget->toolTip()));
      QCOMPARE(said->text(QAccessible::Description), tip);
      QVERIFY2(!names.contains(name), qPrintable(key + ": " + name));
      QVERIFY2(!tips.contains(tip), qPrintable(key + ": " + tip));
      names << name;
      tips << tip;
      if (skin.contains("Japanese"))
        for (const QString& said : {name, tip})
          QVERIFY2(std::any_of(said.begin(), said.end(), [](QChar c) { return c.unicode() > 0x3000; }),
                   qPrintable(said));
    }

    // After Browse the recordings field's tooltip also holds the whole path.
    services_.files = {QStringLiteral("/cards/a long folder/2026-12-14.gog")};
    window->OnBrowse();
    QCOMPARE(window->RecordingField().toolTip(), fileText("UI_TIP", "SelDrvFileEdit") + "\n" + services_.files.first());
  }

  // Tab goes through the report form as it is read: down the left column,
  // then down the right, a row's fields from the left.
  void TabGoesThroughTheFormAsItIsRead() {
    auto window = Open();
    using namespace report_form;
    const int expected[kFieldCount] = {Company,    Branch,      ReportNumber,  StartHour,     StartMinute, EndHour,
                                       EndMinute,  CarModel,    CarNumber1,    CarNumber2,    CarNumber3,  StartMeter,
                                       DriverLast, DriverFirst, PassengerLast, PassengerFirst};
    QList<QWidget*> formFields;
    for (int f = 0; f < kFieldCount; ++f) formFields << &window->FormEdit(f);
    QList<int> order;
    QWidget* at = &window->FormEdit(Company);
    for (int steps = 0; steps < 200 && order.size() < kFieldCount; ++steps, at = at->nextInFocusChain())
      if (const qsizetype f = formFields.indexOf(at); f >= 0 && !order.contains(int(f))) order << int(f);
    QCOMPARE(order, QList<int>(std::begin(expected), std::end(expected)));
  }

  // Qt's own buttons and dialogs, and the pickers' calendars, speak the
  // language the skin names while the window is open; Qt's words are English
  // again once it has gone.
  void QtsOwnWordsFollowTheSkin_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QLocale::Language>("language");
    QTest::newRow("English") << QStringLiteral("/skin/English.ini") << QStringLiteral("Cancel") << QLocale::English;
    QTest::newRow("Japanese") << QStringLiteral("/skin/Japanese.ini") << QStringLiteral("キャンセル")
                              << QLocale::Japanese;
  }
  void QtsOwnWordsFollowTheSkin() {
    QFETCH(QString, skin);
    QFETCH(QString, cancel);
    QFETCH(QLocale::Language, language);
    auto buttonText = [](QWidget* parent) {
      const auto box = MakeMessageBox(parent, QStringLiteral("text"), MessageIcon::Warning);
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      return box->button(QMessageBox::Cancel)->text();
    };
    {
      auto window = OpenInSkin(skin);
      QCOMPARE(buttonText(window.get()), cancel);
      // The pickers' calendars name months and weekdays in it, and start
      // the week on its day.
      QCalendarWidget& calendar = *window->StartPicker().calendarWidget();
      calendar.show();
      QCOMPARE(calendar.locale().language(), language);
      QCOMPARE(calendar.firstDayOfWeek(), window->StartPicker().locale().firstDayOfWeek());
      QCOMPARE(window->EndPicker().locale().language(), language);
      if (language == QLocale::Japanese) QCOMPARE(calendar.firstDayOfWeek(), Qt::Sunday);
    }
    QCOMPARE(buttonText(nullptr), QStringLiteral("Cancel"));
  }

  void TabsDoNothingBeforeARun() {
    auto window = Open();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->TabRect(TAB_PARK).center());
    QCOMPARE(window->CurrentTab(), -1);
    QVERIFY(!window->RuleAreaShown());
    QVERIFY(window->Grid(TAB_PARK).isHidden());
  }

  // Browse keeps twenty of the logs picked, and says so under itself; the
  // field shows a long path from its start.
  void BrowseKeepsTwentyOfTwentyFive() {
    auto window = Open();
    for (int i = 0; i < 25; ++i) services_.files << QStringLiteral("/cards/day/%1.gog").arg(i, 2, 10, QLatin1Char('0'));
    window->OnBrowse();
    const auto& chosen = window->Session().recordings;
    QCOMPARE(int(chosen.size()), 20);
    QCOMPARE(chosen.front(), std::string("/cards/day/00.gog"));
    QCOMPARE(chosen.back(), std::string("/cards/day/19.gog"));
    QCOMPARE(window->RecordingField().text(), QStringLiteral("/cards/day"));
    QCOMPARE(window->RecordingField().cursorPosition(), 0);
    QVERIFY(window->PickedNote().isVisible());
    QCOMPARE(window->PickedNote().toolTip(), QStringLiteral("20 of the 25 logs picked are analysed"));
    services_.files = {QStringLiteral("/cards/day/07.gog")};
    window->OnBrowse();
    QCOMPARE(window->RecordingField().text(), QStringLiteral("/cards/day/07.gog"));
    QVERIFY(window->PickedNote().isHidden());
    services_.files.clear();  // cancelled: nothing changes
    window->OnBrowse();
    QCOMPARE(int(window->Session().recordings.size()), 1);
  }

  void PlayWithoutRecordingsOnlyResetsTheTimes() {
    auto window = Open();
    window->StartPicker().setDate(QDate(2026, 12, 14));
    window->SetPickerTimes(5, 6, 7, 8);
    window->OnPlay();
    QVERIFY(!window->Runs().IsRunning());
    const std::tm start = LocalCalendar(window->PickerTime(false));
    const std::tm end = LocalCalendar(window->PickerTime(true));
    QCOMPARE(start.tm_hour * 3600 + start.tm_min * 60 + start.tm_sec, 0);
    QCOMPARE(end.tm_hour * 3600 + end.tm_min * 60 + end.tm_sec, 23 * 3600 + 59 * 60 + 59);
    QCOMPARE(window->CurrentTab(), -1);
  }

  // A whole run: the dialog's lines, the window disabled meanwhile, the run
  // ending on the drive tab; then the tabs, and a click on a place.
  void WholeRunThenTabsAndTheMap() {
    auto window = Open();
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
    QStringList steps, statuses;
    QueuedRunObserver& observer = window->Runs().Signals();
    connect(&observer, &QueuedRunObserver::StepLineChanged, this, [&](const QString& t) { steps << t; });
    connect(&observer, &QueuedRunObserver::StatusLineChanged, this, [&](const QString& t) { statuses << t; });
    bool disabledWhileRunning = false, dialogShown = false;
    connect(&observer, &QueuedRunObserver::BarPositionChanged, this, [&] {
      disabledWhileRunning = !window->isEnabled();
      dialogShown = window->Runs().Dialog() && window->Runs().Dialog()->isVisible();
    });
    RunOutcome outcome = RunOutcome::NotStarted;
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16), &outcome));
    QCOMPARE(outcome, RunOutcome::Done);
    QVERIFY(disabledWhileRunning);
    QVERIFY(dialogShown);
    const QString title = SkinText(data_, "WaitForLoading");
    QCOMPARE(steps, (QStringList{title + "(1/5)", title + "(2/5)", title + "(3/5)", title + "(4/5)", title + "(5/5)"}));
    const QStringList stages{"Loading GPS Log(gog)...", "Calculating Distance...", "Loading database...",
                             "Checking GPS Data..."};
    QCOMPARE(statuses.mid(0, 4), stages);
    QVERIFY(window->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return window->Runs().Dialog() == nullptr; }, 2000));
    QCOMPARE(window->CurrentTab(), int(TAB_DRIVE));
    QCOMPARE(window->CarField().text(), QStringLiteral("0000"));
    QVERIFY(window->Grid(TAB_DRIVE).isVisible());
    QVERIFY(window->Grid(TAB_DRIVE).GridModel().rowCount() > 2);
    QVERIFY(window->Map().isVisible());
    QCOMPARE(services_.messages, QStringList());

    struct TabCase {
      int tab;
      bool map, saveOil, form;
    };
    for (const TabCase& c : {TabCase{TAB_PARK, true, false, false}, TabCase{TAB_FUEL, false, true, false},
                             TabCase{TAB_SPEED, false, false, true}, TabCase{TAB_SUMMARY, false, false, false},
                             TabCase{TAB_DRIVE, true, false, false}}) {
      QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->TabRect(c.tab).center());
      QCOMPARE(window->CurrentTab(), c.tab);
      QVERIFY(window->RuleAreaShown());
      for (int t = 0; t < kReportTabCount; ++t) QCOMPARE(window->Grid(t).isVisible(), t == c.tab && t != TAB_SPEED);
      QCOMPARE(window->Map().isVisible(), c.map);
      QCOMPARE(window->Button(BTN_SaveOil).isVisible(), c.saveOil);
      QCOMPARE(window->FormEdit(report_form::ReportNumber).isVisible(), c.form);
      QCOMPARE(window->Button(BTN_ReportExcel).isVisible(), c.form);
      if (c.tab == TAB_SPEED)
        QCOMPARE(window->FormEdit(report_form::ReportNumber).text(),
                 QString::fromStdString(NextReportNumber(window->Session().reportCounter)));
    }

    // The place of the first drive's start, clicked, centres the marker there.
    ReportGridView& grid = window->Grid(TAB_DRIVE);
    const ReportGrid& table = window->Session().reports.grids[TAB_DRIVE];
    const int firstRow = table.GetFixedRowCount();
    const CGps& sample = window->Session().track[table.GetItemData(firstRow, 2)];
    const double latitude = NmeaToDegrees(sample.latitude * 0.01f), longitude = NmeaToDegrees(sample.longitude * 0.01f);
    QVERIFY(latitude > 35 && latitude < 36);
    auto markerAt = [&] { return PageValue(*window, "[marker.getLatLng().lat, marker.getLatLng().lng]").toList(); };
    auto centre = [&] {
      return PageValue(*window, "[map.getCenter().lat, map.getCenter().lng, map.getZoom()]").toList();
    };
    // The run's route is drawn and the map fitted to it first; the place then
    // keeps that zoom.
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*window, "routeSummary().segments").toInt() > 0; }, 10000));
    const int zoom = centre().value(2).toInt();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.GridModel().index(0, 2)).center());
    QVERIFY(QTest::qWaitFor([&] { return qAbs(markerAt().value(0).toDouble() - latitude) < 1e-5; }, 5000));
    QVERIFY(qAbs(markerAt().value(1).toDouble() - longitude) < 1e-5);
    QVERIFY(qAbs(centre().value(0).toDouble() - latitude) < 1e-5);
    QCOMPARE(centre().value(2).toInt(), zoom);

    // Other columns, other grids' wrong columns and samples outside the track
    // leave the marker where it is.
    const QVariantList before = markerAt();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.GridModel().index(1, 1)).center());
    window->OnGridClick(TAB_PARK, window->Session().reports.grids[TAB_PARK].GetFixedRowCount(), 2);
    window->OnGridClick(TAB_DRIVE, 0, 2);  // a header row
    window->Session().reports.grids[TAB_DRIVE].SetItemData(firstRow + 1, 2, window->Session().track.GetSize());
    window->OnGridClick(TAB_DRIVE, firstRow + 1, 2);
    QTest::qWait(200);
    QCOMPARE(markerAt(), before);
  }

  // SkinPath alone switches the words of the map's route (legend, marker
  // titles, popups, the note for missing tiles) and of the speed chart.
  void MapAndChartSpeakTheSkinsLanguage_data() { AddBothSkins(); }
  void MapAndChartSpeakTheSkinsLanguage() {
    QFETCH(QString, skin);
    auto window = OpenInSkin(skin);
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*window, "routeSummary().segments").toInt() > 0; }, 10000));
    const std::string file = (data_ + skin).toStdString();
    auto word = [&](const char* key) { return ReadProfileString(file, "UI_MESSAGE", key, "", 2047); };
    auto qword = [&](const char* key) { return QString::fromStdString(word(key)); };

    const QString legend = PageValue(*window, "document.querySelector('.route-legend').textContent").toString();
    QVERIFY2(legend.startsWith(qword("RouteLegend")), qPrintable(legend));
    QVERIFY2(legend.contains(qword("RouteMoving")), qPrintable(legend));
    const QString stopped = qword("RouteStopped");
    QVERIFY2(legend.contains(stopped.left(stopped.indexOf('%'))), qPrintable(legend));
    const QVariantMap titles = PageValue(*window,
                                         "var t = {}; routeState.markers.forEach(function (m) {"
                                         " t[m.data.kind] = [routeState.kinds[m.data.kind], m.data.text]; }); t")
                                   .toMap();
    QCOMPARE(titles.value("drive-start").toList().value(0).toString(), qword("EventDriveStart"));
    QCOMPARE(titles.value("stop").toList().value(0).toString(), qword("EventStop"));
    const QString shown = titles.value("stop").toList().value(1).toString();
    const std::string stopLine = word("EventStopText"), stopWord = word("EventStop");
    QVERIFY2(shown.startsWith(QString::fromStdString(quorvan::FillMessage(stopLine, {stopWord, ""}))),
             qPrintable(shown));
    // A popup names its event once, on its first line.
    const QVariantList popup =
        PageValue(
            *window,
            QStringLiteral("(function () {"
                           "  var m = routeState.markers.filter(function (m) { return m.data.kind === 'stop'; })[0];"
                           "  var content = m.marker.getPopup().getContent();"
                           "  var box = typeof content === 'function' ? content(m.marker) : content;"
                           "  return [m.data.text, box.firstChild.textContent, box.textContent.split('%1').length - 1];"
                           "})()")
                .arg(qword("EventStop")))
            .toList();
    QCOMPARE(popup.value(1).toString(), popup.value(0).toString());
    QCOMPARE(popup.value(2).toInt(), 1);
    // The note for a map without tiles is the skin's.
    QCOMPARE(PageValue(*window, "document.getElementById('tile-note').textContent").toString(),
             qword("MapTilesNeedConnection"));

    const SpeedChartTexts chart = window->Chart().Texts();
    QCOMPARE(chart.axes, word("ChartAxes"));
    QCOMPARE(chart.overSpeed, word("ChartOverSpeed"));
    QCOMPARE(chart.caption, QString::fromStdString(quorvan::FillMessage(word("ChartAllDrives"), {"9"})));
    QCOMPARE(window->Chart().accessibleName(), qword("ChartName"));
  }

  // After a run, at the window's size, in both languages: every heading
  // shows whole in its cell (on two lines at most), every value in its
  // column, every table in its control's width, every caption on its line.
  // On paper, whichever way up the page is, no heading or value is cut.
  void EveryHeadingAndValueShowsWhole_data() { AddBothSkins(); }
  void EveryHeadingAndValueShowsWhole() {
    QFETCH(QString, skin);
    auto window = OpenInSkin(skin);
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      if (tab == TAB_SPEED) continue;  // the report form shows no table
      window->ShowReportTab(tab, window->CurrentTab());
      ReportGridView& view = window->Grid(tab);
      const ReportGrid& table = window->Session().reports.grids[tab];
      const QString where = QStringLiteral("tab %1, ").arg(tab);
      QVERIFY2(view.GridModel().rowCount() > 0, qPrintable(where + "no rows"));
      QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

      ReportHeaderView& header = view.Header();
      int top = 0;
      for (int r = 0; r < table.GetFixedRowCount(); top += header.RowHeight(r++)) {
        for (int c = 0; c < table.GetColumnCount(); ++c) {
          int row = -1, column = -1;
          QRect cell;
          QVERIFY(header.CellAt(QPoint(view.columnViewportPosition(c) + 1, top + 1), row, column, cell));
          if (row != r || column != c) continue;  // inside a merge drawn from another cell
          const QString text = QString::fromStdString(table.ItemTextRef(r, c));
          const QFontMetrics metrics(header.CellFont(r, c));
          const QRect room = cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0);
          const QRect needed = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
          const QString what = where + QStringLiteral("heading \"%1\" needs %2 x %3, has %4 x %5")
                                           .arg(text)
                                           .arg(needed.width())
                                           .arg(needed.height())
                                           .arg(room.width())
                                           .arg(room.height());
          QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(), qPrintable(what));
          QVERIFY2(needed.height() <= metrics.height() + metrics.lineSpacing(), qPrintable(what));
          QVERIFY2(header.TextIsWhole(r, c, cell), qPrintable(what));
        }
      }
      const ReportGridModel& model = view.GridModel();
      for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
          const QModelIndex index = model.index(r, c);
          const QString text = index.data().toString();
          if (text.isEmpty()) continue;
          QStyleOptionViewItem option;
          option.rect = view.visualRect(index);
          const QVariant font = index.data(Qt::FontRole);
          option.fontMetrics = QFontMetrics(font.isValid() ? font.value<QFont>() : view.font());
          QVERIFY2(!ReportCellDelegate::TextIsCut(option, text),
                   qPrintable(where + QStringLiteral("\"%1\" in %2 px").arg(text).arg(option.rect.width())));
        }

      const ReportPrintout printout(table, PrintHeading{}, window->FontA());
      // A4 inside margins of 12 mm, upright and across, in 96 dpi pixels.
      for (const QSizeF page : {QSizeF(703, 1032), QSizeF(1032, 703)}) {
        const PrintPageGeometry paper = printout.Geometry(page.width(), page.height());
        for (int r = 0; r < table.GetRowCount(); ++r)
          for (int c = 0; c < table.GetColumnCount(); ++c) {
            int originRow = r, originColumn = c;
            table.GetMergeOrigin(r, c, originRow, originColumn);
            if (originRow != r || originColumn != c || table.GetColumnWidth(c) <= 0) continue;
            QVERIFY2(printout.TextIsWhole(paper, r, c),
                     qPrintable(where + QStringLiteral("on paper %1 px wide, \"%2\" in column %3")
                                            .arg(page.width())
                                            .arg(QString::fromStdString(table.ItemTextRef(r, c)))
                                            .arg(c)));
          }
      }
    }
    const QFontMetrics captions(window->FontA());
    const int captionWidth = window->Session().skin.GetWidth(SKIN_TEXT, TXT_RuleDrive1);
    for (const RuleCaption& caption : window->Session().ruleCaptions)
      for (const std::string& line : {caption.rule, caption.dates})
        QVERIFY2(captions.horizontalAdvance(QString::fromStdString(line)) <= captionWidth, line.c_str());
  }

  void CancelInTheMiddleKeepsTheDialogUntilTheWorkerEnds() {
    auto window = Open();
    bool dialogOpenAfterCancel = false;
    // The worker waits at the first step until Cancel was clicked: on a busy
    // machine it could otherwise end the small run before the click.
    QSemaphore clicked;
    connect(&window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this, [&](const QString& step) {
      if (!step.endsWith(QStringLiteral("(1/5)"))) return;
      CWaitDlg* dialog = window->Runs().Dialog();
      QTest::mouseClick(&dialog->CancelButton(), Qt::LeftButton);
      dialogOpenAfterCancel = dialog->isVisible();
      clicked.release();
    });
    connect(
        &window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this,
        [&](const QString& step) {
          if (step.endsWith(QStringLiteral("(1/5)"))) clicked.tryAcquire(1, 30000);
        },
        Qt::DirectConnection);
    RunOutcome outcome = RunOutcome::Done;
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16), &outcome));
    QCOMPARE(outcome, RunOutcome::Cancelled);
    QVERIFY(dialogOpenAfterCancel);
    QVERIFY(window->isEnabled());
    QCOMPARE(window->CurrentTab(), -1);
    QCOMPARE(cancelRequested.load(), 0);
    QCOMPARE(services_.messages, QStringList());
  }

  void RangeWithoutSamplesIsTold() {
    auto window = Open();
    QVERIFY(Run(*window, QDate(2020, 1, 1), QDate(2020, 1, 2)));
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY2(services_.messages[0].startsWith(SkinText(data_, "SelectionDateError") + "\n"),
             qPrintable(services_.messages[0]));
  }

  void EscapeAndEnterKeepTheWindowOpen() {
    auto window = Open();
    window->CarField().setFocus();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(&window->CarField(), key);
      QTest::keyClick(window.get(), key);
    }
    QVERIFY(window->isVisible());
  }

  // The title link opens the program's own page, shipped with it; About
  // tells the version and where that page is.
  void TitleLinkOpensTheProgramsPage() {
    auto window = Open();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->TitleLinkRect().center());
    QCOMPARE(services_.opened.size(), 1);
    const QString page = services_.opened[0].toLocalFile();
    QCOMPARE(QFileInfo(page).canonicalFilePath(), QFileInfo(data_ + SkinText(data_, "TITLEURL")).canonicalFilePath());
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly) && file.readAll().contains("Quorvan Analysis"));
    QVERIFY(window->AboutButton().isVisible());
    QTest::mouseClick(&window->AboutButton(), Qt::LeftButton);
    QCOMPARE(services_.messages.size(), 1);
    QVERIFY(services_.messages[0].contains(QStringLiteral("Version " QUORVAN_VERSION)));
    QVERIFY(services_.messages[0].contains(QDir::toNativeSeparators(page)));
  }

  void CloseKeepsTheLastRunKeys() {
    SetConfig("LastRunDay", "19700101");  // a day before any clock this runs under
    {
      auto window = Open();
      window->FormEdit(report_form::Company).setText(QStringLiteral("ACME 運送"));
      QTest::mouseClick(&window->Button(BTN_Close), Qt::LeftButton, {}, window->Button(BTN_Close).rect().center());
      QVERIFY(!window->isVisible());
      QCOMPARE(window->result(), int(QDialog::Accepted));
    }
    const std::string config = (data_ + "/Config.ini").toStdString();
    QCOMPARE(QString::fromStdString(ReadProfileString(config, "Config", "CompanyName", "", 1023)),
             QStringLiteral("ACME 運送"));
    QCOMPARE(QString::fromStdString(ReadProfileString(config, "Config", "LastRunDay", "", 1023)),
             QString::fromStdString(TodayText()));
  }

  void NoDisplayIsFoundOut() {
    struct Case {
      const char *platform, *display, *wayland;
      bool missing;
    };
    const Case cases[] = {{"", "", "", true},           {"", ":0", "", false},
                          {"", "", "wayland-0", false}, {"xcb", "", "wayland-0", true},
                          {"wayland", ":0", "", true},  {"offscreen", "", "", false}};
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    for (const Case& c : cases) {
      qputenv("QT_QPA_PLATFORM", c.platform);
      qputenv("DISPLAY", c.display);
      qputenv("WAYLAND_DISPLAY", c.wayland);
      QCOMPARE(MissingDisplayReason() != nullptr, c.missing);
    }
    qputenv("QT_QPA_PLATFORM", saved[0]);
    qputenv("DISPLAY", saved[1]);
    qputenv("WAYLAND_DISPLAY", saved[2]);
  }

  // After a run the page draws the analysed route with one marker per event,
  // and a click on a marker or the line selects the row of its sample.
  void MapShowsTheRouteAndClicksSelectRows() {
    auto window = Open();
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
    RunOutcome outcome{};
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16), &outcome));
    QCOMPARE(outcome, RunOutcome::Done);
    AnalysisSession& session = window->Session();
    quorvan::EventInputs in{&session.track, &session.settings, session.range, &session.oilInfos, &session.oilGps};
    const std::vector<quorvan::TrackEvent> events = quorvan::BuildTrackEvents(in);
    const quorvan::RouteModel route = quorvan::BuildRouteModel(in, events, session.style);
    QCOMPARE(window->RunDrives().size(), size_t{9});  // three drives on each of three days
    QCOMPARE(route.recordings, 9);

    auto summary = [&] { return PageValue(*window, "routeSummary()").toMap(); };
    QVERIFY(QTest::qWaitFor([&] { return summary().value("segments").toInt() > 0; }, 10000));
    const QVariantMap page = summary();
    QVERIFY(page.value("channel").toBool());
    QCOMPARE(page.value("segments").toInt(), static_cast<int>(route.pieces.size()));
    QCOMPARE(page.value("markers").toInt(), static_cast<int>(route.markers.size()));
    // One marker per event of the list, over-speed stretches once.
    const QVariantMap kinds = page.value("kinds").toMap();
    for (quorvan::EventKind kind :
         {quorvan::EventKind::DriveStart, quorvan::EventKind::DriveEnd, quorvan::EventKind::Stop,
          quorvan::EventKind::Acceleration, quorvan::EventKind::Braking, quorvan::EventKind::OverSpeedStart}) {
      const auto count = std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; });
      QCOMPARE(kinds.value(quorvan::EventKindName(kind)).toInt(), static_cast<int>(count));
    }
    QCOMPARE(kinds.value("drive-start").toInt(), 9);
    QVERIFY(kinds.value("stop").toInt() > 0);
    QVERIFY(page.value("points").toInt() < session.track.GetSize());

    // A stop's marker selects its row of the parking table.
    window->ShowReportTab(TAB_PARK, window->CurrentTab());
    int stopMarker = -1;
    for (size_t k = 0; k < route.markers.size() && stopMarker < 0; ++k)
      if (route.markers[k].kind == quorvan::EventKind::Stop) stopMarker = static_cast<int>(k);
    QSignalSpy selected(window.get(), &CHalvernDlg::RowSelectedFromMap);
    QVERIFY(PageValue(*window, QStringLiteral("clickRouteMarker(%1)").arg(stopMarker)).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(selected.count(), 1, 5000);
    QCOMPARE(selected.at(0).at(0).toInt(), int{TAB_PARK});
    const int row = selected.at(0).at(1).toInt();
    const ReportGrid& park = session.reports.grids[TAB_PARK];
    QCOMPARE(park.GetItemData(row, 3), route.markers[static_cast<size_t>(stopMarker)].at.sample);
    QCOMPARE(window->Grid(TAB_PARK).SelectedTableRow(), row);

    // A point of the line on the drive tab selects the start row of its drive
    // and charts that drive.
    window->ShowReportTab(TAB_DRIVE, window->CurrentTab());
    const int lastPiece = static_cast<int>(route.pieces.size()) - 1;
    const int sample = PageValue(*window, QStringLiteral("clickRouteLine(%1)").arg(lastPiece)).toInt();
    QTRY_COMPARE_WITH_TIMEOUT(selected.count(), 2, 5000);
    const int driveRow = selected.last().at(1).toInt();
    const ReportGrid& drives = session.reports.grids[TAB_DRIVE];
    QCOMPARE(drives.GetItemData(driveRow, 2), window->RunDrives().back().first);
    QVERIFY(sample >= window->RunDrives().back().first && sample <= window->RunDrives().back().last);
    QCOMPARE(window->ChartedDrive(), 8);
    QCOMPARE(window->Chart().Profile().firstSample, window->RunDrives().back().first);

    // A click on a row charts the drive of that row.
    window->OnGridClick(TAB_DRIVE, drives.GetFixedRowCount() + 4, 1);  // the third drive's start
    QCOMPARE(window->ChartedDrive(), 2);
    QVERIFY(window->Chart().isVisible());
    window->ShowReportTab(TAB_FUEL, window->CurrentTab());
    QVERIFY(window->Chart().isHidden());
  }

  // The map, the chart, the legend and the captions show the committed run,
  // or nothing and say why: while a run goes, after a run that found nothing
  // in its range, after a cancel. A click counts only on the run shown.
  void ViewsShowTheCommittedRunOrSayWhyNot() {
    auto window = Open();
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return PageValue(*window, "routeSummary().channel").toBool(); }, 10000));
    RunViewPresenter& views = window->Views();
    QSignalSpy selected(window.get(), &CHalvernDlg::RowSelectedFromMap);
    auto page = [&] { return PageValue(*window, "routeSummary()").toMap(); };
    auto pageShows = [&](int id) {
      return QTest::qWaitFor([&] { return page().value("id").toInt() == id && page().value("note") == QString(); },
                             10000);
    };
    QStringList notesDuringRuns;
    connect(&window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this,
            [&] { notesDuringRuns << views.Note(); });

    // A run: the whole route in view, its markers clustered where they crowd.
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    QCOMPARE(views.State(), RunViewPresenter::Showing::Run);
    const int firstRoute = views.RouteId();
    QVERIFY(pageShows(firstRoute));
    QVariantMap shown = page();
    QVERIFY(shown.value("legend").toBool());
    QVERIFY(shown.value("fitted").toBool());
    QVERIFY(PageValue(*window, "map.getBounds().contains(routeState.bounds)").toBool());
    QVERIFY(QTest::qWaitFor([&] { return page().value("markersInClusters").toInt() > 0; }, 5000));
    QVERIFY(!window->Chart().Profile().points.empty());
    QVERIFY(window->Chart().Note().isEmpty());
    QCOMPARE(notesDuringRuns.value(0), SkinMessage(window->Session().skin, MSG_ViewRunning));

    struct Case {
      const char* name;
      QDate from, to;
      bool cancel;
      RunViewPresenter::Showing showing;
      QString note;
      bool table;
    };
    const QString noData = QString::fromStdString(NoRecordingInRangeText(window->Session()));
    const Case cases[] = {
        {"no sample in range", QDate(2020, 1, 1), QDate(2020, 1, 2), false, RunViewPresenter::Showing::NoData,
         SkinText(data_, "SelectionDateError") + "\nThe analysed logs hold recordings from 12/14/26 to 12/16/26.",
         true},
        {"cancelled", QDate(2026, 12, 14), QDate(2026, 12, 16), true, RunViewPresenter::Showing::Cancelled,
         SkinMessage(window->Session().skin, MSG_ViewCancelled), false},
    };
    Q_UNUSED(noData);
    for (const Case& c : cases) {
      QSemaphore clicked;
      QMetaObject::Connection cancel, hold;
      if (c.cancel) {
        cancel = connect(&window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this, [&] {
          window->Runs().Dialog()->CancelButton().click();
          clicked.release();
        });
        hold = connect(
            &window->Runs().Signals(), &QueuedRunObserver::StepLineChanged, this,
            [&](const QString& step) {
              if (step.endsWith(QStringLiteral("(1/5)"))) clicked.tryAcquire(1, 30000);
            },
            Qt::DirectConnection);
      }
      services_.messages.clear();
      QVERIFY2(Run(*window, c.from, c.to), c.name);
      disconnect(cancel);
      disconnect(hold);
      QCOMPARE(views.State(), c.showing);
      QCOMPARE(views.Note(), c.note);
      QVERIFY2(QTest::qWaitFor([&] { return page().value("note").toString() == c.note; }, 10000), c.name);
      QVERIFY2(!page().value("legend").toBool(), c.name);
      QCOMPARE(window->Chart().Note(), c.note);
      QVERIFY(window->Chart().Profile().points.empty());
      QCOMPARE(window->Grid(TAB_DRIVE).isVisible(), c.table);
      QCOMPARE(window->Chart().isVisible(), c.table);
      // Neither the route still held by the page nor a click on it reaches a table.
      emit window->Map().Route().SampleSelected(firstRoute, 10);
      window->Map().Route().selectSample(views.RouteId(), 10);
      emit window->Chart().SampleClicked(10);
      QCOMPARE(selected.count(), 0);
      // After a cancel no tab shows a table.
      QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->TabRect(TAB_PARK).center());
      QCOMPARE(window->CurrentTab() == TAB_PARK, c.table);
    }

    // The next run is shown whole again, under a route of its own; a click
    // on the route of before counts no more.
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    QVERIFY(views.RouteId() > firstRoute);
    QVERIFY(pageShows(views.RouteId()));
    window->ShowReportTab(TAB_DRIVE, window->CurrentTab());
    window->Map().Route().selectSample(firstRoute, 10);
    QTest::qWait(50);
    QCOMPARE(selected.count(), 0);
    window->Map().Route().selectSample(views.RouteId(), window->RunDrives().back().first + 5);
    QCOMPARE(selected.count(), 1);
  }

  // Before a run only what can act is enabled, the others saying why; the
  // focus starts on Browse and moves to Run once logs are picked, Enter in
  // the fields runs, and the arrow keys carry the map and the chart along.
  void ControlsThatCannotActSayWhy() {
    auto window = Open();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(QApplication::focusWidget(), &window->Button(BTN_Browse));
    const CSkinManager& skin = window->Session().skin;
    struct State {
      MainButton button;
      bool enabled;
      int reason;  // a UI_MESSAGE key, -1 for none
    };
    auto expect = [&](const char* when, std::initializer_list<State> states) {
      for (const State& s : states) {
        CImgButton& button = window->Button(s.button);
        QVERIFY2(button.isEnabled() == s.enabled, when);
        QVERIFY2(s.reason < 0 || button.toolTip().endsWith(SkinMessage(skin, s.reason)), qPrintable(button.toolTip()));
      }
    };
    expect("at start", {{BTN_Print, false, MSG_NeedsRun},
                        {BTN_TextExport, false, MSG_NeedsRun},
                        {BTN_Play, false, MSG_NeedsLogs},
                        {BTN_Setup, true, -1},
                        {BTN_Browse, true, -1}});
    // A disabled button still tells why when the mouse rests on it.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), window->Button(BTN_Print).mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&window->Button(BTN_Print), &help);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(SkinMessage(skin, MSG_NeedsRun)));

    services_.files = SampleLogs(data_);
    window->StartPicker().setDate(QDate(2026, 12, 14));
    window->EndPicker().setDate(QDate(2026, 12, 16));
    window->OnBrowse();
    QCOMPARE(QApplication::focusWidget(), &window->Button(BTN_Play));
    expect("logs picked", {{BTN_Play, true, -1}});
    window->CarField().setFocus();
    QSignalSpy ended(window.get(), &CHalvernDlg::RunEnded);
    QTest::keyClick(&window->CarField(), Qt::Key_Return);
    QVERIFY(ended.wait(60000));
    QCOMPARE(window->CurrentTab(), int(TAB_DRIVE));
    expect("after a run", {{BTN_Print, true, -1}, {BTN_TextExport, true, -1}});
    window->ShowReportTab(TAB_SPEED, window->CurrentTab());
    expect("on the report form", {{BTN_Print, false, MSG_NeedsTable}, {BTN_TextExport, false, MSG_NeedsTable}});

    // Down in the drive table: the map's marker goes to the next row's place
    // and the chart to its drive.
    window->ShowReportTab(TAB_DRIVE, window->CurrentTab());
    QVERIFY(QTest::qWaitFor([&] { return window->Map().IsPageLoaded(); }, 20000));
    ReportGridView& grid = window->Grid(TAB_DRIVE);
    const ReportGrid& table = window->Session().reports.grids[TAB_DRIVE];
    grid.setFocus();
    grid.SelectTableCell(table.GetFixedRowCount(), 0);
    for (int step = 0; step < 2; ++step) QTest::keyClick(&grid, Qt::Key_Down);
    const int row = table.GetFixedRowCount() + 2;  // the second drive's start
    QCOMPARE(grid.SelectedTableRow(), row);
    QCOMPARE(window->ChartedDrive(), 1);
    const CGps& sample = window->Session().track[table.GetItemData(row, 2)];
    const double latitude = NmeaToDegrees(sample.latitude * 0.01f);
    QVERIFY(QTest::qWaitFor(
        [&] { return qAbs(PageValue(*window, "marker.getLatLng().lat").toDouble() - latitude) < 1e-5; }, 5000));
    // Enter on a focused button presses it.
    window->Button(BTN_Browse).setFocus();
    services_.files = {SampleLogs(data_).front()};
    QTest::keyClick(&window->Button(BTN_Browse), Qt::Key_Return);
    QCOMPARE(int(window->Session().recordings.size()), 1);
  }

  // The folder, the period and the vehicle come back at the next start.
  void TheLastSelectionComesBackAtStart() {
    {
      auto window = Open();
      services_.files = SampleLogs(data_);
      window->OnBrowse();
      window->StartPicker().setDate(QDate(2026, 12, 15));
      window->EndPicker().setDate(QDate(2026, 12, 16));
      window->CarField().setText(QStringLiteral("品川 500 あ 12-34"));
      window->OnClose();
    }
    auto window = Open();
    QCOMPARE(window->StartPicker().date(), QDate(2026, 12, 15));
    QCOMPARE(window->EndPicker().date(), QDate(2026, 12, 16));
    QCOMPARE(window->CarField().text(), QStringLiteral("品川 500 あ 12-34"));
    QCOMPARE(window->RecordingField().placeholderText(), data_ + "/logs");
    window->OnBrowse();
    QCOMPARE(services_.folder, data_ + "/logs");
  }

  // What comes from data shows as it is, never as markup: an address in a
  // tooltip, a file name in a message box or the progress dialog.
  void DataShowsAsPlainText() {
    const QString address = QStringLiteral("<i>東京都</i> & 1-2");
    QTextDocument tip;
    tip.setHtml(PlainTip(address));
    QCOMPARE(tip.toPlainText(), address);
    QCOMPARE(PlainTip(QStringLiteral("a line\nand another")), QStringLiteral("a line\nand another"));
    QCOMPARE(MakeMessageBox(nullptr, address, MessageIcon::Warning)->textFormat(), Qt::PlainText);
    auto window = Open();
    QCOMPARE(window->PickedNote().textFormat(), Qt::PlainText);
  }

  // The report form shows the period's dates, as the tables write dates, as
  // soon as a picker changes.
  void TheReportFormFollowsThePickers() {
    auto window = Open();
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    window->ShowReportTab(TAB_SPEED, window->CurrentTab());
    const QImage before = window->grab().toImage();
    window->StartPicker().setDate(QDate(2026, 12, 15));
    QCOMPARE(window->StartDateText(), QStringLiteral("12/15/26"));
    QTest::qWait(50);
    QVERIFY(window->grab().toImage() != before);
  }
};

int main(int argc, char** argv) {
  PrepareDesktopProcess();
  QApplication app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "main_window_test.moc"
