/*
 * Paints the bitmaps of the skin for one language and returns them keyed by file name. Painting
 * runs from back to front: the window background comes first, the two cards are laid on it, and
 * the finished picture becomes the scene from which tabs, main window buttons and fuel overlays
 * copy their surroundings. The dialog's background plays the same part for the dialog's buttons.
 * Positions come from the layout's boxes, so a painter shifts window coordinates into its own
 * image before drawing. Painter state such as font and pen carries over from one helper to the
 * next, and some steps count on that.
 */
#include "tools/skingen/skin_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "config/skin_keys.h"
#include "tools/skingen/icons.h"
#include "tools/skingen/paint_kit.h"
#include "tools/skingen/skin_layout.h"
#include "tools/skingen/skin_theme.h"

namespace quorvan {

namespace skingen {

namespace {

using namespace theme;

// ---- the main window's background ------------------------------------------

QImage PaintMainBackground() {
  QImage image = Canvas(kWindowWidth, kWindowHeight, kWindow);
  QPainter p(&image);
  Smooth(p);
  // The logo mark left of the title.
  const Box title = TextBox(TXT_ProgramTitle);
  // The mark is 28 pixels square, so taking 14 from the title's middle centres it on the title
  // line whatever the title's height is.
  const QRectF logo(20, title.y + title.h / 2.0 - 14, 28, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(logo, 7, 7);
  DrawIcon(p, Icon::Logo, logo.adjusted(5, 5, -5, -5), kOnAccent);
  // The page under the tabs.
  const Box grid = TextBox(TXT_GridList);
  // Only the corner of this box counts; the size is worked out on the next line. The top is the
  // lower edge of the unselected tabs, so the page begins exactly where they end.
  const Box page{grid.x - 16, ImageBox(IMG_DriveS_Main).bottom(), 0, 0};
  // The page stops 16 pixels short of the window's right and bottom edges. With page.x at 300,
  // say, the width is 1280 - 16 - 300 = 964.
  const QRect pageRect(page.x, page.y, kWindowWidth - 16 - page.x, kWindowHeight - 16 - page.y);
  p.setPen(QPen(kBorder, 1));
  p.setBrush(kSurface);
  p.drawPath(RoundedBox(pageRect, kCardRadius));
  // The window's own edge, so it stands out on a light desktop.
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(RoundedBox(image.rect(), kWindowRadius));
  // Painting must be finished before the corners are cut, because the next call changes the same
  // image.
  p.end();
  CutOutsideRoundedBox(image, image.rect(), kWindowRadius, kCutAway);
  return image;
}

// ---- the left column's cards -----------------------------------------------

void DrawStepHeading(QPainter& p, const LanguageTexts& lang, QPoint at, int step, const std::string& text) {
  // The given point is the badge's top left corner, not the text's. The heading's line box starts
  // 4 pixels higher and is 28 tall, so its middle falls at y + 10, the same as the middle of the
  // 20 pixel badge.
  const QRectF badge(at.x(), at.y(), 20, 20);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawEllipse(badge);
  p.setFont(SkinFont(12, QFont::Bold));
  p.setPen(kOnAccent);
  p.drawText(badge, Qt::AlignCenter, QString::number(step));
  p.setFont(SkinFont(lang.bodyPixels + 1, QFont::Bold));
  p.setPen(kText);
  DrawLine(p, QRect(at.x() + 28, at.y() - 4, 200, 28), Qt::AlignLeft | Qt::AlignVCenter, Q(text));
}

QImage Card(const QImage& scene, const Box& box, QPainter& p) {
  // Starting from a copy of the scene keeps the window's colour outside the rounded corners, and
  // antialiased edge pixels mix with it.
  QImage card = scene.copy(ToQRect(box));
  p.begin(&card);
  Smooth(p);
  p.setPen(QPen(kBorder, 1));
  p.setBrush(kSurface);
  p.drawPath(RoundedBox(card.rect(), kCardRadius));
  return card;
}

// Field rectangles in a card's own coordinates.
QRect InCard(const Box& card, int textKey) {
  // Fields are laid out in window coordinates, while a card's image starts at 0,0. A field at x 40
  // in a card at x 16 is therefore drawn at x 24. The result is a QRect, whose right() and
  // bottom() are the last pixel inside, one less than those of Box.
  const Box b = TextBox(textKey);
  return QRect(b.x - card.x, b.y - card.y, b.w, b.h);
}

// A field's label, above its left edge.
void FieldLabel(QPainter& p, const LanguageTexts& lang, const QRect& field, const std::string& text) {
  p.setFont(SkinFont(lang.bodyPixels));
  p.setPen(kTextMuted);
  // The label's box ends 3 pixels above the field (24 up, 21 tall), and the text sits on its
  // bottom. Font and muted pen stay set for the caller.
  DrawLine(p, QRect(field.x(), field.y() - 24, field.width(), 21), Qt::AlignLeft | Qt::AlignBottom, Q(text));
}

QImage PaintRecordingsCard(const QImage& scene, const LanguageTexts& lang) {
  const Box box = ImageBox(IMG_SelDrvRecFileBG_Main);
  QPainter p;
  QImage card = Card(scene, box, p);
  const QRect file = InCard(box, TXT_SelDrvFileEdit), car = InCard(box, TXT_CarInfoEdit);
  // 30 pixels above the field leaves a gap of 10 under the 20 pixel badge.
  DrawStepHeading(p, lang, QPoint(file.x(), file.y() - 30), 1, lang.painted.recordings);
  FieldLabel(p, lang, car, lang.painted.vehicle);
  p.setFont(SkinFont(lang.smallPixels));
  // Drawn with the muted pen that FieldLabel left behind, so it has to follow that call. QRect's
  // bottom() is the field's last row, so adding 5 leaves 4 free rows between field and hint.
  DrawLine(p, QRect(car.x(), car.bottom() + 5, car.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
           Q(lang.painted.vehicleHint));
  p.end();
  return card;
}

QImage PaintPeriodCard(const QImage& scene, const LanguageTexts& lang) {
  const Box box = ImageBox(IMG_SelDrvRecTimeBG_Main);
  QPainter p;
  QImage card = Card(scene, box, p);
  const QRect from = InCard(box, TXT_SelDrvTimeStart), to = InCard(box, TXT_SelDrvTimeEnd);
  // Higher than in the recordings card, because the field labels come between heading and fields.
  // The heading's line box ends 34 pixels above the field and the label's begins 24 above it,
  // which leaves 10.
  DrawStepHeading(p, lang, QPoint(from.x(), from.y() - 58), 2, lang.painted.period);
  FieldLabel(p, lang, from, lang.painted.from);
  FieldLabel(p, lang, to, lang.painted.to);
  p.end();
  return card;
}

// ---- tabs -------------------------------------------------------------------

QImage PaintTab(const QImage& scene, int tab, bool selected, const LanguageTexts& lang) {
  // The keys of the eight tabs must be consecutive in both series, in the same order as the
  // painted tab names, since the tab number is simply added to the first key.
  const Box box = ImageBox((selected ? IMG_DriveL_Main : IMG_DriveS_Main) + tab);
  QImage image = scene.copy(ToQRect(box));
  QPainter p(&image);
  Smooth(p);
  const double r = kTabRadius;
  // Measured from the unselected tabs for both states. If they end at 140 and a selected tab's box
  // starts at 100 and is 44 tall, pageTop is 40 and the last 4 rows lie over the page.
  const double w = box.w, pageTop = ImageBox(IMG_DriveS_Main).bottom() - box.y;  // the page's edge, in the image
  QPainterPath shape;
  // The half pixel offsets put a one pixel pen in the middle of a pixel, so straight edges stay
  // sharp. The path is left open at the bottom: filling closes it by itself, but an outline gets
  // no line there.
  shape.moveTo(0.5, pageTop + 0.5);
  shape.lineTo(0.5, r + 0.5);
  shape.quadTo(0.5, 0.5, r + 0.5, 0.5);
  shape.lineTo(w - r - 0.5, 0.5);
  shape.quadTo(w - 0.5, 0.5, w - 0.5, r + 0.5);
  shape.lineTo(w - 0.5, pageTop + 0.5);
  if (selected) {
    // White like the page and open at the bottom, so tab and page are one.
    p.setPen(Qt::NoPen);
    p.setBrush(kSurface);
    p.drawPath(shape);
    // Covers the page's top border that came along with the scene copy. The outline is stroked
    // afterwards so that this fill cannot paint over the tab's sides.
    p.fillRect(QRect(1, static_cast<int>(pageTop), box.w - 2, box.h - static_cast<int>(pageTop)), kSurface);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // The accent along the top edge.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(1, 1, w - 2, 6), 3, 3);
    p.save();
    // Only the upper 3.5 pixels of the 6 pixel bar show, which gives it round upper corners and a
    // straight lower edge. The save and restore around it matter: with the clip still set, the
    // label below would be cut off.
    p.setClipRect(QRectF(0, 0, w, 3.5));
    p.fillPath(bar, kAccent);
    p.restore();
    p.setFont(SkinFont(lang.bodyPixels + 1, QFont::Bold));
    p.setPen(kText);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(kTab);
    p.drawPath(shape);
    p.setFont(SkinFont(lang.bodyPixels));
    p.setPen(kTabText);
  }
  // A selected tab's label starts 4 pixels lower to clear the accent bar, and so is centred in
  // what remains above the page's edge.
  DrawLine(p, QRect(4, selected ? 4 : 0, box.w - 8, static_cast<int>(pageTop) - (selected ? 4 : 0)), Qt::AlignCenter,
           Q(lang.painted.tabs[tab]));
  return image;
}

// ---- buttons ----------------------------------------------------------------

enum class ButtonStyle { Neutral, Primary, Bare };

// How one button looks. The key gives its place and size and also finds its label, so style and
// icon are all that has to be chosen here.
struct ButtonLook {
  int key;
  ButtonStyle style;
  Icon icon;
};

// PaintSkinBitmaps goes through this table, so a new button needs an entry here to get its bitmap.
// Icon::None leaves a button with its label alone.
const ButtonLook kButtons[] = {
    {IMG_Minimize_Main, ButtonStyle::Bare, Icon::Minimize},   {IMG_Close_Main, ButtonStyle::Bare, Icon::Close},
    {IMG_Print_Main, ButtonStyle::Neutral, Icon::Print},      {IMG_Excel_Main, ButtonStyle::Neutral, Icon::Export},
    {IMG_Setting_Main, ButtonStyle::Neutral, Icon::Settings}, {IMG_Viewer_Main, ButtonStyle::Neutral, Icon::Player},
    {IMG_Report_Main, ButtonStyle::Neutral, Icon::Report},    {IMG_Browse_Main, ButtonStyle::Neutral, Icon::Browse},
    {IMG_Play_Main, ButtonStyle::Primary, Icon::Play},        {IMG_Save_Oil, ButtonStyle::Neutral, Icon::Fuel},
    {IMG_Close_Setting, ButtonStyle::Bare, Icon::Close},      {IMG_Cancel_Setting, ButtonStyle::Neutral, Icon::None},
    {IMG_Save_Setting, ButtonStyle::Primary, Icon::Check}};

void PaintButtonFrame(QPainter& p, const QRect& frame, const ButtonLook& look, int state, const std::string& label,
                      const LanguageTexts& lang) {
  // State 0 is normal, 1 hover, and anything else is painted as pressed.
  QColor fill, border, ink, iconInk;
  switch (look.style) {
    case ButtonStyle::Primary:
      fill = state == 0 ? kAccent : state == 1 ? kAccentHover : kAccentPressed;
      border = fill;
      ink = iconInk = kOnAccent;
      break;
    case ButtonStyle::Neutral:
      fill = state == 0 ? kButton : state == 1 ? kButtonHover : kButtonPressed;
      border = state == 0 ? kButtonBorder : kButtonBorder.darker(115);
      ink = kText;
      iconInk = kAccent;
      break;
    case ButtonStyle::Bare:
      // A bare button shows nothing but its icon until the mouse is over it; the transparent fill
      // lets the copied background through.
      fill = state == 0 ? QColor(Qt::transparent) : state == 1 ? kBareHover : kBarePressed;
      border = fill;
      ink = iconInk = state == 0 ? kTextMuted : kText;
      break;
  }
  // The border has the fill's colour for bare buttons, so in the normal state its alpha is 0 and
  // no pen is used.
  p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
  p.setBrush(fill);
  p.drawPath(RoundedBox(frame, kButtonRadius));
  // Pressed content moves down a pixel, as if pushed in.
  const QPoint shift(0, state == 2 ? 1 : 0);
  const int iconSize = look.style == ButtonStyle::Bare ? 16 : frame.height() >= 40 ? 18 : 16;
  p.setFont(SkinFont(lang.bodyPixels + (look.style == ButtonStyle::Primary && frame.height() >= 40 ? 2 : 0),
                     look.style == ButtonStyle::Primary ? QFont::Bold : QFont::Medium));
  const QString text = Q(label);
  // Measured with the font set just above; changing the font after this line would put the content
  // off centre.
  const int textWidth = text.isEmpty() ? 0 : QFontMetrics(p.font()).horizontalAdvance(text);
  // The gap is there only when icon and text both are, so that a lone icon or a lone label is
  // still centred exactly.
  const int gap = look.icon != Icon::None && textWidth ? 8 : 0;
  const int iconWidth = look.icon != Icon::None ? iconSize : 0;
  const int total = iconWidth + gap + textWidth;
  // Icon, gap and text are centred as one block. For a frame at x 120, 120 wide, with a 16 pixel
  // icon, a gap of 8 and 60 pixels of text, total is 84, the icon starts at 138 and the text at
  // 162, leaving 18 pixels on either side. The label has to fit, as nothing here shortens it.
  int x = frame.x() + (frame.width() - total) / 2;
  if (iconWidth) {
    DrawIcon(p, look.icon,
             QRectF(QPointF(x, frame.y() + (frame.height() - iconSize) / 2.0) + shift, QSizeF(iconSize, iconSize)),
             iconInk);
    x += iconWidth + gap;
  }
  if (textWidth) {
    p.setPen(ink);
    p.drawText(QRect(QPoint(x, frame.y()) + shift, QSize(frame.right() - x, frame.height())),
               Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

QImage PaintButton(const QImage& scene, const ButtonLook& look, const LanguageTexts& lang) {
  const Box box = ImageBox(look.key);
  // One strip holds all states: a button of 120 by 40 becomes 360 by 40, with frames at 0, 120 and
  // 240. The format has no alpha, so see-through parts must be real background pixels.
  QImage strip(box.w * kButtonFrames, box.h, QImage::Format_RGB32);
  const QImage under = scene.copy(ToQRect(box));
  QPainter p(&strip);
  // A new QImage has undefined contents, so every frame is first covered with what lies under the
  // button.
  for (int state = 0; state < kButtonFrames; ++state) p.drawImage(state * box.w, 0, under);
  Smooth(p);
  auto label = lang.painted.buttons.find(look.key);
  // A key without a label is painted with its icon alone.
  for (int state = 0; state < kButtonFrames; ++state)
    PaintButtonFrame(p, QRect(state * box.w, 0, box.w, box.h), look, state,
                     label == lang.painted.buttons.end() ? std::string() : label->second, lang);
  p.end();
  // Each frame is cut on its own, since each is shown as a complete button with its own four
  // corners.
  for (int state = 0; state < kButtonFrames; ++state)
    CutOutsideRoundedBox(strip, QRect(state * box.w, 0, box.w, box.h), kButtonRadius, kCutAway);
  return strip;
}

// ---- bullets ------------------------------------------------------------------

QImage PaintBullet(bool ring) {
  // Both kinds of bullet take their size from this one key, including the ring that is stored
  // under another.
  const Box box = ImageBox(IMG_Dot1_Main);
  QImage image = Canvas(box.w, box.h, kSurface);
  QPainter p(&image);
  Smooth(p);
  if (ring) {
    p.setPen(QPen(kAccent, 1.6));
    p.setBrush(kSurface);
    // Half of the 1.6 pen falls outside the ellipse, so an inset of 0.8 makes the ring's outer
    // edge just touch the image's edge.
    p.drawEllipse(QRectF(0.8, 0.8, box.w - 1.6, box.h - 1.6));
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(0, 0, box.w, box.h));
  }
  return image;
}

// ---- the fuel tab's overlays --------------------------------------------------

// A note beside the table's first fill-up, pointing at it.
QImage PaintEcoStart(const QImage& scene, const LanguageTexts& lang) {
  const Box box = ImageBox(IMG_Eco_Start);
  QImage image = scene.copy(ToQRect(box));
  QPainter p(&image);
  Smooth(p);
  const double tip = 9, mid = box.h / 2.0;
  QPainterPath callout;
  callout.addRoundedRect(QRectF(tip + 0.5, 0.5, box.w - tip - 1, box.h - 1), 8, 8);
  QPainterPath arrow;
  arrow.moveTo(0.5, mid);
  // The arrow's base reaches one pixel into the callout, whose edge is at tip + 0.5. The overlap
  // lets united() merge them into one shape, with no line between arrow and box.
  arrow.lineTo(tip + 1.5, mid - 7);
  arrow.lineTo(tip + 1.5, mid + 7);
  arrow.closeSubpath();
  p.setPen(QPen(kAccent, 1));
  p.setBrush(kAccentSoft);
  p.drawPath(callout.united(arrow));
  // The text begins 12 pixels right of the arrow's base at 9, that is at 21, and ends 8 pixels
  // before the right edge. Title and line each take half of the height.
  const QRect text(static_cast<int>(tip) + 12, 4, box.w - static_cast<int>(tip) - 20, box.h - 8);
  p.setPen(kText);
  p.setFont(SkinFont(lang.bodyPixels, QFont::Bold));
  DrawLine(p, QRect(text.x(), text.y(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
           Q(lang.painted.ecoStartTitle));
  p.setFont(SkinFont(lang.smallPixels));
  DrawLine(p, QRect(text.x(), text.y() + text.height() / 2, text.width(), text.height() / 2),
           Qt::AlignLeft | Qt::AlignVCenter, Q(lang.painted.ecoStartLine));
  return image;
}

// Paints wrapped text and returns the height it took.
int Paragraph(QPainter& p, const QRect& area, const std::string& text) {
  // Measured with the same flags and area as the drawing, and with the painter's current font, so
  // the caller must set the font first. The area's height is only a limit; callers move on by the
  // returned height.
  const QRect used = p.boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, Q(text));
  p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, Q(text));
  return used.height();
}

// The panel beside the fuel table: what the figures mean and how to edit.
QImage PaintEcoPanel(const QImage& scene, const LanguageTexts& lang) {
  const Box box = ImageBox(IMG_Eco_Main);
  QImage image = scene.copy(ToQRect(box));
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kBorder, 1));
  p.setBrush(kWindow);
  p.drawPath(RoundedBox(image.rect(), kCardRadius));
  const int pad = 18, width = box.w - 2 * pad;
  // y is the running top of the next item, and every block moves it on by its own height plus a
  // gap. Nothing compares it with the panel's height, so longer texts need a taller box in the
  // layout.
  int y = pad;
  const QRectF badge(pad, y, 32, 32);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentSoft);
  p.drawEllipse(badge);
  DrawIcon(p, Icon::Fuel, badge.adjusted(7, 7, -7, -7), kAccent);
  p.setPen(kText);
  p.setFont(SkinFont(lang.bodyPixels + 2, QFont::Bold));
  DrawLine(p, QRect(pad + 42, y, width - 42, 32), Qt::AlignLeft | Qt::AlignVCenter, Q(lang.painted.ecoTitle));
  y += 44;
  p.setFont(SkinFont(lang.bodyPixels));
  // A paragraph that wraps to 36 pixels moves y on by 44.
  for (const std::string& line : lang.painted.ecoAbout) y += Paragraph(p, QRect(pad, y, width, 200), line) + 8;
  y += 6;
  p.setPen(QPen(kBorder, 1));
  p.drawLine(pad, y, box.w - pad, y);
  y += 14;
  p.setPen(kText);
  p.setFont(SkinFont(lang.bodyPixels, QFont::Bold));
  DrawLine(p, QRect(pad, y, width, 22), Qt::AlignLeft | Qt::AlignVCenter, Q(lang.painted.ecoHowTitle));
  y += 28;
  p.setFont(SkinFont(lang.bodyPixels));
  for (const std::string& line : lang.painted.ecoHow) {
    // Paragraph needs a pen and the dot must have none, so both are set anew for each item. The
    // dot stays beside the first line when the text wraps.
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(pad + 1, y + 7, 6, 6));
    p.setPen(kText);
    y += Paragraph(p, QRect(pad + 16, y, width - 16, 200), line) + 8;
  }
  return image;
}

// ---- the settings dialog --------------------------------------------------------

QImage PaintSettingBackground(const LanguageTexts& lang) {
  QImage image = Canvas(kSettingWidth, kSettingHeight, kSurface);
  QPainter p(&image);
  Smooth(p);
  const int left = 24, right = kSettingWidth - 24;
  p.setPen(kText);
  p.setFont(SkinFont(lang.bodyPixels + 4, QFont::Bold));
  const Box close = ImageBox(IMG_Close_Setting);
  DrawLine(p, QRect(left, close.y, close.x - left, close.h), Qt::AlignLeft | Qt::AlignVCenter,
           Q(lang.painted.settingTitle));
  // Each section's heading on its first row, a rule above every section.
  const int firstRows[4] = {TXT_SettingPark1, TXT_SettingAcc1, TXT_SettingBrake1, TXT_SettingOverSpeed1};
  // Headings get the space left of the first field, less 12 pixels. The speed unit's heading
  // further down uses the same width.
  const int headingWidth = TextBox(TXT_SettingPark1).x - left - 12;
  for (int s = 0; s < 4; ++s) {
    const Box row = TextBox(firstRows[s]);
    // Used for its height only, which stands for the field height in all four sections.
    const Box field = TextBox(TXT_SettingParkSpeed);
    p.setPen(QPen(s == 0 ? kBorder : kDivider, 1));
    // The first rule spans the dialog and parts the title from the sections; the others start and
    // end at the margins.
    p.drawLine(s == 0 ? 0 : left, row.y - 14, s == 0 ? kSettingWidth : right, row.y - 14);
    p.setPen(kText);
    p.setFont(SkinFont(lang.bodyPixels + 1, QFont::Bold));
    // Level with the first row's field; a heading of two lines starts at its top.
    const QString heading = Q(lang.painted.settingSections[s]);
    const QRect one(left, row.y, headingWidth, field.h);
    const int flags = Qt::AlignLeft | Qt::TextWordWrap;
    // The heading is measured at its real width, so translations may wrap or not. With a field
    // height of 28, a 20 pixel heading is centred on the row, while one of 40 starts 4 pixels
    // above it in a box of 28 + 44 = 72.
    const bool wraps = p.boundingRect(one, flags, heading).height() > field.h;
    p.drawText(wraps ? one.adjusted(0, -4, 0, 40) : one, flags | (wraps ? Qt::AlignTop : Qt::AlignVCenter), heading);
  }
  const Box unit = TextBox(TXT_SettingSpeedUnit);
  p.setPen(QPen(kBorder, 1));
  p.drawLine(0, unit.y - 14, kSettingWidth, unit.y - 14);
  p.setPen(kText);
  p.setFont(SkinFont(lang.bodyPixels + 1, QFont::Bold));
  DrawLine(p, QRect(left, unit.y, headingWidth, unit.h), Qt::AlignLeft | Qt::AlignVCenter, Q(lang.painted.speedUnit));
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(RoundedBox(image.rect(), kCardRadius + 2));
  p.end();
  // The radius must match the outline just drawn, or the cut would leave or remove part of the
  // edge.
  CutOutsideRoundedBox(image, image.rect(), kCardRadius + 2, kCutAway);
  return image;
}

// Files an image under its name in the skin. Keys of shared images give the same name for either
// language, so what is painted for them must not depend on the language.
void Put(SkinBitmaps& out, int key, const LanguageTexts& lang, QImage image) {
  out[ImageFileName(key, lang.folder)] = std::move(image);
}

}  // namespace

SkinBitmaps PaintSkinBitmaps(const LanguageTexts& lang) {
  SkinBitmaps out;
  // The window as it stands before any tab: the background with its two
  // cards. Everything drawn over it copies its surroundings from here, so
  // antialiased edges blend into what is really underneath.
  QImage scene = PaintMainBackground();
  // QImage copies share their pixels until one is changed. Painting the cards onto scene below
  // detaches it, so the background stored here stays without cards.
  Put(out, IMG_BG_Main, lang, scene);
  // Both cards are painted from the bare background, before either is drawn into it.
  QImage recordings = PaintRecordingsCard(scene, lang), period = PaintPeriodCard(scene, lang);
  {
    // The inner block ends this painter before the scene is copied from again.
    QPainter p(&scene);
    p.drawImage(ImageBox(IMG_SelDrvRecFileBG_Main).x, ImageBox(IMG_SelDrvRecFileBG_Main).y, recordings);
    p.drawImage(ImageBox(IMG_SelDrvRecTimeBG_Main).x, ImageBox(IMG_SelDrvRecTimeBG_Main).y, period);
  }
  Put(out, IMG_SelDrvRecFileBG_Main, lang, recordings);
  Put(out, IMG_SelDrvRecTimeBG_Main, lang, period);
  for (int tab = 0; tab < 8; ++tab) {
    Put(out, IMG_DriveS_Main + tab, lang, PaintTab(scene, tab, false, lang));
    Put(out, IMG_DriveL_Main + tab, lang, PaintTab(scene, tab, true, lang));
  }
  Put(out, IMG_Dot1_Main, lang, PaintBullet(false));
  Put(out, IMG_DotEco2_Main, lang, PaintBullet(true));
  Put(out, IMG_Eco_Start, lang, PaintEcoStart(scene, lang));
  Put(out, IMG_Eco_Main, lang, PaintEcoPanel(scene, lang));
  const QImage setting = PaintSettingBackground(lang);
  Put(out, IMG_BG_Setting, lang, setting);
  for (const ButtonLook& look : kButtons) {
    // These boxes are in the dialog's coordinates, so their surroundings must come from the
    // dialog's background. A new dialog button has to be added to this test as well as to the
    // table.
    const bool inDialog =
        look.key == IMG_Close_Setting || look.key == IMG_Cancel_Setting || look.key == IMG_Save_Setting;
    Put(out, look.key, lang, PaintButton(inDialog ? setting : scene, look, lang));
  }
  return out;
}

}  // namespace skingen

}  // namespace quorvan
