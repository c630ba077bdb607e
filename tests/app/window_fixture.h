#pragma once
// The main window on a copy of the shipped data, with every dialog answered
// by the test: messages are recorded, file dialogs return what the test
// queued, modal dialogs are worked through their own widgets by a handler.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSignalSpy>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

#include "app/halvern_app.h"
#include "app/halvern_dlg.h"
#include "tests/app/window_test_main.h"

using namespace quorvan;

class ScriptedServices : public WindowServices {
 public:
  struct Message {
    QString text;
    MessageIcon icon;
  };
  struct SaveRequest {
    QString filter, proposed, suffix;
  };

  void ShowMessage(const QString& text, MessageIcon icon) override { messages.push_back({text, icon}); }
  QStringList OpenFileNames(const QString&) override { return logs; }
  QString OpenFileName(const QString& filter) override {
    openFilters << filter;
    return Next(openAnswers);
  }
  QString SaveFileName(const QString& filter, const QString& proposed, const QString& suffix) override {
    saveRequests.push_back({filter, proposed, suffix});
    return Next(saveAnswers);
  }
  bool OpenUrl(const QUrl& url) override {
    openedUrls << url;
    return urlsOpen;
  }
  int ExecDialog(QDialog& dialog) override {
    ++dialogsShown;
    if (dialogHandlers.empty()) return QDialog::Rejected;  // nobody expected it: as if cancelled
    auto handler = std::move(dialogHandlers.front());
    dialogHandlers.pop_front();
    dialog.show();
    QTest::qWait(1);
    const int result = handler(dialog);
    dialog.hide();
    return result;
  }
  bool SetUpPrinter(QPrinter& printer) override {
    if (printTo.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printTo);
    return true;
  }
  bool StartProgram(const QString& path, const QStringList& arguments = {}) override {
    startedPrograms << path;
    startedArguments << arguments;
    return programsStart;
  }

  QStringList MessageTexts() const {
    QStringList texts;
    for (const Message& m : messages) texts << m.text;
    return texts;
  }

  QStringList logs;
  std::vector<Message> messages;
  QStringList openFilters;
  std::deque<QString> openAnswers, saveAnswers;
  std::vector<SaveRequest> saveRequests;
  QList<QUrl> openedUrls;
  bool urlsOpen = true;
  std::deque<std::function<int(QDialog&)>> dialogHandlers;
  int dialogsShown = 0;
  QString printTo;
  QStringList startedPrograms;
  QList<QStringList> startedArguments;
  bool programsStart = true;

 private:
  static QString Next(std::deque<QString>& answers) {
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class Offline : public NetworkState {
 public:
  bool IsOnline() override { return false; }
};

// Copies the shipped data (as the build lays it out) into folder, with the
// skin and any Config.ini values given replaced.
inline bool CopyShippedData(const QString& folder, const QString& skinPath = QStringLiteral("/skin/English.ini")) {
  const QString source = QStringLiteral(QUORVAN_BIN_DIR "/../data");
  QDir().mkpath(folder);
  std::function<bool(const QString&, const QString&)> copy = [&](const QString& from, const QString& to) {
    QDir dir(from);
    QDir().mkpath(to);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString target = to + "/" + entry.fileName();
      if (entry.isDir()) {
        if (!copy(entry.filePath(), target)) return false;
      } else if (entry.suffix() == QLatin1String("gis")) {
        // The address database is large and only read: a link serves.
        if (!QFile::link(entry.absoluteFilePath(), target)) return false;
      } else if (!QFile::copy(entry.filePath(), target)) {
        return false;
      }
    }
    return true;
  };
  if (!copy(source, folder)) return false;
  QFile config(folder + "/Config.ini");
  if (!config.open(QIODevice::ReadOnly)) return false;
  QString text = QString::fromUtf8(config.readAll());
  config.close();
  text.replace(QStringLiteral("SkinPath=/skin/English.ini"), QStringLiteral("SkinPath=") + skinPath);
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  config.write(text.toUtf8());
  return true;
}

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the event loop run until done() or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) QTest::qWait(10);
  return done();
}

// Runs one command that starts an analysis run and waits for the run's end.
inline bool RunAndWait(CHalvernDlg& window, const std::function<void()>& command) {
  QSignalSpy ended(&window, &CHalvernDlg::RunEnded);
  command();
  return WaitUntil([&] { return ended.count() > 0; });
}

// Keeps a file a person should look at (a printout, a screenshot) in the
// folder QUORVAN_TEST_OUTPUT names, when it names one.
inline void KeepForLooking(const QString& path, const QString& name) {
  const QString folder = qEnvironmentVariable("QUORVAN_TEST_OUTPUT");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  QFile::remove(folder + "/" + name);
  QFile::copy(path, folder + "/" + name);
}
