#pragma once
// The main window on a fresh copy of the shipped data, offscreen, for the
// tests of the window and of each of its panels: services that record what
// the window says and answer its file dialogs with the files a test sets, a
// network that is online until a test says otherwise.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/halvern_app.h"
#include "app/halvern_dlg.h"
#include "app/map_chart_panel.h"
#include "app/recordings_panel.h"
#include "config/ini_file.h"
#include "tests/app/window_test_main.h"

using namespace quorvan;

inline const QString kShippedData = QStringLiteral(QUORVAN_BIN_DIR "/../data");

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

inline bool CopyTree(const QString& from, const QString& to) {
  QDir source(from);
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo& entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
    const QString target = to + "/" + entry.fileName();
    if (entry.isDir() ? !CopyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target)) return false;
  }
  return true;
}

inline QStringList SampleLogs(const QString& data) {
  QStringList logs;
  for (const QFileInfo& f : QDir(data + "/logs").entryInfoList({"*.gog"}, QDir::Files, QDir::Name))
    logs << f.absoluteFilePath();
  return logs;
}

// Entries of the English skin of a data folder.
inline QString SkinText(const QString& data, const char* key) {
  const std::string value = ReadProfileString((data + "/skin/English.ini").toStdString(), "UI_TEXT", key, "", 2047);
  return QString::fromStdString(CSkinManager::ParseEntry(value).text);
}

inline QString SkinTip(const QString& data, const char* key) {
  return QString::fromStdString(ReadProfileString((data + "/skin/English.ini").toStdString(), "UI_TIP", key, "", 2047));
}

inline QRect SkinImageRect(const QString& data, const char* key) {
  const SkinEntry e = CSkinManager::ParseEntry(
      ReadProfileString((data + "/skin/English.ini").toStdString(), "UI_IMAGE", key, "", 2047));
  return QRect(e.x, e.y, e.width, e.height);
}

// A test class of the window derives from this beside QObject and calls
// Prepare() from its init().
class MainWindowFixture {
 protected:
  void Prepare() {
    QVERIFY(scratch_.isValid());
    data_ = scratch_.filePath(QStringLiteral("data%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(CopyTree(kShippedData, data_));
    services_ = RecordingServices();
    network_.online = true;
  }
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
    window.Recordings().StartPicker().setDate(from);
    window.Recordings().EndPicker().setDate(to);
    window.Recordings().OnBrowse();
    QSignalSpy ended(&window, &CHalvernDlg::RunEnded);
    window.OnPlay();
    if (!ended.wait(120000)) return false;
    if (outcome) *outcome = ended.at(0).at(0).value<RunOutcome>();
    return true;
  }
  // What a script of the map page gives back.
  QVariant PageValue(CHalvernDlg& window, const QString& script) {
    QVariant result;
    bool done = false;
    window.MapChart().Map().page()->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("no answer");
    return result;
  }

  QTemporaryDir scratch_;
  QString data_;
  RecordingServices services_;
  SwitchableNetwork network_;
};
