// The main window's commands, each driven through the real widgets of the
// window and of its dialogs, offscreen, on a copy of the shipped data.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolTip>

#include <sqlite3.h>

#include "analysis/fuel_table.h"
#include "app/commands_panel.h"
#include "app/map_chart_panel.h"
#include "app/recordings_panel.h"
#include "app/run_host.h"
#include "app/sel_drive_dlg.h"
#include "app/setting_dlg.h"
#include "app/tables_panel.h"
#include "app/video_player.h"
#include "export/text_export.h"
#include "tests/app/window_fixture.h"
#include "tests/support/fake_card_tree.h"

using namespace quorvan;

namespace {

// Begins with a slash because it is appended directly to a card's mount point.
const QString kRelative = QStringLiteral("/CONFIG/DEVICE.CFG");

QString IniValue(const QString& configPath, const QString& key) {
  // Gives the value of the first line that starts with the key and "=", whatever section it is in.
  // The "=" keeps a longer key with the same beginning from matching, and trimming removes a
  // carriage return. A key that is absent gives "<missing>", which cannot be confused with a key
  // whose value is empty.
  const QStringList lines = QString::fromUtf8(FileBytes(configPath)).split(QLatin1Char('\n'));
  for (const QString& line : lines)
    if (line.startsWith(key + "=")) return line.mid(key.size() + 1).trimmed();
  return QStringLiteral("<missing>");
}

// Puts four bytes together with the lowest first: 1E 00 00 00 gives 30. The loop starts at the
// highest byte and shifts it up. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended over the others. The array has to hold at least offset + 4 bytes.
uint32_t DeviceValue(const QByteArray& bytes, int offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

// The non-empty cells of the report sheet, "ref<TAB>kind<TAB>text", read by
// an independent reader.
QStringList WorkbookCells(const QString& path) {
  // If Python does not start or the reader fails, the output is empty and so is the list, which
  // makes the checks for expected cells fail instead of being skipped.
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QUORVAN_WORKBOOK_READER), QStringLiteral("cells"), path, QStringLiteral("EMS_DATA")});
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The "-" sends the text to standard output, and -layout keeps the cells of a row side by side.
// Without pdftotext the result is empty, and the checks for contained text fail.
QString PdfText(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// The tests share one object, so each begins with Open, or with EditAFillUpAndHoldTheDatabase,
// which calls it, to get a new data folder, card tree, scripted services and window. A test then
// queues dialog handlers and file names in services_, gives a command, and compares what the
// services recorded with Config.ini, the card, fuel.db or the written file. Commands that end in a
// run go through RunAndWait, since their results are there only once the run has ended.
class CommandsTest : public QObject {
  Q_OBJECT

 private:
  // A window over a fresh copy of the data, with the sample logs of the
  // first day chosen (or all of them) and, optionally, a run done.
  // configValues replace lines of the shipped Config.ini ("Key" -> value);
  // the start's messages are kept in startMessages_.
  void Open(bool allDays = false, const QString& skin = QStringLiteral("/skin/English.ini"),
            const QMap<QString, QString>& configValues = {}) {
    // The window is closed before its folders are deleted and before services_, to which it holds
    // a pointer, is given a new value.
    window_.reset();
    data_ = std::make_unique<QTemporaryDir>();
    machine_ = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyShippedData(data_->path(), skin));
    // Only lines already present are replaced: a key that the shipped file lacks is not added.
    // This has to happen before the window is constructed, so that its start meets the changed
    // values.
    if (!configValues.isEmpty()) {
      QStringList lines = QString::fromUtf8(FileBytes(ConfigPath())).split(QLatin1Char('\n'));
      for (QString& line : lines)
        for (auto v = configValues.begin(); v != configValues.end(); ++v)
          if (line.startsWith(v.key() + "=")) line = v.key() + "=" + v.value();
      // The file is flushed and closed when this block ends, well before the window is made.
      QFile file(ConfigPath());
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    tree_ = std::make_unique<FakeCardTree>(machine_->path().toStdString());
    // Assigning a fresh object drops handlers, answers and counters left by the previous test,
    // while its address stays the same.
    services_ = ScriptedServices{};
    const QStringList days = allDays ? QStringList{"20261214", "20261215", "20261216"} : QStringList{"20261214"};
    // A log's name starts with its date, so 20261214_081000.gog belongs to the day 20261214.
    // Sorting by name therefore also sorts by time.
    for (const QFileInfo& log : QDir(data_->filePath("logs")).entryInfoList({"*.gog"}, QDir::Files, QDir::Name))
      if (days.contains(log.fileName().left(8))) services_.logs << log.absoluteFilePath();
    DesktopEnvironment environment;
    environment.services = &services_;
    environment.network = &offline_;
    environment.cardRoots = tree_->Roots();
    window_ = std::make_unique<CHalvernDlg>(data_->path(), environment);
    window_->show();
    window_->Recordings().StartPicker().setDate(QDate(2026, 12, 14));
    window_->Recordings().EndPicker().setDate(QDate(2026, 12, allDays ? 16 : 14));
    // The browse command is answered with services_.logs, which is why the list was filled above.
    // The run itself is left to Play.
    window_->Recordings().OnBrowse();
    // The messages are copied before they are cleared, so the test of bad thresholds can still
    // read what was said at the start.
    startMessages_ = services_.MessageTexts();
    services_.messages.clear();  // the start's own (no map without a network)
  }

  void Play() {
    // Returns after the run has ended, so callers can read the reports straight away. Like the
    // other checks in helpers, a failed QVERIFY leaves just the helper, and the calling test goes
    // on unless it asks.
    QVERIFY(RunAndWait(*window_, [&] { window_->OnPlay(); }));
  }

  void Save(const QPixmap& picture, const QString& name) {
    QVERIFY(!picture.isNull());
    // The picture lies in the temporary data folder, which the next Open deletes, so it is handed
    // to KeepForLooking at once.
    const QString path = data_->filePath(name);
    QVERIFY(picture.save(path));
    KeepForLooking(path, name);
  }

  // Opens the editor of a cell of a table view, as a double click does.
  static QWidget* OpenEditor(ReportGridView& view, int modelRow, int column) {
    // Model rows do not count the heading row of the report grid: model row 1 is grid row 2. The
    // result is null when the cell cannot be edited, so callers check the pointer before typing
    // into it.
    const QModelIndex index = view.model()->index(modelRow, column);
    view.setCurrentIndex(index);
    view.edit(index);
    return view.indexWidget(index);
  }

  // The fill-ups of a car as the database holds them: date, time, quantity.
  static QList<QStringList> FuelRows(const QString& path, const char* car) {
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    // Opened for reading only, through a connection of its own, so it sees what has been committed
    // and not what the window still holds. A file that cannot be opened gives an empty list.
    if (sqlite3_open_v2(qPrintable(path), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT o_date, o_time, o_qty FROM oil WHERE o_carinfo = ? ORDER BY o_date, o_time", -1,
                       &query, nullptr);
    // SQLITE_STATIC makes SQLite use the caller's string without copying it; that holds because
    // the statement is finalized before this function returns.
    sqlite3_bind_text(query, 1, car, -1, SQLITE_STATIC);
    // SQLite's text pointers are valid only until the next step, so they are copied into QStrings
    // here. Quantities are printed with up to six significant digits and no trailing zeros: 40.0
    // becomes "40" and 12.5 stays "12.5".
    while (sqlite3_step(query) == SQLITE_ROW)
      rows.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))),
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))),
                      QString::number(sqlite3_column_double(query, 2), 'g', 6)});
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
  }
  QString ConfigPath() const { return data_->filePath("Config.ini"); }

  // After a run of every day, on the fuel tab: the second fill-up's fuel
  // typed as 7.25, then the database held by another program until
  // ReleaseTheDatabase.
  void EditAFillUpAndHoldTheDatabase(const QString& skin = QStringLiteral("English")) {
    // The skin name is a bare name here, such as "Japanese", and is turned into the path that Open
    // expects.
    Open(true, "/skin/" + skin + ".ini");
    Play();
    window_->ShowReportTab(TAB_FUEL, window_->CurrentTab());
    ReportGridView& view = window_->Tables().Grid(TAB_FUEL);
    // Model row 2 is the third of the sample fill-ups, the one on grid row 3 and at index 2 of
    // FuelRows; the tests that follow look for 7.25 in those places.
    auto* quantity = qobject_cast<QLineEdit*>(OpenEditor(view, 2, FUEL_COL_QUANTITY));
    QVERIFY(quantity);
    quantity->selectAll();
    QTest::keyClicks(quantity, "7.25");
    // Committed before the database is locked, so the edit is in the grid and the later save has
    // something to write.
    view.CommitEdit();
    QCOMPARE(sqlite3_open(qPrintable(data_->filePath("fuel.db")), &held_), SQLITE_OK);
    // EXCLUSIVE takes the lock at once instead of at the first write, so from here on a save by
    // the window has to wait.
    QCOMPARE(sqlite3_exec(held_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void ReleaseTheDatabase() {
    // Rolling back leaves the file as it was. The pointer is cleared so that it never refers to a
    // closed connection.
    sqlite3_exec(held_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(held_);
    held_ = nullptr;
  }
  // SaveOil, back at once while the save waits for the held database: its
  // line shows in the progress dialog, which is returned.
  CWaitDlg* SaveWhileTheDatabaseIsHeld() {
    // Gives null if no run is under way after the command, if there is no dialog, or if the saving
    // line does not appear in time. The line is compared with the skin's own message, so this
    // works in either language.
    window_->OnSaveOil();
    if (!window_->Runs().IsRunning()) return nullptr;
    CWaitDlg* dialog = window_->Runs().Dialog();
    const QString saving = QString::fromStdString(window_->Session().skin.GetMessage(MSG_FuelSaving));
    return dialog && WaitUntil([&] { return dialog->StepLine() == saving; }) ? dialog : nullptr;
  }
  std::string UsbCard(const std::string& disk, const char* devicePath, const std::string& number,
                      const std::string& folder) {
    // The disk and the mount have to share the device number. The result is the mount point, which
    // the messages and the device file's path are built from.
    tree_->AddDisk(disk, devicePath, number, true);
    return tree_->Mount(number, folder, "/dev/" + disk);
  }

  // A settings dialog handler: sets the over-speed threshold, then SAVE.
  static std::function<int(QDialog&)> SaveWithEcoSpeed(const QString& speed) {
    // The text is captured by value, because the handler is called long after this function has
    // returned. Typing goes through real key presses, so the field's own rules apply, and the
    // click on SAVE ends the dialog and sets the result handed back.
    return [speed](QDialog& dialog) {
      auto& settings = dynamic_cast<CSettingDlg&>(dialog);
      QLineEdit& field = settings.Field(settings::EcoSpeed);
      field.selectAll();
      QTest::keyClicks(&field, speed);
      settings.SaveButton().click();
      return dialog.result();
    };
  }

  // The window is declared below what it uses, so on destruction it goes first, before the
  // services, the tree and the folders.
  std::unique_ptr<QTemporaryDir> data_, machine_;
  std::unique_ptr<FakeCardTree> tree_;
  ScriptedServices services_;
  Offline offline_;
  std::unique_ptr<CHalvernDlg> window_;
  // The second connection that plays the other program; null except between
  // EditAFillUpAndHoldTheDatabase and ReleaseTheDatabase.
  sqlite3* held_ = nullptr;
  QStringList startMessages_;

 private slots:
  void setupWritesConfigIniAndACardWithoutTheFileOrItsFolder() {
    Open();
    // The card is added after Open, since Open builds a new and empty tree.
    const std::string card = UsbCard("sdb", kUsbReader, "8:16", "CARD");
    Play();
    // Both values are taken before setup, because the run that follows SAVE fills the captions and
    // grids again.
    const QString captionBefore = QString::fromStdString(window_->Session().ruleCaptions[TAB_OVERSPEED].rule);
    const int overSpeedRows = window_->Session().reports.grids[TAB_OVERSPEED].GetRowCount();
    services_.dialogHandlers.push_back(SaveWithEcoSpeed(QStringLiteral("30")));
    // A run has already been done, so saving starts another one; waiting for it makes the new
    // reports ready for the checks below.
    QVERIFY(RunAndWait(*window_, [&] { window_->Commands().OnSetup(); }));
    QCOMPARE(IniValue(ConfigPath(), "EcoSpeed"), QStringLiteral("30"));
    const QByteArray device = FileBytes(QString::fromStdString(card) + kRelative);
    // The size is checked before the value is read at offset 228. The first 224 bytes have to
    // match the shipped default file, so the thresholds are written behind a part that setup
    // leaves alone.
    QCOMPARE(device.size(), 244);
    QCOMPARE(DeviceValue(device, 228), 30u);
    QCOMPARE(device.left(224), FileBytes(data_->filePath("device/Default.cfg")).left(224));
    // The reports follow the new threshold without another click.
    QVERIFY(QString::fromStdString(window_->Session().ruleCaptions[TAB_OVERSPEED].rule) != captionBefore);
    window_->ShowReportTab(TAB_OVERSPEED, window_->CurrentTab());
    QVERIFY2(window_->Session().reports.grids[TAB_OVERSPEED].GetRowCount() > overSpeedRows,
             "a lower limit finds more over-speed stretches");
    QCOMPARE(services_.MessageTexts(), QStringList{"Card at " + QString::fromStdString(card) + ": settings written."});
  }

  void setupAsksWhichOfTwoCardsAndCancelWritesNothing() {
    Open();
    // The cards are added with B-CARD first, yet the chooser is expected to list A-CARD first, so
    // the order offered does not depend on the order of mounting.
    const std::string first = UsbCard("sdb", kUsbReader, "8:16", "B-CARD");
    const std::string second = UsbCard("sdc", kSecondUsbReader, "8:32", "A-CARD");
    tree_->SetLabel("sdb", "B CARD");
    // 15523840 sectors of 512 bytes are 7948206080 bytes, shown as 7.9 GB. The other card gets no
    // label, so its line covers that case.
    tree_->SetSize("sdb", kUsbReader, "", 15523840);
    QStringList offered, shown;
    QString why;
    // SAVE in the settings dialog leads to the question about the card, so its handler is queued
    // first and the chooser's second.
    services_.dialogHandlers.push_back(SaveWithEcoSpeed(QStringLiteral("70")));
    services_.dialogHandlers.push_back([&](QDialog& dialog) {
      auto& chooser = dynamic_cast<CSelDriveDlg&>(dialog);
      why = chooser.Why().text();
      for (int i = 0; i < chooser.Box().count(); ++i) {
        offered << chooser.MountPointOf(i);
        shown << chooser.Box().itemText(i);
      }
      // The entry is found by its mount point and not by a fixed position, so the choice stays
      // right even if the order check below should fail.
      chooser.Box().setCurrentIndex(offered.indexOf(QString::fromStdString(first)));
      chooser.accept();
      return dialog.result();
    });
    window_->Commands().OnSetup();
    QCOMPARE(offered, (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
    // Each card as a person knows it, and why the question is asked.
    QCOMPARE(shown, (QStringList{"No label, at " + QString::fromStdString(second),
                                 "B CARD, 7.9 GB, at " + QString::fromStdString(first)}));
    QVERIFY2(why.contains("Which one is the camera's card?"), qPrintable(why));
    QCOMPARE(services_.MessageTexts(), QStringList{"Card at " + QString::fromStdString(first) + ": settings written."});
    services_.messages.clear();
    QCOMPARE(DeviceValue(FileBytes(QString::fromStdString(first) + kRelative), 228), 70u);
    // The card that was not chosen has to stay untouched.
    QVERIFY(!QFile::exists(QString::fromStdString(second) + kRelative));

    // Cancelling the settings dialog writes neither file; cancelling the
    // choice of drive writes Config.ini only.
    const QByteArray config = FileBytes(ConfigPath());
    // A field is changed before cancelling, so that there is something to discard; an untouched
    // dialog would prove little.
    services_.dialogHandlers.push_back([](QDialog& dialog) {
      auto& settings = dynamic_cast<CSettingDlg&>(dialog);
      QTest::keyClicks(&settings.Field(settings::BrakeSpeed), "9");
      settings.CancelButton().click();
      return dialog.result();
    });
    window_->Commands().OnSetup();
    QCOMPARE(FileBytes(ConfigPath()), config);
    // The file from the first setup is removed, so that its absence at the end shows that nothing
    // was written again.
    QFile::remove(QString::fromStdString(first) + kRelative);
    services_.dialogHandlers.push_back(SaveWithEcoSpeed(QStringLiteral("60")));
    services_.dialogHandlers.push_back([](QDialog& dialog) {
      dynamic_cast<CSelDriveDlg&>(dialog).reject();
      return dialog.result();
    });
    window_->Commands().OnSetup();
    QCOMPARE(services_.MessageTexts(),
             QStringList{"No card was chosen: the settings were saved on this computer only."});
    // Two dialogs for the first setup, one for the cancelled settings, and two for the last setup.
    QCOMPARE(services_.dialogsShown, 5);
    QCOMPARE(IniValue(ConfigPath(), "EcoSpeed"), QStringLiteral("60"));
    QVERIFY(!QFile::exists(QString::fromStdString(first) + kRelative));
    QVERIFY(!QFile::exists(QString::fromStdString(second) + kRelative));
  }

  void settingsFieldsFollowTheEditingRules() {
    Open();
    CIniConfigSetup& config = window_->Session().config;
    // The starting point is 0 minutes and 30 seconds, set before the dialog is constructed so that
    // its fields begin there.
    config.SetValue(CFG_ParkingMinTime, "0");
    config.SetValue(CFG_ParkingSecTime, "30");
    CSettingDlg dialog(config, window_->Session().skin, window_.get(), &services_);
    dialog.show();
    QLineEdit& minutes = dialog.Field(settings::ParkMinutes);
    QLineEdit& seconds = dialog.Field(settings::ParkSeconds);
    QLineEdit& accel = dialog.Field(settings::AccelSpeed);
    // One edit and the texts expected in all three fields afterwards. The steps build on each
    // other, so their order matters.
    struct Step {
      const char* name;
      QLineEdit* field;
      std::function<void(QLineEdit&)> edit;
      QString minutes, seconds, accel;
      int caret;  // in the edited field, -1: not checked
    };
    // The lambda keeps just the pointer, which is fine for the string literals passed here, as
    // they last as long as the program.
    auto type = [](const char* text) { return [text](QLineEdit& f) { QTest::keyClicks(&f, text); }; };
    auto erase = [](QLineEdit& f) {
      f.selectAll();
      QTest::keyClick(&f, Qt::Key_Backspace);
    };
    // Read before the first step, which has to leave it unchanged.
    const QString accel0 = accel.text();
    // While the minutes are 0, the seconds are kept from falling below 2: 1 becomes 2, and so does
    // an emptied field. With 1 minute, 0 seconds may stay. That is why the fifth step types the
    // minutes first; in the other order the seconds would be raised to 2 before the minute
    // arrived.
    const Step steps[] = {
        {"a letter is refused", &accel, type("x"), "0", "30", accel0, -1},
        {"an emptied field shows 0 with the caret after it", &accel, erase, "0", "30", "0", 1},
        {"seconds 1 with minutes 0 become 2", &seconds,
         [&](QLineEdit& f) {
           f.selectAll();
           QTest::keyClicks(&f, "1");
         },
         "0", "2", "0", -1},
        {"emptied seconds with minutes 0 become 2", &seconds, erase, "0", "2", "0", -1},
        {"minutes 1 and seconds 0 stay", &minutes,
         [&](QLineEdit& f) {
           f.selectAll();
           QTest::keyClicks(&f, "1");
           seconds.selectAll();
           QTest::keyClicks(&seconds, "0");
         },
         "1", "0", "0", -1},
        {"minutes back to 0 makes the seconds 2", &minutes, erase, "0", "2", "0", 1},
    };
    for (const Step& step : steps) {
      step.edit(*step.field);
      QVERIFY2(minutes.text() == step.minutes, step.name);
      QVERIFY2(seconds.text() == step.seconds, qPrintable(QString(step.name) + ": " + seconds.text()));
      QVERIFY2(accel.text() == step.accel, step.name);
      if (step.caret >= 0) QVERIFY2(step.field->cursorPosition() == step.caret, step.name);
    }
    // Pressing on the background and dragging moves the dialog.
    const QPoint before = dialog.pos();
    // The press at (8, 200) has to hit bare background, not a field or button. Moving from there
    // to (58, 230) shifts the pointer by 50 and 30, which the dialog's position has to follow.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(8, 200));
    QTest::mouseMove(&dialog, QPoint(58, 230));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(58, 230));
    QCOMPARE(dialog.pos() - before, QPoint(50, 30));
    // Neither Escape nor Enter ends the dialog.
    QTest::keyClick(&accel, Qt::Key_Escape);
    // A plain QDialog would close on Escape and press its default button on Enter. Still visible
    // with result 0 means that neither happened.
    QTest::keyClick(&accel, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    minutes.selectAll();
    QTest::keyClicks(&minutes, "2");
    seconds.selectAll();
    QTest::keyClicks(&seconds, "30");
    accel.selectAll();
    QTest::keyClicks(&accel, "10");
    dialog.SaveButton().click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // 2 minutes and 30 seconds are also stored as one total, 2 * 60 + 30 = 150 seconds, beside the
    // two separate values.
    QCOMPARE(config.GetValue(CFG_DriveSecTime), std::string("150"));
    QCOMPARE(config.GetValue(CFG_ParkingMinTime), std::string("2"));
    QCOMPARE(config.GetValue(CFG_ParkingSecTime), std::string("30"));
  }

  // Each field takes what its threshold holds: the speeds decimals (the
  // help lines show them so), the times whole numbers; a key a field cannot
  // take is refused, said with the field's range, and the selection it was
  // typed over stays, so the next key still replaces it.
  void settingsFieldsTakeWhatTheThresholdsHold() {
    Open();
    CSettingDlg dialog(window_->Session().config, window_->Session().skin, window_.get(), &services_);
    dialog.show();
    // The typed text goes in key by key, so a refused key in the middle does not stop the keys
    // after it.
    struct Case {
      int field;
      const char* typed;  // over the whole text, selected
      QString after;
      QString refusal;  // what the refused key said, or empty
    };
    const QString brake =
        "Sudden braking, speed drop: please enter a number between 1 and 50 (Km/h), with at most "
        "two decimals.";
    const QString minutes = "Parking time, minutes: please enter an integer between 0 and 1440.";
    // In "-3" the minus is refused and the 3 then replaces the selected 12. "12.345" loses its
    // third decimal and "7.5" its point, which leaves 75 in a field for whole numbers. The long
    // row of nines stops at four digits: 9999 is above 3600 but may stand while typing, as the
    // range itself is checked on SAVE.
    const Case cases[] = {
        {settings::BrakeSpeed, "7.5", "7.5", ""},
        {settings::BrakeSpeed, "-3", "3", brake},
        {settings::BrakeSpeed, "12.345", "12.34", brake},
        {settings::BrakeSpeed, "x", "12", brake},
        {settings::ParkMinutes, "7.5", "75", minutes},
        {settings::EcoTime, "99999999999", "9999", "Over-speed time: please enter an integer between 1 and 3600."},
        {settings::EcoSpeed, "0099.5", "0099.5", ""},
    };
    for (const Case& c : cases) {
      QLineEdit& field = dialog.Field(c.field);
      field.setText(QStringLiteral("12"));
      field.selectAll();
      // The last refusal stays from one case to the next, so an accepted text is recognised by an
      // unchanged message, not by an empty one.
      const QString before = dialog.LastRefusal();
      QTest::keyClicks(&field, c.typed);
      QVERIFY2(field.text() == c.after, qPrintable(QString(c.typed) + " gave " + field.text()));
      if (c.refusal.isEmpty())
        QCOMPARE(dialog.LastRefusal(), before);
      else
        QCOMPARE(dialog.LastRefusal(), c.refusal);
    }
    // The tip of a field names its range too.
    QVERIFY(dialog.Field(settings::BrakeSpeed).toolTip().endsWith(brake));
    // Refused keys are explained in a tip at the field; a message box for each of them would stop
    // the typing.
    QVERIFY(services_.messages.empty());
    Save(dialog.grab(), "settings-typed.png");
    // The refused key's tip, as the user sees it under the field.
    QTest::keyClicks(&dialog.Field(settings::BrakeSpeed), "-");
    // The tip appears through the event loop, so the check is repeated until it is visible.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), brake);
    // Qt's tip window is a private class, so it can be found only by its class name among the
    // top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->inherits("QTipLabel") && top->isVisible()) Save(top->grab(), "settings-refused-key-tip.png");
  }

  // SAVE refuses a value outside its range with a message naming the range,
  // and the dialog stays open on that field with the value selected.
  void settingsSaveRefusesAValueOutsideItsRange() {
    Open();
    CIniConfigSetup& config = window_->Session().config;
    struct Case {
      int field;
      const char* text;
      const char* range;
    };
    // These texts can all be typed, so it is SAVE that has to catch them. Most lie just past a
    // limit, such as 30.01 for 30, 251 for 250, 60 for 59 and 1441 for 1440; a lone point is no
    // number at all.
    const Case cases[] = {
        {settings::ParkSpeed, "0", "Parking speed: please enter a number between 1 and 30 (Km/h)"},
        {settings::ParkSpeed, "30.01", "Parking speed: please enter a number between 1 and 30 (Km/h)"},
        {settings::AccelSpeed, "0", "Sudden acceleration, speed gain: please enter a number between 1 and 50 (Km/h)"},
        {settings::EcoSpeed, "251", "Over-speed limit: please enter a number between 10 and 250 (Km/h)"},
        {settings::EcoSpeed, ".", "Over-speed limit: please enter a number between 10 and 250 (Km/h)"},
        {settings::EcoTime, "0", "Over-speed time: please enter an integer between 1 and 3600."},
        {settings::ParkSeconds, "60", "Parking time, seconds: please enter an integer between 0 and 59."},
        {settings::ParkMinutes, "1441", "Parking time, minutes: please enter an integer between 0 and 1440."},
    };
    for (const Case& c : cases) {
      // Kept to show at the end that a refused SAVE has not changed the configuration.
      const std::string stored = config.GetValue(settings::ConfigKeyOf(c.field));
      services_.messages.clear();
      // A new dialog for each case, so a bad value left in one field cannot cause the refusal of
      // the next case.
      CSettingDlg dialog(config, window_->Session().skin, window_.get(), &services_);
      dialog.show();
      QLineEdit& field = dialog.Field(c.field);
      field.selectAll();
      QTest::keyClicks(&field, c.text);
      dialog.SaveButton().click();
      // Result 0 means that the click did not accept the dialog.
      QCOMPARE(dialog.result(), 0);
      QCOMPARE(services_.messages.size(), size_t(1));
      QVERIFY2(services_.messages[0].text.startsWith(c.range), qPrintable(services_.messages[0].text));
      QCOMPARE(services_.messages[0].icon, MessageIcon::Warning);
      // The dialog's own focusWidget is asked, because it names the field even when the window is
      // not active, as can happen offscreen.
      QCOMPARE(dialog.focusWidget(), &field);
      QCOMPARE(field.selectedText(), field.text());
      QCOMPARE(config.GetValue(settings::ConfigKeyOf(c.field)), stored);
      if (c.field == settings::EcoSpeed && std::string(c.text) == "251") {
        const auto box = MakeMessageBox(window_.get(), services_.messages[0].text, services_.messages[0].icon);
        box->show();
        QTest::qWait(20);
        Save(box->grab(), "settings-refused-message.png");
      }
    }
  }

  // Config.ini values no camera or road knows are told at start, naming key
  // and value; the analysis, the settings dialog and the camera's card get
  // the shipped values instead, never a clamped 2147483647.
  void configThresholdsOutsideTheirRangesAreToldAndTheCardGetsWhatIsUsed() {
    // Four ways to be wrong: far too large, below the lowest value, not a number, and negative.
    // "nan" deserves its own case because it compares false with both limits, so a test for too
    // small or too large would let it through.
    Open(false, QStringLiteral("/skin/English.ini"),
         {{"EcoSpeed", "99999999999"}, {"AccelSpeed", "0"}, {"ParkingSpeed", "nan"}, {"EcoTime", "-5"}});
    const QStringList expected = {"ParkingSpeed=nan in Config.ini is not a number from 1 to 30 Km/h: 5 is used",
                                  "AccelSpeed=0 in Config.ini is not a number from 1 to 50 Km/h: 10 is used",
                                  "EcoSpeed=99999999999 in Config.ini is not a number from 10 to 250 Km/h: 80 is used",
                                  "EcoTime=-5 in Config.ini is not a number from 1 to 3600 s: 10 is used"};
    // A count of exactly 1 also rules out the same warning being told twice.
    for (const QString& warning : expected) QVERIFY2(startMessages_.count(warning) == 1, qPrintable(warning));
    QCOMPARE(window_->Session().settings.accelSpeed, 10.0f);
    QCOMPARE(window_->Session().settings.ecoSpeed, 80.0f);

    const std::string card = UsbCard("sdb", kUsbReader, "8:16", "CARD");
    // The handler rejects the dialog if a field does not show the value in use. Nothing is then
    // saved, and the checks of Config.ini and of the card below fail.
    services_.dialogHandlers.push_back([](QDialog& dialog) {
      auto& settings = dynamic_cast<CSettingDlg&>(dialog);
      if (settings.Field(settings::EcoSpeed).text() != "80" || settings.Field(settings::ParkSpeed).text() != "5" ||
          settings.Field(settings::AccelSpeed).text() != "10")
        return int(QDialog::Rejected);  // the dialog shows what the analysis uses
      settings.SaveButton().click();
      return dialog.result();
    });
    window_->Commands().OnSetup();
    // Saving writes the values in use back, so the bad entries are gone from the file as well.
    QCOMPARE(IniValue(ConfigPath(), "EcoSpeed"), QStringLiteral("80"));
    QCOMPARE(IniValue(ConfigPath(), "AccelSpeed"), QStringLiteral("10"));
    const QByteArray device = FileBytes(QString::fromStdString(card) + kRelative);
    QCOMPARE(device.size(), 244);
    // The three speeds lie four bytes apart: the over-speed limit at 228, the acceleration at 232
    // and the parking speed at 236.
    QCOMPARE(DeviceValue(device, 228), 80u);
    QCOMPARE(DeviceValue(device, 232), 10u);
    QCOMPARE(DeviceValue(device, 236), 5u);
    QCOMPARE(services_.MessageTexts(), QStringList{"Card at " + QString::fromStdString(card) + ": settings written."});
  }

  void settingsHelpLinesCarryTheUnitsExamples() {
    Open();
    CSettingDlg metric(window_->Session().config, window_->Session().skin);
    QVERIFY2(metric.HelpLines()[10].contains("80.0 Km/h"), qPrintable(metric.HelpLines()[10]));
    QVERIFY(metric.HelpLines()[10].contains("10 s"));
    QCOMPARE(metric.UnitLabel().text(), QStringLiteral("Km/h"));
    // The unit is changed between the two dialogs, and the second one is constructed afterwards to
    // take it up. 80 Km/h divided by 1.609344 is 49.7 mph.
    window_->Session().config.SetValue(CFG_UnitOfSpeed, "mph");
    CSettingDlg imperial(window_->Session().config, window_->Session().skin);
    QVERIFY2(imperial.HelpLines()[10].contains("49.7 mph"), qPrintable(imperial.HelpLines()[10]));
  }

  void printWritesTheShownTableWithItsHeadingToPdf() {
    Open(true);
    window_->Commands().OnPrint();  // before a run: nothing
    QCOMPARE(services_.dialogsShown, 0);
    Play();
    // Names the PDF into which the scripted services print; it stays unset for the call before the
    // run, which must not get as far as a dialog.
    services_.printTo = data_->filePath("drive.pdf");
    window_->Commands().OnPrint();
    KeepForLooking(services_.printTo, QStringLiteral("drive-printout.pdf"));
    const QString text = PdfText(services_.printTo);
    const AnalysisSession& session = window_->Session();
    QVERIFY2(text.contains(QString::fromStdString(ReportTitle(session, TAB_DRIVE))), qPrintable(text));
    // The first 20 characters are enough to recognise the rule, and a line break further along in
    // the printout does no harm.
    QVERIFY(text.contains(QString::fromStdString(session.ruleCaptions[TAB_DRIVE].rule).left(20)));
    const ReportGrid& grid = session.reports.grids[TAB_DRIVE];
    // Starts below the headings. White space is simplified because the text taken from the PDF is
    // spaced by layout, and empty cells are passed over.
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) {
      const QString start = QString::fromStdString(grid.GetItemText(r, 1)).simplified();
      QVERIFY2(start.isEmpty() || text.contains(start), qPrintable(start));
    }
    // The speed chart of what the window charts follows the table, with its
    // over-speed line.
    const SpeedChartTexts chart = window_->MapChart().Chart().Texts();
    QVERIFY2(!chart.caption.isEmpty() && text.contains(chart.caption), qPrintable(chart.caption));
    // The chart's text holds a placeholder for the limit, so it is filled in the way the printout
    // shows it before the search.
    QVERIFY(text.contains(QString::fromStdString(quorvan::FillMessage(chart.overSpeed, {"80 Km/h"}))));
    // The form tab has no table to print.
    services_.printTo = data_->filePath("form.pdf");
    window_->ShowReportTab(TAB_SPEED, window_->CurrentTab());
    window_->Commands().OnPrint();
    QVERIFY(!QFile::exists(services_.printTo));
  }

  void textExportWritesTheShownTableAsUtf16() {
    Open();
    window_->Commands().OnTextExport();
    // Without a run there is nothing to export, so no file name may be asked for.
    QVERIFY(services_.saveRequests.empty());
    Play();
    window_->ShowReportTab(TAB_PARK, window_->CurrentTab());
    const QString target = data_->filePath("parking.csv");
    services_.saveAnswers.push_back(target);
    window_->Commands().OnTextExport();
    QCOMPARE(services_.saveRequests.size(), size_t(1));
    QCOMPARE(services_.saveRequests[0].suffix, QStringLiteral("csv"));
    QCOMPARE(services_.saveRequests[0].filter,
             QString::fromStdString(window_->Session().skin.GetText(TXT_FileOpenExcel)));
    const AnalysisSession& session = window_->Session();
    // The expected text comes from the same function as the export, so the comparison below is
    // about which table was taken and how it is encoded.
    const std::u16string content =
        TextExportContent(session.reports.grids[TAB_PARK], ReportTitle(session, TAB_PARK),
                          session.ruleCaptions[TAB_PARK].rule, session.ruleCaptions[TAB_PARK].dates);
    // The byte order mark FF FE announces UTF-16 with the low byte first, and the loop writes each
    // unit that way: 0x0041 becomes 41 00. The length is given because the mark has no text
    // characters to rely on.
    QByteArray expected("\xFF\xFE", 2);
    for (char16_t unit : content) expected.append(char(unit & 0xFF)).append(char(unit >> 8));
    QCOMPARE(FileBytes(target), expected);

    // A file that cannot be written names its cause.
    services_.saveAnswers.push_back(data_->filePath("no/such/folder/x.csv"));
    window_->Commands().OnTextExport();
    QCOMPARE(services_.messages.size(), size_t(1));
    QCOMPARE(services_.messages[0].icon, MessageIcon::Error);
    QVERIFY2(services_.messages[0].text.contains("x.csv"), qPrintable(services_.messages[0].text));
  }

  void fuelEditsAndSaveOilRoundTripThroughTheDatabase() {
    Open(true);
    Play();
    window_->ShowReportTab(TAB_FUEL, window_->CurrentTab());
    ReportGridView& view = window_->Tables().Grid(TAB_FUEL);
    QCOMPARE(view.model()->rowCount(), 4);  // three fill-ups and the total row

    // The economy and the first row's "-" are read-only; the quantity takes
    // a decimal number and nothing else.
    QVERIFY(!(view.model()->flags(view.model()->index(1, FUEL_COL_RATE)) & Qt::ItemIsEditable));
    QVERIFY(!(view.model()->flags(view.model()->index(0, FUEL_COL_RATE)) & Qt::ItemIsEditable));
    QVERIFY(!(view.model()->flags(view.model()->index(3, FUEL_COL_QUANTITY)) & Qt::ItemIsEditable));
    auto* quantity = qobject_cast<QLineEdit*>(OpenEditor(view, 1, FUEL_COL_QUANTITY));
    QVERIFY(quantity);
    quantity->selectAll();
    // The minus and the x are refused one by one, and the remaining keys form 12.5.
    QTest::keyClicks(quantity, "-1x2.5");
    QCOMPARE(quantity->text(), QStringLiteral("12.5"));
    QTest::keyClick(quantity, Qt::Key_Return);  // commits once the event loop turns
    QTRY_COMPARE(window_->Session().reports.grids[TAB_FUEL].GetItemText(2, FUEL_COL_QUANTITY), std::string("12.5"));

    // A click on the total row adds a fill-up above it.
    const QModelIndex total = view.model()->index(3, 0);
    // The click is sent to the viewport, since that is where an item view receives its mouse
    // events. The new fill-up takes model row 3 and the total moves to row 4, so the editors below
    // open on row 3.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(total).center());
    QCOMPARE(view.model()->rowCount(), 5);
    auto* date = qobject_cast<QDateEdit*>(OpenEditor(view, 3, FUEL_COL_DATE));
    QVERIFY(date);
    date->setDate(QDate(2026, 12, 16));
    QCOMPARE(date->text(), QString::fromStdString(LocaleDateText(2026, 12, 16)));  // as the cells show dates
    view.CommitEdit();
    auto* time = qobject_cast<QTimeEdit*>(OpenEditor(view, 3, FUEL_COL_TIME));
    QVERIFY(time);
    time->setTime(QTime(12, 0, 0));
    QCOMPARE(time->text(), QString::fromStdString(LocaleTimeText(12, 0, 0)));
    view.CommitEdit();
    // This editor is left open on purpose, without CommitEdit, so that the save has to take the 20
    // from it.
    auto* fuel = qobject_cast<QLineEdit*>(OpenEditor(view, 3, FUEL_COL_QUANTITY));
    QVERIFY(fuel);
    fuel->selectAll();
    QTest::keyClicks(fuel, "20");
    // SaveOil takes an editor that is still open, then runs again.
    QVERIFY(RunAndWait(*window_, [&] { window_->OnSaveOil(); }));
    QCOMPARE(window_->CurrentTab(), int(TAB_FUEL));

    const QList<QStringList> rows = FuelRows(data_->filePath("fuel.db"), "0000");
    // The rows come sorted by date and time, so the new fill-up at 12:00 stands before the
    // existing one at 17:45 on the same day.
    QCOMPARE(rows, (QList<QStringList>{{"2026-12-14", "08:00:00", "40"},
                                       {"2026-12-15", "12:10:00", "12.5"},
                                       {"2026-12-16", "12:00:00", "20"},
                                       {"2026-12-16", "17:45:00", "8.2"}}));
    QCOMPARE(view.model()->rowCount(), 5);
    QVERIFY2(services_.messages.empty(), qPrintable(services_.MessageTexts().join("\n")));
  }

  // A new fill-up is saved only with the date and time it shows: without
  // its time the save says so and stores nothing; the quantity field takes
  // no more than the store keeps.
  void aNewFillUpWithoutItsTimeIsNotSavedAndTheMessageSaysWhich() {
    Open(true);
    Play();
    window_->ShowReportTab(TAB_FUEL, window_->CurrentTab());
    ReportGridView& view = window_->Tables().Grid(TAB_FUEL);
    // Taken before any edit, to show later that the refused save stored nothing.
    const QList<QStringList> before = FuelRows(data_->filePath("fuel.db"), "0000");
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(3, 0)).center());
    QCOMPARE(view.model()->rowCount(), 5);
    auto* date = qobject_cast<QDateEdit*>(OpenEditor(view, 3, FUEL_COL_DATE));
    QVERIFY(date);
    date->setDate(QDate(2026, 12, 16));
    view.CommitEdit();
    auto* fuel = qobject_cast<QLineEdit*>(OpenEditor(view, 3, FUEL_COL_QUANTITY));
    QVERIFY(fuel);
    fuel->selectAll();
    // The field takes at most five digits before the point and two after it: the 6, the 7 and the
    // last 1 are refused, which leaves 12345.89.
    QTest::keyClicks(fuel, "1234567.891");
    QCOMPARE(fuel->text(), QStringLiteral("12345.89"));
    fuel->selectAll();
    QTest::keyClicks(fuel, "12");
    // Called without RunAndWait, because the refusal comes before any run starts and the message
    // is there as soon as the call returns.
    window_->OnSaveOil();
    QCOMPARE(services_.messages.size(), size_t(1));
    const QString shownDate = QString::fromStdString(LocaleDateText(2026, 12, 16));
    QCOMPARE(services_.messages[0].text,
             "The new fill-up of 12 L on " + shownDate +
                 " has no time: enter its time, then save again.\nYour changes are still in the table.");
    QCOMPARE(FuelRows(data_->filePath("fuel.db"), "0000"), before);
    // Grid row 4 is model row 3 plus the heading row: the edit is still in the table, as the
    // message promises.
    QCOMPARE(window_->Session().reports.grids[TAB_FUEL].GetItemText(4, FUEL_COL_QUANTITY), std::string("12"));
    const auto box = MakeMessageBox(window_.get(), services_.messages[0].text, services_.messages[0].icon);
    box->show();
    QTest::qWait(20);
    Save(box->grab(), "fuel-no-time-message.png");
  }

  // A save into a database another program holds returns at once: the
  // save waits on the worker while the window's event loop goes on behind
  // the progress dialog, Cancel ends the wait, the edits stay and nothing
  // runs. A wait that runs out is told with its cause; once the database is
  // free the same edits go in.
  void aSaveIntoALockedDatabaseReturnsAtOnceAndKeepsTheEdits() {
    EditAFillUpAndHoldTheDatabase();
    // A failed check inside the helper returns from the helper alone. Without this line the test
    // would go on without a lock on the database.
    if (QTest::currentTestFailed()) return;
    auto editsKept = [&] {
      return window_->Session().reports.grids[TAB_FUEL].GetItemText(3, FUEL_COL_QUANTITY) == "7.25";
    };

    // The default wait has to be in force, so that the save is still waiting when Cancel is
    // pressed further down.
    QCOMPARE(window_->Session().store.BusyTimeout(), CDBManager::kDefaultBusyTimeoutMs);
    // Connected before the save starts, so the end of the run cannot be missed.
    QSignalSpy ended(window_.get(), &CHalvernDlg::RunEnded);
    // The worker's lines reach the dialog through the window's event loop.
    CWaitDlg* dialog = SaveWhileTheDatabaseIsHeld();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(ended.count(), 0);
    QCOMPARE(dialog->StatusLine(), QStringLiteral("fuel.db"));
    QVERIFY(window_->Runs().IsRunning());
    // Had the command waited for the save, the whole timeout would have
    // passed and the save failed on its own by now: Cancel finds it waiting.
    dialog->CancelButton().click();
    QVERIFY(WaitUntil([&] { return ended.count() > 0; }));
    QCOMPARE(ended.at(0).at(0).value<RunOutcome>(), RunOutcome::NotStarted);  // nothing ran
    QCOMPARE(services_.MessageTexts(),
             QStringList{QString::fromStdString(window_->Session().skin.GetMessage(MSG_FuelSaveCancelled))});
    QVERIFY(editsKept());
    QVERIFY(window_->isEnabled());

    // A wait that runs out says why.
    services_.messages.clear();
    // 50 milliseconds make the wait run out quickly while the lock is still held, this time
    // without Cancel.
    window_->Session().store.SetBusyTimeout(50);
    QVERIFY(RunAndWait(*window_, [&] { window_->OnSaveOil(); }));
    QCOMPARE(services_.messages.size(), size_t(1));
    QCOMPARE(services_.messages[0].icon, MessageIcon::Error);
    QVERIFY2(services_.messages[0].text.contains("could not be saved") &&
                 services_.messages[0].text.contains("database is locked"),
             qPrintable(services_.messages[0].text));
    QVERIFY(editsKept());
    QCOMPARE(window_->CurrentTab(), int(TAB_FUEL));

    // Once the database is free again the same edits go in.
    ReleaseTheDatabase();
    // The old value, 8.2, shows that neither the cancelled nor the timed-out save wrote anything.
    QCOMPARE(FuelRows(data_->filePath("fuel.db"), "0000")[2][2], QStringLiteral("8.2"));
    services_.messages.clear();
    QVERIFY(RunAndWait(*window_, [&] { window_->OnSaveOil(); }));
    QCOMPARE(FuelRows(data_->filePath("fuel.db"), "0000")[2][2], QStringLiteral("7.25"));
    QVERIFY2(services_.messages.empty(), qPrintable(services_.MessageTexts().join("\n")));
  }

  void playerStartsTheStoredProgramOrAsksForOneAndKeepsIt() {
    Open();
    const QString program = data_->filePath("player.sh");
    // Creates an empty file; the temporary QFile closes it at the end of the statement. It need
    // not be a working program, since the scripted services record the start.
    QFile(program).open(QIODevice::WriteOnly);
    QString why;
    services_.dialogHandlers.push_back([&](QDialog& dialog) {
      // The explanation is the first item of the dialog's layout; moving it would break this
      // lookup.
      why = dynamic_cast<QLabel*>(dialog.layout()->itemAt(0)->widget())->text();
      dialog.reject();
      return dialog.result();
    });
    window_->Commands().OnPlayer();  // nothing stored, the dialog cancelled
    QVERIFY2(why.contains("plays the camera's videos"), qPrintable(why));
    QVERIFY(services_.startedPrograms.isEmpty());
    // Another program than those found, through the file dialog.
    services_.openAnswers.push_back(program);
    services_.dialogHandlers.push_back([](QDialog& dialog) {
      dynamic_cast<PlayerDlg&>(dialog).OtherButton().click();
      return dialog.result();
    });
    window_->Commands().OnPlayer();
    // The file dialog has to be opened with the skin's filter for programs.
    QCOMPARE(services_.openFilters,
             QStringList{QString::fromStdString(window_->Session().skin.GetText(TXT_FileOpenEXE))});
    QCOMPARE(services_.startedPrograms, QStringList{program});
    QCOMPARE(services_.startedArguments, QList<QStringList>{QStringList{}});
    QCOMPARE(IniValue(ConfigPath(), "PlayerURL"), program);
    // The count stays at the two dialogs above, one cancelled and one used to choose, while the
    // program is started a second time.
    window_->Commands().OnPlayer();  // now stored: no dialog
    QCOMPARE(services_.dialogsShown, 2);
    QCOMPARE(services_.startedPrograms, (QStringList{program, program}));
  }

  // Pictures of the dialogs and of the editing tabs in both skins, to look
  // at; the fields of the settings dialog lie inside its shape, apart from
  // each other, and its help lines fit their places.
  void dialogsAndEditingTabsInBothSkins() {
    for (const QString& skin : {QStringLiteral("English"), QStringLiteral("Japanese")}) {
      Open(true, "/skin/" + skin + ".ini");
      Play();
      // The dialog lives on the stack with the window as its parent, so it has to be gone before
      // the next Open deletes that window. The end of the loop's body sees to that.
      CSettingDlg settings(window_->Session().config, window_->Session().skin, window_.get());
      settings.show();
      QTest::qWait(20);
      QVERIFY2(!settings.Shape().isEmpty(), qPrintable(skin));
      for (int f = 0; f < settings::kFieldCount; ++f) {
        const QRect field = settings.Field(f).geometry();
        QVERIFY2(!field.isEmpty() && settings.Shape().contains(field), qPrintable(skin + QString::number(f)));
        // Starting at f + 1 compares each pair of fields once and never a field with itself.
        for (int g = f + 1; g < settings::kFieldCount; ++g)
          QVERIFY2(!field.intersects(settings.Field(g).geometry()), qPrintable(skin + QString::number(f)));
      }
      // Measured with the font that the configuration sets for this dialog: a help line must not
      // be wider than the rectangle the skin gives it.
      const QFontMetrics metrics(ConfiguredFont(window_->Session().config, CFG_SettingFontSize));
      for (int line = 0; line < settings::kHelpLineCount; ++line) {
        const QRect place = SkinRectOf(window_->Session().skin, SKIN_TEXT, settings::HelpLineSkinKey(line));
        QVERIFY2(metrics.horizontalAdvance(settings.HelpLines()[line]) <= place.width(),
                 qPrintable(skin + ": " + settings.HelpLines()[line]));
      }
      Save(settings.grab(), skin + "-settings.png");

      // Three mount points but details for just two of them, so the picture also shows an entry
      // for which nothing more is known.
      CSelDriveDlg chooser({"/media/driver/CAMERA", "/media/driver/USB STICK", "/run/media/driver/SD_CARD"},
                           window_.get(), window_->Session().skin,
                           {{"/media/driver/CAMERA", "sdb1", "CAMERA", 31914983424},
                            {"/media/driver/USB STICK", "sdc1", "USB STICK", 15728640000}});
      chooser.show();
      QTest::qWait(20);
      Save(chooser.grab(), skin + "-drive-chooser.png");
      // Nothing has been chosen yet, so this is the entry the dialog starts with.
      QCOMPARE(chooser.MountPointOf(chooser.Box().currentIndex()), QStringLiteral("/media/driver/CAMERA"));

      window_->ShowReportTab(TAB_FUEL, window_->CurrentTab());
      ReportGridView& view = window_->Tables().Grid(TAB_FUEL);
      OpenEditor(view, 1, FUEL_COL_DATE);
      QTest::qWait(50);
      Save(window_->grab(), skin + "-fuel-editing.png");
      // Closes the date editor before the tab is changed for the next picture.
      view.CommitEdit();

      window_->ShowReportTab(TAB_SPEED, window_->CurrentTab());
      window_->Tables().FormEdit(report_form::DriverLast).setText(skin == QLatin1String("English") ? "Yamada" : "山田");
      window_->Tables().FormEdit(report_form::DriverFirst).setText(skin == QLatin1String("English") ? "Taro" : "太郎");
      QTest::qWait(50);
      Save(window_->grab(), skin + "-report-form.png");
    }
  }

  // Pictures of the saving flow and of the window's own messages in both
  // skins, to look at: the progress dialog while a held database keeps the
  // save waiting, the message of the cancelled save, and the message of a
  // refused form value, each in the skin's language.
  void messagesAndTheSavingFlowInBothSkins() {
    for (const QString& skin : {QStringLiteral("English"), QStringLiteral("Japanese")}) {
      EditAFillUpAndHoldTheDatabase(skin);
      if (QTest::currentTestFailed()) return;
      // Made anew in each round, because the helper has just replaced the window that sends the
      // signal.
      QSignalSpy ended(window_.get(), &CHalvernDlg::RunEnded);
      CWaitDlg* dialog = SaveWhileTheDatabaseIsHeld();
      QVERIFY(dialog);
      QTest::qWait(50);
      Save(dialog->grab(), skin + "-saving-fuel.png");
      dialog->CancelButton().click();
      QVERIFY(WaitUntil([&] { return ended.count() > 0; }));
      // Released before the next round, whose helper deletes this folder and uses held_ again.
      ReleaseTheDatabase();
      // The one message told, as its message box shows it.
      auto look = [&](const QString& name) {
        // Exactly one message has to be waiting; it is cleared at the end, so the next call finds
        // just its own.
        QCOMPARE(services_.messages.size(), size_t(1));
        const auto box = MakeMessageBox(window_.get(), services_.messages[0].text, services_.messages[0].icon);
        box->show();
        QTest::qWait(20);
        Save(box->grab(), skin + name);
        services_.messages.clear();
      };
      look("-save-cancelled-message.png");
      window_->ShowReportTab(TAB_SPEED, window_->CurrentTab());
      // 75 is no valid minute, so closing is refused with a message and the window is still there
      // for the picture.
      window_->Tables().FormEdit(report_form::EndMinute).setText(QStringLiteral("75"));
      window_->OnClose();
      look("-refused-value-message.png");
    }
  }

  void reportExcelWritesTheWorkbookOpensItAndShowsTheNextNumber() {
    Open();
    Play();
    window_->ShowReportTab(TAB_SPEED, window_->CurrentTab());
    auto set = [&](int field, const QString& text) { window_->Tables().FormEdit(field).setText(text); };
    set(report_form::Company, QStringLiteral("Quorvan Test Co"));
    set(report_form::StartHour, QStringLiteral("8"));
    set(report_form::StartMinute, QStringLiteral("5"));
    set(report_form::EndHour, QStringLiteral("17"));
    set(report_form::EndMinute, QStringLiteral("30"));
    set(report_form::StartMeter, QStringLiteral("12345"));
    set(report_form::DriverLast, QStringLiteral("山田"));
    const QString number = window_->Tables().FormEdit(report_form::ReportNumber).text();
    // The number ends in a counter of three digits that starts at 001; the checks below expect it
    // to rise by one with each report written.
    QVERIFY2(number.startsWith("W") && number.endsWith("001"), qPrintable(number));

    const QString target = data_->filePath("report.xlsm");
    services_.saveAnswers.push_back(target);
    // The report is finished after the command has returned, so its end is awaited through this
    // signal.
    QSignalSpy ended(window_.get(), &CHalvernDlg::ReportEnded);
    window_->OnReportExcel();
    QVERIFY(WaitUntil([&] { return ended.count() > 0; }));
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    QCOMPARE(services_.saveRequests.size(), size_t(1));
    QCOMPARE(services_.saveRequests[0].proposed, number + ".xlsm");
    QCOMPARE(services_.saveRequests[0].suffix, QStringLiteral("xlsm"));
    QCOMPARE(services_.openedUrls, QList<QUrl>{QUrl::fromLocalFile(target)});
    // All but the last three characters are kept and the counter becomes 002, ready for the next
    // report.
    QCOMPARE(window_->Tables().FormEdit(report_form::ReportNumber).text(), number.left(number.size() - 3) + "002");
    QVERIFY2(services_.messages.empty(), qPrintable(services_.MessageTexts().join("\n")));

    const QStringList cells = WorkbookCells(target);
    // A cell is its reference, its kind and its text, with a tab between them. The kind is s for
    // text and n for a number, so the meter reading has to arrive as a number. The time from 8 and
    // 5 appears as 8:5, without padding.
    for (const QString& cell :
         {"A1\ts\t" + QString::fromStdString(ReportTitle(window_->Session(), TAB_DRIVE)), "A2\ts\t" + number,
          QString("A3\ts\tQuorvan Test Co"), QString("A4\ts\t2026/12/14"), QString("B4\ts\t8:5"),
          QString("B5\ts\t17:30"), QString("A6\tn\t12345"), QString("A8\ts\t山田")})
      QVERIFY2(cells.contains(cell), qPrintable(cell + " not in\n" + cells.mid(0, 24).join("\n")));

    // A window of no minutes is refused before a file is asked for; a
    // report that nothing can open is still written, and said so.
    set(report_form::EndHour, QStringLiteral("8"));
    set(report_form::EndMinute, QStringLiteral("5"));
    set(report_form::StartMinute, QStringLiteral("5"));
    // Start and end are both 8:05, a span of zero minutes. The number of save requests stays at 1,
    // so the refusal came before a file was asked for.
    window_->OnReportExcel();
    QCOMPARE(services_.saveRequests.size(), size_t(1));
    QCOMPARE(services_.MessageTexts(),
             QStringList{QString::fromStdString(window_->Session().skin.GetText(TXT_XlsTimeError))});
    services_.messages.clear();
    set(report_form::EndHour, QStringLiteral("23"));
    // Makes the scripted services report that the file could not be opened, after it has been
    // written.
    services_.urlsOpen = false;
    services_.saveAnswers.push_back(data_->filePath("second.xlsm"));
    window_->OnReportExcel();
    // The spy already holds the first report, so the second one has arrived when the count passes
    // 1.
    QVERIFY(WaitUntil([&] { return ended.count() > 1; }));
    QVERIFY(QFile::exists(data_->filePath("second.xlsm")));
    QCOMPARE(services_.messages.size(), size_t(1));
    QVERIFY2(services_.messages[0].text.contains("second.xlsm"), qPrintable(services_.messages[0].text));
    // The number moves on although nothing could open the file, because the report itself was
    // written.
    QCOMPARE(window_->Tables().FormEdit(report_form::ReportNumber).text(), number.left(number.size() - 3) + "003");
  }

  // A refused value is told in the skin's language, and the window stays.
  void aRefusedFormValueKeepsTheWindowOpen() {
    // The expected texts are written out here instead of being read from the skin, so a wrong
    // translation or field name shows up too.
    const struct {
      const char* skin;
      QString hourMessage, meterMessage;
    } cases[] = {
        {"English", QStringLiteral("Start hour: please enter an integer between 0 and 23."),
         QStringLiteral("Start meter: please enter a whole number of 0 or more.")},
        {"Japanese", QStringLiteral("開始時刻の時には 0 から 23 までの整数を入力してください。"),
         QStringLiteral("開始時メーターには 0 以上の整数を入力してください。")},
    };
    for (const auto& c : cases) {
      Open(false, QStringLiteral("/skin/%1.ini").arg(c.skin));
      Play();
      window_->ShowReportTab(TAB_SPEED, window_->CurrentTab());
      QLineEdit& hour = window_->Tables().FormEdit(report_form::StartHour);
      QVERIFY(hour.isVisible());
      // 24 is the first hour past the allowed 23.
      hour.setText(QStringLiteral("24"));
      window_->OnClose();
      QVERIFY(window_->isVisible());
      QCOMPARE(services_.MessageTexts(), QStringList{c.hourMessage});
      // Offscreen the window may not be active, and then no widget has the focus at all; that is
      // accepted, but focus on another widget is not.
      QVERIFY(hour.hasFocus() || !QApplication::focusWidget());
      window_->ShowReportTab(TAB_DRIVE, window_->CurrentTab());
      QCOMPARE(window_->CurrentTab(), int(TAB_SPEED));  // the form stays in view
      // Puts the hour right, so that the next close gets as far as the meter.
      hour.setText(QStringLiteral("23"));

      services_.messages.clear();
      QLineEdit& meter = window_->Tables().FormEdit(report_form::StartMeter);
      meter.setText(QStringLiteral("12.5"));
      window_->OnClose();
      QCOMPARE(services_.MessageTexts(), QStringList{c.meterMessage});
      QVERIFY(meter.hasFocus() || !QApplication::focusWidget());
      meter.setText(QStringLiteral("12"));
      window_->OnClose();
      // With both values corrected, the same command closes the window, so the refusals came from
      // the values and from nothing else.
      QVERIFY(!window_->isVisible());
    }
  }
};

// The generated .moc below belongs after the class, because Q_OBJECT is used in this .cpp and not
// in a header.
QUORVAN_WINDOW_TEST_MAIN(CommandsTest)

#include "commands_test.moc"
