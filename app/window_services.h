#pragma once
// What the window asks of the desktop around it: message boxes, file dialogs,
// opening a web address or a file with its program. Tests answer these
// themselves; the program uses Qt's dialogs.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

#include "base/notifier.h"

class QDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace quorvan {

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  virtual void ShowMessage(const QString& text, MessageIcon icon) = 0;
  // Existing files chosen by the user, in the order the dialog gives them;
  // empty when cancelled. The filter is in the skin's form
  // ("description|pattern|...||").
  virtual QStringList OpenFileNames(const QString& filter) = 0;
  // The same, the dialog opening in folder (when it is one).
  virtual QStringList OpenFileNamesIn(const QString& filter, const QString& folder) {
    (void)folder;
    return OpenFileNames(filter);
  }
  virtual QString OpenFileName(const QString& filter) = 0;
  virtual QString SaveFileName(const QString& filter, const QString& proposed, const QString& suffix) = 0;
  // False when nothing could open it.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // Shows a dialog of the window modally and returns how it ended
  // (QDialog::Accepted or Rejected); tests work the dialog's own widgets.
  virtual int ExecDialog(QDialog& dialog) = 0;
  // The print dialog for a printout; false when the user cancelled. The
  // printer may be set to print into a PDF file.
  virtual bool SetUpPrinter(QPrinter& printer) = 0;
  // Starts a program with these arguments (an argument list, never through a
  // shell), apart from this one; false when it could not be started.
  virtual bool StartProgram(const QString& path, const QStringList& arguments = {}) = 0;
};

// The skin's filter "Logs (*.gog)|*.gog|All files (*.*)|*.*||" as Qt's
// "Logs (*.gog);;All files (*.*)": each description takes the patterns of its
// pair, so a description without them still filters.
QString DialogFilter(const QString& skinFilter);

// The message box QtWindowServices shows, with its text (as plain text: a
// file name or an address that looks like HTML shows as it is), icon and the
// parent's title.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, MessageIcon icon);

// Qt's message boxes and file dialogs, parented to a window.
class QtWindowServices : public WindowServices {
 public:
  explicit QtWindowServices(QWidget* parent) : parent_(parent) {}
  void ShowMessage(const QString& text, MessageIcon icon) override;
  QStringList OpenFileNames(const QString& filter) override;
  QStringList OpenFileNamesIn(const QString& filter, const QString& folder) override;
  QString OpenFileName(const QString& filter) override;
  QString SaveFileName(const QString& filter, const QString& proposed, const QString& suffix) override;
  bool OpenUrl(const QUrl& url) override;
  int ExecDialog(QDialog& dialog) override;
  bool SetUpPrinter(QPrinter& printer) override;
  bool StartProgram(const QString& path, const QStringList& arguments = {}) override;

 private:
  QWidget* parent_;
};

// The core's messages as the window's message boxes (UI thread only).
class WindowNotifier : public Notifier {
 public:
  explicit WindowNotifier(WindowServices& services) : services_(services) {}
  void ShowMessage(const std::string& text, MessageIcon icon) override {
    services_.ShowMessage(QString::fromStdString(text), icon);
  }

 private:
  WindowServices& services_;
};

}  // namespace quorvan
