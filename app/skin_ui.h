#pragma once
// What every skinned window reads from the skin and the configuration in the
// same way: texts, rectangles, and the configured font face.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <functional>

#include "config/config_setup.h"
#include "config/skin_manager.h"

class QDialog;
class QDialogButtonBox;
class QKeyEvent;
class QPainter;
class QMouseEvent;
class QWidget;

namespace quorvan {

QString SkinText(const CSkinManager& skin, int textKey);
// A tooltip's text that shows as it is: Qt takes a tip that looks like HTML
// (an address holding "<i>") as HTML, so such a text is escaped, its line
// breaks kept.
QString PlainTip(const QString& text);
// One of the window's own texts (SkinMessageKey) in the skin's words, with
// its placeholders filled by the values.
QString SkinMessage(const CSkinManager& skin, int messageKey, const QStringList& values = {});
// The rectangle of an entry: x, y, width and height as the skin gives them.
QRect SkinRectOf(const CSkinManager& skin, int section, int key);

// What a field placed by a "UI_TEXT" key tells the user and screen readers:
// its name, and the skin's tip of that key (what to enter) as its tooltip
// and description. Without a tip the tooltip is the name.
void NameField(QWidget& field, const CSkinManager& skin, int textKey, const QString& name);

// FontName of Config.ini at the pixel size of sizeKey (MainFontSize,
// SettingFontSize), normal weight. A face or size that is not given falls
// back to one face that renders Japanese and Latin alike, at 12 pixels.
QFont ConfiguredFont(const CIniConfigSetup& config, int sizeKey);

// The background of a shaped window: its picture (the picture colour drawn
// transparent) and the shape cut by the shape colour, at the entry's size.
struct ShapedBackground {
  QPixmap pixmap;
  QRegion shape;
  QSize size;
  bool IsNull() const { return pixmap.isNull() || size.isEmpty(); }
};
ShapedBackground LoadShapedBackground(const CSkinManager& skin, int imageKey, QRgb shapeColour, QRgb pictureColour);

// Puts a shaped window of this size in the middle of the screen.
void CentreOnScreen(QWidget& window, const QSize& size);

// A 40 x 40 icon that draw paints in ink on a clear square, smoothed, so that
// a button needs no picture of the skin.
QIcon DrawnIcon(const std::function<void(QPainter& p, const QColor& ink)>& draw);

// OK and Cancel in the skin's words, accepting and rejecting dialog.
QDialogButtonBox* SkinOkCancel(QDialog& dialog, const CSkinManager& skin);

// Moving a window without a caption by pressing on its own background and
// dragging, as if its caption had been grabbed.
class BackgroundDrag {
 public:
  void Press(const QWidget& window, const QMouseEvent& event);
  // True when the event moved (or started moving) the window.
  bool Move(QWidget& window, const QMouseEvent& event);
  void Release() { dragging_ = false; }

 private:
  bool dragging_ = false;
  QPoint offset_;
};

// Escape and Enter end a dialog; the skinned windows end only by their own
// buttons. True (the key taken) for those two keys, which have then already
// reached the field that has the focus.
bool KeepOpenOnDialogKeys(QKeyEvent& event);

}  // namespace quorvan
