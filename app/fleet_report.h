#pragma once
// The window's "Fleet report…" command: below the period, a button that
// asks for the period (the pickers' by default), runs every vehicle of the
// archive over it behind the progress dialog (Cancel stops it; the window
// never waits), saves the page in the user's reports folder and opens it in
// the desktop's browser.
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "fleet/fleet_job.h"

namespace quorvan {

class CSkinManager;
struct WindowContext;

// The question for the period, with a sentence saying what the page will be.
class FleetPeriodDlg : public QDialog {
  Q_OBJECT
 public:
  // The dates show in dateFormat, as the window's pickers show them.
  FleetPeriodDlg(const CSkinManager& skin, const QString& folder, QDate from, QDate to, const QString& dateFormat,
                 QWidget* parent);
  QDateEdit& From() { return from_; }
  QDateEdit& To() { return to_; }
  QPushButton& Make() { return *make_; }

 private:
  QDateEdit from_, to_;
  QPushButton* make_ = nullptr;
};

class FleetReportCommand : public QObject {
  Q_OBJECT
 public:
  // The period's pickers propose the period; folder is where the pages are
  // saved (made when missing).
  FleetReportCommand(WindowContext& context, const QDateEdit& from, const QDateEdit& to, QString folder);
  ~FleetReportCommand() override;

  QPushButton& Button() { return *button_; }
  const QString& Folder() const { return folder_; }
  // The command: asks, then starts the fleet behind the progress dialog.
  void Run();
  // The page of the period, as it is saved.
  QString PagePath(QDate from, QDate to) const;

 signals:
  // The page was saved at path (whether or not a program opened it).
  void PageSaved(const QString& path);

 private:
  bool Start(QDate from, QDate to);
  void Finish(bool cancelled, QDate from, QDate to);

  WindowContext& context_;
  const QDateEdit& periodFrom_;
  const QDateEdit& periodTo_;
  QString folder_;
  QPointer<QPushButton> button_;
  std::unique_ptr<quorvan::FleetJob> job_;
};

}  // namespace quorvan
