#pragma once
// The progress dialog of a run, and the observer whose calls (made on the
// worker thread) reach it as queued signals.
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>

#include "app/img_button.h"

#include <cstdint>

#include "base/run_control.h"

namespace quorvan {

// Turns the worker's progress calls into signals for the UI thread. Ranges of
// any size become at most kBarSteps steps of a progress bar, and a position
// is signalled only when its step changes, so a million samples cost a
// thousand signals, not a million.
class QueuedRunObserver : public QObject, public RunObserver {
  Q_OBJECT
 public:
  static constexpr int kBarSteps = 1000;

  // Worker-thread calls.
  void SetRange(int64_t upper) override;
  void SetPosition(int64_t position) override;
  void SetStepLine(const std::string& text) override;
  void SetStatusLine(const std::string& text) override;
  void End() override;

  // The bar's maximum for a range, and a position's step in it.
  static int BarMaximum(int64_t upper);
  static int BarPosition(int64_t position, int64_t upper);

 signals:
  void BarRangeChanged(int maximum);
  void BarPositionChanged(int position);
  void StepLineChanged(const QString& text);
  void StatusLineChanged(const QString& text);
  void Ended();

 private:
  int64_t upper_ = 0;
  int lastStep_ = -1;
};

class CWaitDlg : public QDialog {
  Q_OBJECT
 public:
  // With a skin, Cancel is the skin's own cancel button (in the skin's
  // language); without one, or when its picture is missing, a plain button.
  explicit CWaitDlg(QWidget* owner, const CSkinManager* skin = nullptr);

  // Connects the observer's signals (queued) to the dialog.
  void Follow(QueuedRunObserver& observer);

  QString StepLine() const { return step_.text(); }
  QString StatusLine() const { return status_.text(); }
  QAbstractButton& CancelButton() { return *cancel_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void RequestCancel();
  void ShowStepInBold();  // the step line: the dialog's font, bold

  QLabel step_;
  QLabel status_;
  QProgressBar bar_;
  QAbstractButton* cancel_ = nullptr;
};

}  // namespace quorvan
