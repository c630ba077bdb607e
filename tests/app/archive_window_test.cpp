// The camera card as the window's source: a card appearing in a made-up
// mount table is offered for import, the import runs behind the progress
// dialog, a period runs over the vehicle's archive, and an event opens its
// recording's video in the player at the event's second.
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/archive_source.h"
#include "app/card_import.h"
#include "app/commands_panel.h"
#include "app/event_video.h"
#include "app/recordings_panel.h"
#include "app/tables_panel.h"
#include "app/video_player.h"
#include "base/local_time.h"
#include "config/ini_file.h"
#include "tests/app/window_fixture.h"
#include "tests/support/fake_card_tree.h"

using namespace quorvan;

namespace {

// Clicks the button of a question that has this text.
std::function<int(QDialog&)> Answer(const QString& button, QString* question = nullptr, const QString& shot = {}) {
  // The lambda copies the pointer, not the string behind it, so the string given as question has
  // to live until the dialog has been answered.
  return [=](QDialog& dialog) {
    // A cast to a reference throws std::bad_cast when another kind of dialog turns up, so a
    // handler queued in the wrong place cannot pass unnoticed.
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    if (question) *question = box.text();
    if (!shot.isEmpty()) {
      const QString path = QDir::temp().filePath(shot);
      box.grab().save(path);
      KeepForLooking(path, shot);
    }
    // The text has to match exactly. If no button has it, nothing is clicked and the dialog's
    // result is returned as it stands.
    for (QAbstractButton* b : box.buttons())
      if (b->text() == button) b->click();
    return dialog.result();
  };
}

// The table's cells as text, to compare two runs.
QStringList TableText(const ReportGrid& grid) {
  // Row 0 is included, so headings are compared along with the values. The list is flat and holds
  // copies, which stay valid when a later run fills the grids again.
  QStringList cells;
  for (int row = 0; row < grid.GetRowCount(); ++row)
    for (int column = 0; column < grid.GetColumnCount(); ++column)
      cells << QString::fromStdString(grid.GetItemText(row, column));
  return cells;
}

// A program that writes its arguments, one a line, into a file.
QString StandIn(const QString& folder, const QString& name, const QString& record) {
  const QString path = folder + "/" + name;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  // The script writes to a .tmp file and renames it at the end, so a test that waits for the
  // record to exist never reads half of it. Quoting "$@" keeps an argument with spaces on one
  // line.
  file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".tmp'\nmv '" + record +
              ".tmp' '" + record + "'\n")
                 .toUtf8());
  // Closed before anyone starts it: Linux refuses to execute a file that is still open for
  // writing.
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Qt Test runs the private slots on one object, so its members survive from test to test. Open
// therefore rebuilds the folders, the card tree, the scripted services and the window, and has to
// come first in a test; MountCard needs the tree and the logs that Open provides. Tests queue
// their answers in services_ before the command that raises the dialogs, and read its records
// afterwards. video_ is kept across tests, so VideoBytes need not make the video again.
class ArchiveWindowTest : public QObject {
  Q_OBJECT

