#include "app/img_button.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>

#include "app/skin_ui.h"

namespace quorvan {

CImgButton::CImgButton(QWidget* parent) : QAbstractButton(parent) {
  // Tab reaches every button; a click does not take the focus from a field.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover, false);
}

bool CImgButton::SetSkin(const CSkinManager& skin, int imageIndex, QRgb transparent, int stateCount, bool move) {
  entry_ = skin.GetEntry(SKIN_IMAGE, imageIndex);
  stateCount_ = std::clamp(stateCount, 0, kMaxFrames);
  for (QRegion& frame : frames_) frame = QRegion();
  strip_ = QPixmap();
  const SkinBitmap bitmap = LoadSkinBitmap(QString::fromStdString(skin.GetImagePath(imageIndex)));
  const bool loaded = !bitmap.IsNull() && entry_.width > 0 && entry_.height > 0;
  if (loaded) {
    // The strip is read at the size the entry gives: stateCount frames of its width.
    strip_ = QPixmap::fromImage(bitmap.image.copy(0, 0, stateCount_ * entry_.width, entry_.height));
    for (int f = 0; f < stateCount_; ++f)
      frames_[f] = RegionFromBitmap(bitmap.rows, transparent, f * entry_.width, entry_.width) &
                   QRegion(0, 0, entry_.width, entry_.height);
  }
  if (move) setGeometry(entry_.x, entry_.y, std::max(0, entry_.width), std::max(0, entry_.height));
  currentFrame_ = kNoFrame;
  ShowChosenFrame();
  update();
  return loaded;
}

void CImgButton::SetCommandText(const QString& text) {
  setToolTip(PlainTip(text));
  setAccessibleName(text);
}

void CImgButton::SetCommandText(const CSkinManager& skin, int imageIndex, const QString& fallback) {
  const std::string tip = skin.GetTip(imageIndex);
  SetCommandText(!tip.empty()          ? QString::fromStdString(tip)
                 : !fallback.isEmpty() ? fallback
                                       : QString::fromUtf8(SkinImageKeyName(imageIndex)));
}

QSize CImgButton::sizeHint() const { return QSize(std::max(0, entry_.width), std::max(0, entry_.height)); }

int CImgButton::ChosenFrame() const {
  if (isDown()) return FramePressed;
  if (hover_) return FrameHover;
  // A strip without a disabled frame shows its normal one: the window is
  // disabled during every run, and its buttons must not vanish then.
  if (!isEnabled() && stateCount_ > FrameDisabled) return FrameDisabled;
  return FrameNormal;
}

// The outline follows the frame shown; regions were built at set-up, so a
// change of state only swaps the mask.
void CImgButton::ShowChosenFrame() {
  const int chosen = ChosenFrame();
  if (chosen == currentFrame_) return;
  currentFrame_ = chosen;
  // An empty mask would mean "no mask"; a frame without opaque pixels must
  // hide the button instead, so its mask lies outside it.
  setMask(frames_[chosen].isEmpty() ? QRegion(-1, -1, 1, 1) : frames_[chosen]);
  update();
}

bool CImgButton::event(QEvent* event) {
  const bool handled = QAbstractButton::event(event);
  // Presses, releases, keys and enabling all change the state the frame shows.
  ShowChosenFrame();
  return handled;
}

void CImgButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    event->accept();
    if (!event->isAutoRepeat()) click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void CImgButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  QAbstractButton::enterEvent(event);
}

void CImgButton::leaveEvent(QEvent* event) {
  hover_ = false;
  QAbstractButton::leaveEvent(event);
}

void CImgButton::paintEvent(QPaintEvent*) {
  if (strip_.isNull() || currentFrame_ >= stateCount_) return;
  QPainter painter(this);
  // Disabled on its own, it says so by fading; the whole window disabled
  // during a run leaves its buttons as they are.
  const bool fade = testAttribute(Qt::WA_ForceDisabled) && currentFrame_ != FrameDisabled;
  if (fade) painter.setOpacity(0.4);
  painter.drawPixmap(0, 0, strip_, currentFrame_ * entry_.width, 0, entry_.width, entry_.height);
  painter.setOpacity(1);
  if (hasFocus()) {
    // A keyboard user must see where Tab went; the ring stays inside the outline.
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setClipRegion(frames_[currentFrame_]);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 5, 5);
  }
}

}  // namespace quorvan
