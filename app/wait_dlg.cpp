/*
 * Carries a run's progress from the worker thread to a modal dialog, and the user's wish to cancel
 * back the other way. The observer scales positions to bar steps and emits signals; Follow
 * connects them queued, so the widgets are touched in the dialog's own thread. Cancel, Escape and
 * closing the window all end in RequestCancel, which sets a shared flag and leaves the dialog
 * open.
 */
#include "app/wait_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/skin_ui.h"

namespace quorvan {

void QueuedRunObserver::SetRange(int64_t upper) {
  upper_ = upper < 0 ? 0 : upper;
  // Forgetting the last step makes the SetPosition call below signal 0 even if the step was 0
  // before. The range is signalled first, so that 0 belongs to the new range.
  lastStep_ = -1;
  emit BarRangeChanged(BarMaximum(upper_));
  SetPosition(0);
}

void QueuedRunObserver::SetPosition(int64_t position) {
  const int step = BarPosition(position, upper_);
  if (step == lastStep_) return;
  lastStep_ = step;
  emit BarPositionChanged(step);
}

void QueuedRunObserver::SetStepLine(const std::string& text) { emit StepLineChanged(QString::fromStdString(text)); }
void QueuedRunObserver::SetStatusLine(const std::string& text) { emit StatusLineChanged(QString::fromStdString(text)); }
void QueuedRunObserver::End() { emit Ended(); }

int QueuedRunObserver::BarMaximum(int64_t upper) {
  return upper <= 0 ? 0 : upper < kBarSteps ? static_cast<int>(upper) : kBarSteps;
}

// Ranges below kBarSteps map one to one, larger ones are scaled and rounded down: 2500 of 10000
// gives step 250. A position at or past the end gives the full bar, one at or below zero gives 0.
int QueuedRunObserver::BarPosition(int64_t position, int64_t upper) {
  if (upper <= 0 || position <= 0) return 0;
  if (position >= upper) return BarMaximum(upper);
  if (upper < kBarSteps) return static_cast<int>(position);
  // The product is taken in 128 bits because a 64-bit one would overflow for positions above about
  // 9.2e15.
  return static_cast<int>(static_cast<__int128>(position) * kBarSteps / upper);
}

CWaitDlg::CWaitDlg(QWidget* owner, const CSkinManager* skin) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setModal(true);
  setFixedSize(360, 150);
  // Painted, not styled: a style sheet on the dialog would keep the
  // window's font from its lines.
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (QLabel* line : {&step_, &status_}) {
    line->setTextFormat(Qt::PlainText);  // a log's name shows as it is
    line->setAlignment(Qt::AlignCenter);
    line->setTextFormat(Qt::PlainText);
  }
  QPalette muted = status_.palette();
  muted.setColor(QPalette::WindowText, QColor(0x55, 0x5F, 0x6B));
  status_.setPalette(muted);
  bar_.setTextVisible(false);
  // A range of 0 to 0 makes Qt show a busy bar until a real range arrives.
  bar_.setRange(0, 0);
  bar_.setFixedHeight(8);
  bar_.setStyleSheet(
      QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: #E4E8ED; }"
                     "QProgressBar::chunk { border-radius: 4px; background: #1D5FD1; }"));
  ShowStepInBold();
  const QString cancel = SkinMessage(skin ? *skin : NoSkin(), MSG_DialogCancel);
  auto* skinned = new CImgButton(this);
  if (skin && skinned->SetSkin(*skin, IMG_Cancel_Setting, 0xFFFF00FF, 3, false)) {
    skinned->setFixedSize(skinned->sizeHint());
    skinned->SetCommandText(*skin, IMG_Cancel_Setting, cancel);
    cancel_ = skinned;
  } else {
    delete skinned;
    auto* plain = new QPushButton(cancel, this);
    // Without this, Enter in the dialog could press Cancel.
    plain->setAutoDefault(false);
    plain->setFixedWidth(110);
    cancel_ = plain;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->setSpacing(8);
  // The layout makes the member widgets children of the dialog; they are destroyed before the
  // QDialog base, so Qt does not delete them a second time.
  layout->addWidget(&step_);
  layout->addWidget(&status_);
  layout->addWidget(&bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QAbstractButton::clicked, this, &CWaitDlg::RequestCancel);
}

void CWaitDlg::Follow(QueuedRunObserver& observer) {
  connect(
      &observer, &QueuedRunObserver::BarRangeChanged, this, [this](int maximum) { bar_.setRange(0, maximum); },
      Qt::QueuedConnection);
  connect(&observer, &QueuedRunObserver::BarPositionChanged, &bar_, &QProgressBar::setValue, Qt::QueuedConnection);
  connect(&observer, &QueuedRunObserver::StepLineChanged, &step_, &QLabel::setText, Qt::QueuedConnection);
  connect(&observer, &QueuedRunObserver::StatusLineChanged, &status_, &QLabel::setText, Qt::QueuedConnection);
}

void CWaitDlg::ShowStepInBold() {
  QFont bold = font();
  bold.setBold(true);
  step_.setFont(bold);
}

void CWaitDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The step line has a font of its own, so a new dialog font must be copied into it again.
  if (event->type() == QEvent::FontChange) ShowStepInBold();
}

void CWaitDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QColor(0xB9, 0xC0, 0xCA));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Cancel asks the worker to stop; the dialog stays until the worker has ended.
void CWaitDlg::RequestCancel() {
  cancelRequested.store(1);
  cancel_->setEnabled(false);
}

void CWaitDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    RequestCancel();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CWaitDlg::closeEvent(QCloseEvent* event) {
  RequestCancel();
  event->ignore();
}

// Calling the base version would hide the dialog while the worker may still be running, so closing
// it needs accept or done.
void CWaitDlg::reject() { RequestCancel(); }

}  // namespace quorvan
