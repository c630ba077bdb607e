#pragma once
// Small painting helpers shared by the skin's bitmaps and its preview.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "tools/skingen/skin_layout.h"

namespace quorvan {

namespace skingen {

inline QRect ToQRect(const Box& b) { return QRect(b.x, b.y, b.w, b.h); }
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// A picture of the given size filled with one colour, in the 32-bit form
// that the bitmap files are written from.
QImage Canvas(int width, int height, const QColor& fill);

// A painter with antialiasing for shapes and text.
void Smooth(QPainter& painter);

// A rounded rectangle path on pixel edges, inset by half a pixel so a one
// pixel stroke lands on whole pixels.
QPainterPath RoundedBox(const QRectF& rect, double radius);

// Every pixel whose centre lies outside the rounded rectangle becomes `cut`.
// A hard test, so no antialiased edge is ever blended with the cut colour.
void CutOutsideRoundedBox(QImage& image, const QRect& frame, double radius, const QColor& cut);

// Draws text on one line in a rectangle, elided when it does not fit, and
// tells whether it fitted.
bool DrawLine(QPainter& painter, const QRect& rect, int flags, const QString& text);

}  // namespace skingen

}  // namespace quorvan
