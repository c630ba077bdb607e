#include "app/wait_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

void QueuedRunObserver::SetRange(int64_t upper) {
  upper_ = upper < 0 ? 0 : upper;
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
void QueuedRunObserver::SetStatusLine(const std::string& text) {
  emit StatusLineChanged(QString::fromStdString(text));
}
void QueuedRunObserver::End() { emit Ended(); }

int QueuedRunObserver::BarMaximum(int64_t upper) {
  return upper <= 0 ? 0 : upper < kBarSteps ? static_cast<int>(upper) : kBarSteps;
}

int QueuedRunObserver::BarPosition(int64_t position, int64_t upper) {
  if (upper <= 0 || position <= 0) return 0;
  if (position >= upper) return BarMaximum(upper);
  if (upper < kBarSteps) return static_cast<int>(position);
  return static_cast<int>(static_cast<__int128>(position) * kBarSteps / upper);
}

CWaitDlg::CWaitDlg(QWidget* owner, const CSkinManager* skin) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("waitDialog"));
  setModal(true);
  setFixedSize(360, 150);
  setStyleSheet(QStringLiteral("#waitDialog { background: #ffffff; border: 1px solid #9aa5b1; }"));
  step_.setAlignment(Qt::AlignCenter);
  status_.setAlignment(Qt::AlignCenter);
  bar_.setTextVisible(false);
  bar_.setRange(0, 0);
  bar_.setFixedHeight(10);
  auto* skinned = new CImgButton(this);
  if (skin && skinned->SetSkin(*skin, IMG_Cancel_Setting, 0xFFFF00FF, 3, false)) {
    skinned->setFixedSize(skinned->sizeHint());
    const std::string tip = skin->GetTip(IMG_Cancel_Setting);
    skinned->SetCommandText(tip.empty() ? QStringLiteral("Cancel") : QString::fromStdString(tip));
    cancel_ = skinned;
  } else {
    delete skinned;
    auto* plain = new QPushButton(QStringLiteral("Cancel"), this);
    plain->setAutoDefault(false);
    plain->setFixedWidth(110);
    cancel_ = plain;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->setSpacing(8);
  layout->addWidget(&step_);
  layout->addWidget(&status_);
  layout->addWidget(&bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QAbstractButton::clicked, this, &CWaitDlg::RequestCancel);
}

void CWaitDlg::Follow(QueuedRunObserver& observer) {
  connect(&observer, &QueuedRunObserver::BarRangeChanged, this, [this](int maximum) { bar_.setRange(0, maximum); },
          Qt::QueuedConnection);
  connect(&observer, &QueuedRunObserver::BarPositionChanged, &bar_, &QProgressBar::setValue, Qt::QueuedConnection);
  connect(&observer, &QueuedRunObserver::StepLineChanged, &step_, &QLabel::setText, Qt::QueuedConnection);
  connect(&observer, &QueuedRunObserver::StatusLineChanged, &status_, &QLabel::setText, Qt::QueuedConnection);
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

void CWaitDlg::reject() { RequestCancel(); }
