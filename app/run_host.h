#pragma once
// Hosts one run at a time behind the progress dialog: the window is disabled
// (it still paints and moves), the worker reports through queued signals,
// and when the worker has ended the dialog closes, the window is enabled and
// the run is finished on the UI thread. No event loop is nested.
#include <QObject>
#include <QPointer>

#include <functional>

#include "app/wait_dlg.h"

namespace quorvan {

class RunHost : public QObject {
  Q_OBJECT
 public:
  // The skin, when given, lends the dialog its cancel button.
  explicit RunHost(QWidget* window, const CSkinManager* skin = nullptr);
  ~RunHost() override;

  // The observer the worker must report to; its last call is End().
  RunObserver& Observer() { return observer_; }
  QueuedRunObserver& Signals() { return observer_; }

  // Calls start, which must start the worker (reporting to Observer()) and
  // return at once, whether it started; the dialog already follows the
  // observer then, so it misses none of the worker's first lines. When the
  // worker started, shows the dialog; when the worker has ended, finish runs
  // with whether the user cancelled. False (and nothing shown) when start
  // started nothing, or while another run is going on.
  bool Begin(const std::function<bool()>& start, std::function<void(bool cancelled)> finish);
  bool IsRunning() const { return running_; }
  CWaitDlg* Dialog() const { return dialog_; }

 signals:
  void RunFinished();

 private:
  void OnEnded();

  QWidget* window_;
  const CSkinManager* skin_;
  QueuedRunObserver observer_;
  QPointer<CWaitDlg> dialog_;
  std::function<void(bool)> finish_;
  bool running_ = false;
};

}  // namespace quorvan
