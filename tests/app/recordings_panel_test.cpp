// The recordings and the period of the main window: what the fields say,
// Browse keeping twenty logs, Play without recordings, and the selection that
// comes back at the next start.
#include <QAccessible>
#include <QAccessibleInterface>

#include <algorithm>

#include "app/run_host.h"
#include "app/setting_dlg.h"
#include "app/tables_panel.h"
#include "base/local_time.h"
#include "tests/app/main_window_fixture.h"

using namespace quorvan;

class RecordingsPanelTest : public QObject, public MainWindowFixture {
  Q_OBJECT
 private slots:
  void init() { Prepare(); }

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
        {&window->Recordings().RecordingField(), TXT_SelDrvFileEdit, fileText("UI_MESSAGE", "FieldRecordings")},
        {&window->Recordings().CarField(), TXT_CarInfoEdit, fileText("UI_MESSAGE", "FieldVehicle")},
        {&window->Recordings().StartPicker(), TXT_SelDrvTimeStart, fileText("UI_MESSAGE", "FieldPeriodFrom")},
        {&window->Recordings().EndPicker(), TXT_SelDrvTimeEnd, fileText("UI_MESSAGE", "FieldPeriodTo")}};
    for (int f = 0; f < report_form::kFieldCount; ++f) {
      const QString label = fileText("UI_MESSAGE", SkinMessageKeyName(report_form::LabelKeyOf(f)));
      const bool part = f >= report_form::CarNumber1 && f <= report_form::CarNumber3;
      fields.push_back({&window->Tables().FormEdit(f), report_form::SkinKeyOf(f), part ? QString() : label});
      if (part) QVERIFY2(window->Tables().FormEdit(f).accessibleName().contains(label), qPrintable(label));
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
    window->Recordings().OnBrowse();
    QCOMPARE(window->Recordings().RecordingField().toolTip(),
             fileText("UI_TIP", "SelDrvFileEdit") + "\n" + services_.files.first());
  }

  // Browse keeps twenty of the logs picked, and says so under itself; the
  // field shows a long path from its start.
  void BrowseKeepsTwentyOfTwentyFive() {
    auto window = Open();
    for (int i = 0; i < 25; ++i) services_.files << QStringLiteral("/cards/day/%1.gog").arg(i, 2, 10, QLatin1Char('0'));
    window->Recordings().OnBrowse();
    const auto& chosen = window->Session().recordings;
    QCOMPARE(int(chosen.size()), 20);
    QCOMPARE(chosen.front(), std::string("/cards/day/00.gog"));
    QCOMPARE(chosen.back(), std::string("/cards/day/19.gog"));
    QCOMPARE(window->Recordings().RecordingField().text(), QStringLiteral("/cards/day"));
    QCOMPARE(window->Recordings().RecordingField().cursorPosition(), 0);
    QVERIFY(window->Recordings().PickedNote().isVisible());
    QCOMPARE(window->Recordings().PickedNote().toolTip(), QStringLiteral("20 of the 25 logs picked are analysed"));
    services_.files = {QStringLiteral("/cards/day/07.gog")};
    window->Recordings().OnBrowse();
    QCOMPARE(window->Recordings().RecordingField().text(), QStringLiteral("/cards/day/07.gog"));
    QVERIFY(window->Recordings().PickedNote().isHidden());
    services_.files.clear();  // cancelled: nothing changes
    window->Recordings().OnBrowse();
    QCOMPARE(int(window->Session().recordings.size()), 1);
  }

  void PlayWithoutRecordingsOnlyResetsTheTimes() {
    auto window = Open();
    window->Recordings().StartPicker().setDate(QDate(2026, 12, 14));
    window->Recordings().SetPickerTimes(5, 6, 7, 8);
    window->OnPlay();
    QVERIFY(!window->Runs().IsRunning());
    const std::tm start = LocalCalendar(window->Recordings().PickerTime(false));
    const std::tm end = LocalCalendar(window->Recordings().PickerTime(true));
    QCOMPARE(start.tm_hour * 3600 + start.tm_min * 60 + start.tm_sec, 0);
    QCOMPARE(end.tm_hour * 3600 + end.tm_min * 60 + end.tm_sec, 23 * 3600 + 59 * 60 + 59);
    QCOMPARE(window->CurrentTab(), -1);
  }

  // The folder, the period and the vehicle come back at the next start.
  void TheLastSelectionComesBackAtStart() {
    {
      auto window = Open();
      services_.files = SampleLogs(data_);
      window->Recordings().OnBrowse();
      window->Recordings().StartPicker().setDate(QDate(2026, 12, 15));
      window->Recordings().EndPicker().setDate(QDate(2026, 12, 16));
      window->Recordings().CarField().setText(QStringLiteral("品川 500 あ 12-34"));
      window->OnClose();
    }
    auto window = Open();
    QCOMPARE(window->Recordings().StartPicker().date(), QDate(2026, 12, 15));
    QCOMPARE(window->Recordings().EndPicker().date(), QDate(2026, 12, 16));
    QCOMPARE(window->Recordings().CarField().text(), QStringLiteral("品川 500 あ 12-34"));
    QCOMPARE(window->Recordings().RecordingField().placeholderText(), data_ + "/logs");
    window->Recordings().OnBrowse();
    QCOMPARE(services_.folder, data_ + "/logs");
  }
};

QUORVAN_WINDOW_TEST_MAIN(RecordingsPanelTest)
#include "recordings_panel_test.moc"
