/*
 * Answers the window's requests to the desktop with Qt's own dialogs, message boxes and process
 * start. The file dialogs pass their filter through DialogFilter first, and a cancelled one gives
 * an empty result. The dialogs block until the user has closed them, whereas StartProgram does not
 * wait for the program to end.
 */
#include "app/window_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

namespace quorvan {

// Turns pairs of description and patterns into Qt's form: "Logs (*.csv)|*.csv|Text|*.txt;*.log||"
// gives "Logs (*.csv);;Text (*.txt *.log)". A last part without a partner is dropped, and an empty
// filter gives an empty string.
QString DialogFilter(const QString& skinFilter) {
  const QStringList parts = skinFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    if (description.isEmpty()) break;  // "||" ends the list
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt filters by the patterns in parentheses: keep the description's own
    // when it shows its patterns, else add the pair's.
    filters << (description.contains(QLatin1Char('(')) ? description : description + " (" + patterns + ")");
  }
  return filters.join(QStringLiteral(";;"));
}

// The caller owns the box even when it has a parent, so the box must be gone before the parent is.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, MessageIcon icon) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(icon == MessageIcon::Error         ? QMessageBox::Critical
               : icon == MessageIcon::Warning     ? QMessageBox::Warning
               : icon == MessageIcon::Information ? QMessageBox::Information
                                                  : QMessageBox::NoIcon);
  box->setWindowTitle(parent ? parent->windowTitle() : QString());
  // Plain text keeps characters such as < in a name or path from being read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setStandardButtons(QMessageBox::Ok);
  return box;
}

void QtWindowServices::ShowMessage(const QString& text, MessageIcon icon) {
  MakeMessageBox(parent_, text, icon)->exec();
}

QStringList QtWindowServices::OpenFileNames(const QString& filter) {
  return QFileDialog::getOpenFileNames(parent_, QString(), QString(), DialogFilter(filter));
}

QStringList QtWindowServices::OpenFileNamesIn(const QString& filter, const QString& folder) {
  return QFileDialog::getOpenFileNames(parent_, QString(), folder, DialogFilter(filter));
}

QString QtWindowServices::OpenFileName(const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, QString(), QString(), DialogFilter(filter));
}

QString QtWindowServices::SaveFileName(const QString& filter, const QString& proposed, const QString& suffix) {
  // A dialog object is needed here because the static getSaveFileName takes no default suffix,
  // which is added to a name typed without one.
  QFileDialog dialog(parent_, QString(), proposed, DialogFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                 : QString();
}

bool QtWindowServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

int QtWindowServices::ExecDialog(QDialog& dialog) { return dialog.exec(); }

bool QtWindowServices::SetUpPrinter(QPrinter& printer) {
  QPrintDialog dialog(&printer, parent_);
  return dialog.exec() == QDialog::Accepted;
}

bool QtWindowServices::StartProgram(const QString& path, const QStringList& arguments) {
  // True means the program was started, not that it could use the arguments; it can run on after
  // this application ends.
  return QProcess::startDetached(path, arguments);
}

}  // namespace quorvan
