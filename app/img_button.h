#pragma once
// A button drawn from one bitmap strip of state frames side by side (normal,
// mouse over, pressed, disabled) that takes the outline of the frame it shows:
// pixels of the transparent colour are cut away. A button disabled on its
// own (not with its window) without a disabled frame shows its normal one
// faded. Enter presses a focused button, as Space does.
#include <QAbstractButton>
#include <QPixmap>
#include <QRegion>

#include "app/skin_bitmap.h"
#include "config/skin_manager.h"

namespace quorvan {

class CImgButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kMaxFrames = 4;
  static constexpr int kNoFrame = kMaxFrames;
  enum Frame { FrameNormal = 0, FrameHover = 1, FramePressed = 2, FrameDisabled = 3 };

  explicit CImgButton(QWidget* parent = nullptr);

  // Loads the strip of the image entry (stateCount frames of the entry's
  // width), builds every frame's region once and shows frame 0; with move set
  // the button takes the entry's rectangle. False when the bitmap did not
  // load: the button then has nothing to draw.
  bool SetSkin(const CSkinManager& skin, int imageIndex, QRgb transparent, int stateCount, bool move);

  // What the button does, for its tooltip and for assistive technology.
  void SetCommandText(const QString& text);
  // The same from the skin: the tip of the image key, else the fallback,
  // else the key's name (a button never goes without a name to say).
  void SetCommandText(const CSkinManager& skin, int imageIndex, const QString& fallback = QString());

  int CurrentFrame() const { return currentFrame_; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int ChosenFrame() const;
  void ShowChosenFrame();

  bool hover_ = false;
  SkinEntry entry_;
  int stateCount_ = 0;
  QPixmap strip_;
  QRegion frames_[kMaxFrames];
  int currentFrame_ = kNoFrame;
};

}  // namespace quorvan
