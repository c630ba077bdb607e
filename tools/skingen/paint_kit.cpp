/*
 * Makes blank canvases and draws the rounded shapes, cut corners and single text lines that skin
 * pictures are built from. The functions keep no state and work on the image or painter passed in.
 */
#include "tools/skingen/paint_kit.h"

#include <QFontMetrics>
#include <cmath>

namespace quorvan {

namespace skingen {

QImage Canvas(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

void Smooth(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

QPainterPath RoundedBox(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  return path;
}

void CutOutsideRoundedBox(QImage& image, const QRect& frame, double radius, const QColor& cut) {
  const QRgb cutPixel = cut.rgb();
  for (int y = frame.top(); y <= frame.bottom(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = frame.left(); x <= frame.right(); ++x) {
      // The pixel's centre against the nearest corner circle.
      const double px = x + 0.5, py = y + 0.5;
      // Clamping finds the nearest corner centre. With the frame at 0 and radius 8, pixel (0, 0)
      // is hypot(7.5, 7.5) = 10.6 away and is cut, while mid-edge pixels are 7.5 away and stay.
      // The frame must be at least two radii wide and high, or the clamp's bounds cross.
      const double cx = std::clamp(px, frame.left() + radius, frame.right() + 1 - radius);
      const double cy = std::clamp(py, frame.top() + radius, frame.bottom() + 1 - radius);
      if (std::hypot(px - cx, py - cy) > radius) row[x] = cutPixel;
    }
  }
}

bool DrawLine(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  const QFontMetrics metrics(painter.font());
  const bool fits = metrics.horizontalAdvance(text) <= rect.width();
  painter.drawText(rect, flags | Qt::TextSingleLine,
                   fits ? text : metrics.elidedText(text, Qt::ElideRight, rect.width()));
  return fits;
}

}  // namespace skingen

}  // namespace quorvan
