/*
 * Turns entries of the skin and the configuration into Qt values and gives the skinned windows the
 * behaviour they share. The functions read from the manager passed to them and cache nothing
 * between calls. The one lasting state is a BackgroundDrag's: Press records where the window was
 * grabbed, and Move has no effect until Press has done so.
 */
#include "app/skin_ui.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <string>
#include <string_view>
#include <vector>

#include "app/skin_bitmap.h"

namespace quorvan {

QString SkinText(const CSkinManager& skin, int textKey) { return QString::fromStdString(skin.GetText(textKey)); }

QString PlainTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  // The outer paragraph keeps Qt in rich text mode, where the escaped characters come out as they
  // were typed.
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString SkinMessage(const CSkinManager& skin, int messageKey, const QStringList& values) {
  std::vector<std::string> utf8;
  for (const QString& value : values) utf8.push_back(value.toStdString());
  // The views point into utf8, so it must be complete before they are made: a later push_back
  // could move the strings they refer to.
  const std::vector<std::string_view> views(utf8.begin(), utf8.end());
  return QString::fromStdString(quorvan::FillMessage(skin.GetMessage(messageKey), views));
}

QDialogButtonBox* SkinOkCancel(QDialog& dialog, const CSkinManager& skin) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(SkinMessage(skin, MSG_DialogOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(SkinMessage(skin, MSG_DialogCancel));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

QRect SkinRectOf(const CSkinManager& skin, int section, int key) {
  const SkinRect r = skin.GetRect(section, key);
  // The skin's right and bottom lie just outside the rectangle, while QRect's second corner lies
  // inside it: left 10 and right 110 give a last column of 109 and a width of 100.
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void NameField(QWidget& field, const CSkinManager& skin, int textKey, const QString& name) {
  const QString tip = QString::fromStdString(skin.GetTip(SKIN_TEXT, textKey));
  field.setAccessibleName(name);
  field.setAccessibleDescription(tip);
  field.setToolTip(PlainTip(tip.isEmpty() ? name : tip));
}

QFont ConfiguredFont(const CIniConfigSetup& config, int sizeKey) {
  QString face = QString::fromStdString(config.GetValue(CFG_FontName)).trimmed();
  // One face renders Japanese and Latin on one baseline; it stands in for a
  // face Config.ini does not name.
  if (face.isEmpty() || face == QLatin1String("0")) face = QStringLiteral("Noto Sans CJK JP");
  int size = LeadingInteger(config.GetValue(sizeKey));
  if (size <= 0) size = 12;
  QFont font(face);
  font.setPixelSize(size);
  font.setWeight(QFont::Normal);
  return font;
}

ShapedBackground LoadShapedBackground(const CSkinManager& skin, int imageKey, QRgb shapeColour, QRgb pictureColour) {
  ShapedBackground background;
  const SkinEntry entry = skin.GetEntry(SKIN_IMAGE, imageKey);
  if (entry.text.empty() || entry.width <= 0 || entry.height <= 0) return background;
  const SkinBitmap bitmap = LoadSkinBitmap(QString::fromStdString(skin.GetImagePath(imageKey)));
  if (bitmap.IsNull()) return background;
  background.size = QSize(entry.width, entry.height);
  // Clipping keeps the shape within the entry's size when the bitmap is larger; the pixmap itself
  // is not cropped.
  background.shape = RegionFromBitmap(bitmap.rows, shapeColour) & QRegion(0, 0, entry.width, entry.height);
  background.pixmap = PixmapWithoutKey(bitmap.image, pictureColour);
  return background;
}

void CentreOnScreen(QWidget& window, const QSize& size) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

void BackgroundDrag::Press(const QWidget& window, const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return;
  dragging_ = true;
  // The grab point relative to the frame: a press at (500, 400) on a frame at (450, 380) stores
  // (50, 20), so a move to (510, 400) puts the frame at (460, 380).
  offset_ = event.globalPosition().toPoint() - window.frameGeometry().topLeft();
}

bool BackgroundDrag::Move(QWidget& window, const QMouseEvent& event) {
  if (!dragging_ || !(event.buttons() & Qt::LeftButton)) return false;
  // The window system moves the window where it can; elsewhere it follows the mouse.
  if (window.windowHandle() && window.windowHandle()->startSystemMove()) {
    // The window system carries the drag from here, so further mouse moves must not start a second
    // one.
    dragging_ = false;
    return true;
  }
  window.move(event.globalPosition().toPoint() - offset_);
  return true;
}

bool KeepOpenOnDialogKeys(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return is the main key and Enter the one on the keypad; a caller given true should not
      // pass the event on to the dialog's own handler.
      event.accept();
      return true;
    default:
      return false;
  }
}

QIcon DrawnIcon(const std::function<void(QPainter& p, const QColor& ink)>& draw) {
  QPixmap pixmap(40, 40);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, QColor(0x1F, 0x5F, 0xBF));
  // Painting has to end before the pixmap is handed to the icon, because a pixmap should not be
  // copied while a painter is active on it.
  p.end();
  return QIcon(pixmap);
}

}  // namespace quorvan