  void Open() {
    // The old window goes first, because it was given pointers to services_ and offline_ and works
    // in the folders replaced below.
    window_.reset();
    data_ = std::make_unique<QTemporaryDir>();
    machine_ = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyShippedData(data_->path()));
    // The archive folder is set before the window is constructed on this data, and lies outside
    // the data folder, on the made-up machine.
    QVERIFY(WriteProfileString(ConfigPath().toStdString(), "Config", "ArchiveFolder", Archive().toStdString()));
    tree_ = std::make_unique<FakeCardTree>(machine_->path().toStdString());
    services_ = ScriptedServices{};
    DesktopEnvironment environment;
    environment.services = &services_;
    environment.network = &offline_;
    environment.cardRoots = tree_->Roots();
    window_ = std::make_unique<CHalvernDlg>(data_->path(), environment);
    window_->show();
    // Messages of the start are dropped, so a test counts only what its own steps caused.
    services_.messages.clear();
  }
  QString ConfigPath() const { return data_->filePath("Config.ini"); }
  QString Archive() const { return machine_->filePath("archive"); }
  QString Month() const { return Archive() + "/0000/2026-12/"; }

  // A camera card holding the sample logs, with the video of the first drive.
  std::string MountCard() {
    // The device number 8:16 ties the disk to its mount: Mount below has to name the same one.
    tree_->AddDisk("sdb", kUsbReader, "8:16", true);
    const std::string point = tree_->Mount("8:16", "CAMERA", "/dev/sdb");
    for (const QFileInfo& log : QDir(data_->filePath("logs")).entryInfoList({"*.gog"}, QDir::Files))
      FakeCardTree::PutFile(point + "/DCIM/" + log.fileName().toStdString(),
                            FileBytes(log.absoluteFilePath()).toStdString());
    // The name carries the recording's start, 14 December 2026 at 08:10:00, from which the event
    // test counts its offset.
    FakeCardTree::PutFile(point + "/DCIM/20261214_081000.MP4", VideoBytes().toStdString());
    return point;
  }

  // A real little video where ffmpeg is installed; bytes that stand for one elsewhere.
  QByteArray VideoBytes() {
    if (!video_.isNull()) return video_;
    video_ = QByteArrayLiteral("a video");
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString made = machine_->filePath("made.mp4");
    // Any exit code but 0, including the negative ones for a program that crashed or did not
    // start, leaves the placeholder bytes in place.
    if (!ffmpeg.isEmpty() && QProcess::execute(ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i",
                                                        "testsrc=duration=3:size=64x48:rate=5", "-y", made}) == 0)
      video_ = FileBytes(made);
    return video_;
  }

  bool ImportEnds(const std::function<void()>& command) {
    // The spy is connected before the command runs, so a signal sent while the command is still
    // working is counted too.
    QSignalSpy ended(&window_->Recordings().Card(), &CardImport::ImportEnded);
    command();
    return WaitUntil([&] { return ended.count() > 0; });
  }

  // Members are destroyed in reverse order, so the window goes before the services, the tree and
  // the folders it uses. Keep window_ below them.
  std::unique_ptr<QTemporaryDir> data_, machine_;
  std::unique_ptr<FakeCardTree> tree_;
  ScriptedServices services_;
  Offline offline_;
  std::unique_ptr<CHalvernDlg> window_;
  QByteArray video_;

 private slots:
  void aCardThatComesIsOfferedImportedAndRunOver() {
    Open();
    const std::string card = MountCard();
    QString offer, videos;
    // Handlers are used up in the order the dialogs appear: first the offer, then the question
    // about the videos.
    services_.dialogHandlers.push_back(Answer("Import", &offer, "card-import-offer.png"));
    services_.dialogHandlers.push_back(Answer("Keep the videos", &videos, "card-import-videos.png"));
    QVERIFY(ImportEnds([&] { window_->Recordings().Card().Poll(); }));
    QCOMPARE(offer, "A camera card is at " + QString::fromStdString(card) +
                        ". It holds 9 recordings that are not in the archive of vehicle 0000 yet. Import them now?");
    QVERIFY2(videos.contains("Keep the videos of vehicle 0000's recordings"), qPrintable(videos));
    QCOMPARE(services_.MessageTexts(),
             QStringList{"9 new recordings were imported into the archive of vehicle 0000 (0 were there already)."});
    QCOMPARE(QDir(Month()).entryList({"*.gog"}, QDir::Files).size(), 9);
    QCOMPARE(FileBytes(Month() + "20261214_081000.MP4"), VideoBytes());

    // The same card again: nothing new, so nothing is offered.
    services_.messages.clear();
    // One poll runs while the card is gone, so that the mount after it counts as a new arrival and
    // not as a card that never left.
    tree_->Unmount(card);
    window_->Recordings().Card().Poll();
    tree_->Mount("8:16", "CAMERA", "/dev/sdb");
    QSignalSpy looked(&window_->Recordings().Card(), &CardImport::CardLookedAt);
    window_->Recordings().Card().Poll();
    QVERIFY(WaitUntil([&] { return looked.count() > 0; }));
    // The signal's second argument is the number of new recordings; 0 is why no question follows.
    QCOMPARE(looked.at(0).at(1).toInt(), 0);
    // Still the two dialogs of the first import.
    QCOMPARE(services_.dialogsShown, 2);
    QVERIFY(services_.messages.empty());

    // A period over the archive gives the tables of the same logs picked by hand.
    window_->Recordings().Archive().SetActive(true);
    QCOMPARE(window_->Recordings().RecordingField().text(), QStringLiteral("Archive of 0000"));
    window_->Recordings().StartPicker().setDate(QDate(2026, 12, 15));
    window_->Recordings().EndPicker().setDate(QDate(2026, 12, 15));
    QVERIFY(RunAndWait(*window_, [&] { window_->OnPlay(); }));
    QCOMPARE(int(window_->Session().recordings.size()), 5);  // the day's three and the nearest on either side
    const QStringList fromArchive = TableText(window_->Session().reports.grids[TAB_DRIVE]);
    // Guards the comparison further down: two nearly empty tables would match without proving
    // anything.
    QVERIFY(fromArchive.size() > 20);
    const QString shot = data_->filePath("archive-run.png");
    window_->grab().save(shot);
    KeepForLooking(shot, "archive-run.png");

    // All nine logs are picked by hand while the pickers stay on 15 December, so the period has to
    // narrow them down as it did for the archive.
    services_.logs.clear();
    for (const QString& name : QDir(Month()).entryList({"*.gog"}, QDir::Files, QDir::Name))
      services_.logs << Month() + name;
    window_->Recordings().OnBrowse();
    // Browsing for files has to switch the archive off as the source; otherwise the next run would
    // compare the archive with itself.
    QVERIFY(!window_->Recordings().Archive().Active());
    QVERIFY(RunAndWait(*window_, [&] { window_->OnPlay(); }));
    QCOMPARE(TableText(window_->Session().reports.grids[TAB_DRIVE]), fromArchive);
    QVERIFY2(services_.messages.empty(), qPrintable(services_.MessageTexts().join("\n")));
  }

  void anEventOpensItsVideoAtItsSecond() {
    Open();
    MountCard();
    services_.dialogHandlers.push_back(Answer("Import"));
    services_.dialogHandlers.push_back(Answer("Keep the videos"));
    QVERIFY(ImportEnds([&] { window_->Recordings().Card().Poll(); }));
    window_->Recordings().Archive().SetActive(true);
    window_->Recordings().StartPicker().setDate(QDate(2026, 12, 14));
    window_->Recordings().EndPicker().setDate(QDate(2026, 12, 14));
    QVERIFY(RunAndWait(*window_, [&] { window_->OnPlay(); }));
    services_.messages.clear();

    // The end of the first drive, 40 minutes into its recording.
    const ReportGrid& drives = window_->Session().reports.grids[TAB_DRIVE];
    // The second row below the headings; the offset checked next proves that it is the drive's
    // end.
    const int row = drives.GetFixedRowCount() + 1;
    const int sample = window_->Tables().SampleOfRow(TAB_DRIVE, row);
    QVERIFY(sample >= 0);
    // The drive ends at 08:50:00 and the recording starts at 08:10:00, which gives 2400 seconds,
    // the value expected in --start below.
    const int64_t offset = window_->Session().track[sample].time - LocalTimeFromFields(2026, 12, 14, 8, 10, 0);
    QCOMPARE(offset, int64_t(40 * 60));
    const QString player = StandIn(machine_->path(), "mpv", machine_->filePath("ignored"));
    // The path goes both into the file and into the live configuration, because the window is
    // already open when the file changes.
    QVERIFY(WriteProfileString(ConfigPath().toStdString(), "Config", "PlayerURL", player.toStdString()));
    window_->Session().config.SetValue(CFG_PlayerURL, player.toStdString());
    // The menu also has the window as its parent. Deleting it here, while the window lives, takes
    // it off the parent's list, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(window_->Commands().Video().MenuForRow(TAB_DRIVE, row, window_.get()));
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Play the video of this event"));
    QVERIFY(menu->actions().first()->isEnabled());
    menu->actions().first()->trigger();
    QCOMPARE(services_.startedPrograms, QStringList{player});
    const QStringList expected = {"--start=2400", Month() + "20261214_081000.MP4"};
    QCOMPARE(services_.startedArguments, QList<QStringList>{expected});

    // The button does the same for the row selected; a recording without a
    // video says so.
    window_->Tables().Grid(TAB_DRIVE).SelectTableCell(row, 2);
    window_->Commands().Video().ShowForTab(TAB_DRIVE);
    QVERIFY(window_->Commands().Video().Button().isVisible() && window_->Commands().Video().Button().isEnabled());
    window_->Commands().Video().Button().click();
    // One start came from the menu and one from the button.
    QCOMPARE(services_.startedArguments.size(), 2);
    QVERIFY(!window_->Commands().Video().PlayRow(TAB_DRIVE, row + 2));  // the noon drive has no video
    QVERIFY2(services_.MessageTexts().join("").contains("No video of this event's recording is at hand"),
             qPrintable(services_.MessageTexts().join("\n")));
    const QString shot = data_->filePath("event-video.png");
    window_->grab().save(shot);
    KeepForLooking(shot, "event-video.png");
  }

  // The player as the program is started: a stand-in of each kind records
  // the arguments it was given.
  void eachKindOfPlayerIsStartedWithTheVideoAtTheSecond() {
    Open();
    // The real services are used here, not the scripted ones, so a process is actually started and
    // its arguments pass through the system.
    QtWindowServices real(window_.get());
    const QString video = machine_->filePath("clip.MP4");
    QFile clip(video);
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write(VideoBytes());
    clip.close();
    // The program's file name decides how the second is passed: mpv and vlc have an option each,
    // while totem gets the path alone.
    const QList<QPair<QString, QStringList>> kinds = {
        {"mpv", {"--start=75", video}}, {"vlc", {"--start-time=75", video}}, {"totem", {video}}};
    for (const auto& [name, expected] : kinds) {
      const QString record = machine_->filePath(name + ".args");
      const QString program = StandIn(machine_->path(), name, record);
      window_->Session().config.SetValue(CFG_PlayerURL, program.toStdString());
      VideoPlayer player(window_->Session().config, window_->Session().skin, real, window_.get());
      QVERIFY(player.PlayVideo(video, 75));
      // The player runs on its own after PlayVideo returns, so the test waits for the record its
      // script leaves behind.
      QVERIFY2(WaitUntil([&] { return QFile::exists(record); }), qPrintable(name));
      // Skipping empty parts drops the piece after the last line break, which would otherwise
      // count as one more argument.
      QCOMPARE(QString::fromUtf8(FileBytes(record)).split('\n', Qt::SkipEmptyParts), expected);
    }
  }

  void thePlayerDialogSaysWhatItIsForAndTheChoiceStays() {
    Open();
    const QString player = StandIn(machine_->path(), "vlc", machine_->filePath("ignored"));
    PlayerDlg dialog({player}, QString(), services_, window_->Session().skin, window_.get());
    dialog.show();
    QTest::qWait(20);
    const QString shot = data_->filePath("player-dialog.png");
    dialog.grab().save(shot);
    KeepForLooking(shot, "player-dialog.png");
    QCOMPARE(dialog.List().count(), 1);
    QCOMPARE(dialog.Program(), player);

    // Changed later (the rows' menu has the entry): a program of one's own.
    services_.openAnswers.push_back(player);
    // The handler presses the button for another program; the file dialog behind it is answered
    // from openAnswers, queued just above.
    services_.dialogHandlers.push_back([](QDialog& d) {
      dynamic_cast<PlayerDlg&>(d).OtherButton().click();
      return d.result();
    });
    QVERIFY(window_->Commands().Player().Choose());
    QCOMPARE(window_->Commands().Player().Program(), player);
    // Reading the file back shows that the choice was stored on disk and not merely kept in the
    // running window.
    QCOMPARE(QString::fromStdString(ReadProfileString(ConfigPath().toStdString(), "Config", "PlayerURL", "", 1000)),
             player);
  }
};

}  // namespace

// Q_OBJECT stands in a .cpp here, so the generated .moc has to be included below the class;
// without it the class's meta-object code would be missing.
QUORVAN_WINDOW_TEST_MAIN(ArchiveWindowTest)
#include "archive_window_test.moc"
