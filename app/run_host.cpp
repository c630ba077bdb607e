/*
 * Begin builds the dialog, starts the worker and disables the window; the worker's Ended signal
 * comes queued to OnEnded, which undoes this and hands the outcome to finish. The cancelRequested
 * flag carries the user's cancel to it.
 */
#include "app/run_host.h"

#include <QWindow>

namespace quorvan {

RunHost::RunHost(QWidget* window, const CSkinManager* skin) : QObject(window), window_(window), skin_(skin) {
  connect(&observer_, &QueuedRunObserver::Ended, this, &RunHost::OnEnded, Qt::QueuedConnection);
}

RunHost::~RunHost() { delete dialog_; }

bool RunHost::Begin(const std::function<bool()>& start, std::function<void(bool cancelled)> finish) {
  if (running_) return false;
  // Cleared before start, so that a cancel left over from earlier cannot count against this run.
  cancelRequested.store(0);
  // The dialog is a window of its own: a child would be disabled with the
  // window, Cancel included. It stays above the window and blocks it.
  dialog_ = new CWaitDlg(nullptr, skin_);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setFont(window_->font());
  dialog_->Follow(observer_);
  // Forces the native window into being: until then windowHandle() may be null and no transient
  // parent could be set.
  dialog_->winId();
  if (dialog_->windowHandle() && window_->windowHandle())
    dialog_->windowHandle()->setTransientParent(window_->windowHandle());
  if (!start()) {
    delete dialog_;
    return false;
  }
  running_ = true;
  finish_ = std::move(finish);
  window_->setEnabled(false);
  dialog_->show();
  if (window_->isVisible())
    dialog_->move(window_->geometry().center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
  return true;
}

void RunHost::OnEnded() {
  const bool cancelled = cancelRequested.load() != 0;
  cancelRequested.store(0);
  if (dialog_) {
    dialog_->done(cancelled ? QDialog::Rejected : QDialog::Accepted);
    dialog_->deleteLater();
  }
  window_->setEnabled(true);
  running_ = false;
  // Moved out, with running_ already false, so that finish may call Begin again without its new
  // callback being wiped.
  auto finish = std::move(finish_);
  finish_ = nullptr;
  if (finish) finish(cancelled);
  emit RunFinished();
}

}  // namespace quorvan
