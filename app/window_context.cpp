/*
 * Gives the panels one way to read the skin's texts, rectangles and pictures and to set up command
 * buttons. A picture whose bitmap does not load still keeps its rectangle, and DrawPictureAt then
 * skips it, so its place just stays unpainted.
 */
#include "app/window_context.h"

#include <QPainter>
#include <QPushButton>

#include "app/run_host.h"
#include "app/skin_bitmap.h"
#include "app/skin_ui.h"

namespace quorvan {

void DrawPictureAt(QPainter& painter, const PlacedPicture& picture, const QRect& at) {
  if (picture.pixmap.isNull() || at.isEmpty()) return;
  // The source is cut to the target's size: a target 50 wide shows the left 50 pixels of an
  // 80-wide bitmap.
  painter.drawPixmap(at.topLeft(), picture.pixmap, QRect(0, 0, at.width(), at.height()));
}

bool WindowContext::Running() const { return runs.IsRunning(); }

QString WindowContext::Text(int key) const { return SkinText(session.skin, key); }

QString WindowContext::Message(int key, const QStringList& values) const {
  return SkinMessage(session.skin, key, values);
}

QRect WindowContext::TextRect(int key) const { return SkinRectOf(session.skin, SKIN_TEXT, key); }

QRect WindowContext::ImageRect(int key) const { return SkinRectOf(session.skin, SKIN_IMAGE, key); }

PlacedPicture WindowContext::LoadPicture(int imageKey) {
  if (shapeless) return {};  // nothing shows; the one message says why
  const SkinEntry entry = session.skin.GetEntry(SKIN_IMAGE, imageKey);
  PlacedPicture picture;
  // A negative size from the skin becomes 0, which DrawPictureAt takes as nothing to draw.
  picture.rect = QRect(entry.x, entry.y, std::max(0, entry.width), std::max(0, entry.height));
  const SkinBitmap bitmap = LoadSkinBitmap(QString::fromStdString(session.skin.GetImagePath(imageKey)));
  if (bitmap.IsNull()) {
    missingPictures << QString::fromUtf8(SkinImageKeyName(imageKey));
    return picture;
  }
  picture.pixmap = PixmapWithoutKey(bitmap.image, kPictureColour);
  return picture;
}

// The button must be in the buttons array already, as Button dereferences its entry. The reason is
// put on after SetCommandText, as a second line below the button's accessible name.
void WindowContext::SetCommandState(MainButton id, int imageKey, const QString& reason) const {
  CImgButton& button = Button(id);
  button.setEnabled(reason.isEmpty());
  button.SetCommandText(session.skin, imageKey);
  if (!reason.isEmpty()) button.setToolTip(PlainTip(button.accessibleName() + QLatin1Char('\n') + reason));
}

// The window owns the button as its parent. The font is copied here, so fontA must be set before
// this call.
QPushButton* WindowContext::PlainButton(int nameKey, int tipKey) const {
  auto* button = new QPushButton(Message(nameKey), &window);
  button->setToolTip(Message(tipKey));
  button->setAccessibleName(Message(nameKey));
  button->setAccessibleDescription(Message(tipKey));
  button->setFont(fontA);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: white; color: #1f2933; border: 1px solid #c3ccd6; border-radius: 6px; }"
                     "QPushButton:hover { background: #eef3f8; } QPushButton:disabled { color: #9aa5b1; }"));
  return button;
}

}  // namespace quorvan
