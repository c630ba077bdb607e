/*
 * Draws small icons and the logo's route and pin as vector shapes on an 18 x 18 grid. DrawIcon
 * maps that grid onto the caller's box and sets a round-capped pen, then the chosen case strokes
 * or fills its shapes. The gear takes its colour from the painter's pen, so that pen must be set
 * first. The logo's paths are separate functions, so other drawings can use the same geometry.
 */
#include "tools/skingen/icons.h"

#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace quorvan {

namespace skingen {

namespace {

// Icons are designed on an 18 x 18 grid and scaled to the box.
void Gear(QPainter& p) {
  // The teeth reach from radius 4.2 to 8.2 and the ring ends at 5.6, so each tooth's root lies
  // inside the ring and the union is one piece. Eight teeth stand 45 degrees apart.
  QPainterPath teeth;
  const int count = 8;
  for (int i = 0; i < count; ++i) {
    const double a = i * 2 * M_PI / count;
    QPainterPath tooth;
    tooth.addRoundedRect(QRectF(-1.6, -8.2, 3.2, 4.0), 0.6, 0.6);
    QTransform t;
    t.rotateRadians(a);
    teeth.addPath(t.map(tooth));
  }
  QPainterPath ring;
  ring.addEllipse(QPointF(0, 0), 5.6, 5.6);
  QPainterPath hole;
  hole.addEllipse(QPointF(0, 0), 2.3, 2.3);
  p.save();
  // The paths are built around (0, 0), so the origin moves to the grid's centre.
  p.translate(9, 9);
  // The colour must be read before the next line takes the pen away.
  const QColor c = p.pen().color();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // Cutting the hole out of the path, not painting over it, lets the background show through.
  p.drawPath(teeth.united(ring).subtracted(hole));
  p.restore();
}

}  // namespace

// An open S-shaped curve from the stop to (10, 8.5). Both control points lie level with their own
// end, so the line leaves and arrives horizontally.
QPainterPath LogoRoute() {
  QPainterPath route;
  route.moveTo(kLogoStop);
  route.cubicTo(9, 14.5, 5, 8.5, 10, 8.5);
  return route;
}

// A closed outline that starts and ends at the tip (13, 11.5). The left side rises to (9.8, 5.4),
// the leftmost point of a circle of radius 3.2 around (13, 5.4). The sweep of -180 degrees runs
// over the top to (16.2, 5.4), where the right side begins.
QPainterPath LogoPin() {
  QPainterPath pin;
  pin.moveTo(13, 11.5);
  pin.cubicTo(10.2, 8.2, 9.8, 6.8, 9.8, 5.4);
  pin.arcTo(QRectF(9.8, 2.2, 6.4, 6.4), 180, -180);
  pin.cubicTo(16.2, 6.8, 15.8, 8.2, 13, 11.5);
  return pin;
}

void DrawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& colour) {
  if (icon == Icon::None) return;
  painter.save();
  painter.translate(box.topLeft());
  // The pen's width scales with the grid: in a 36 x 36 box the 1.6 pen is 3.2 pixels wide. A box
  // that is not square stretches the icon.
  painter.scale(box.width() / 18.0, box.height() / 18.0);
  QPen pen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (icon) {
    case Icon::Print:
      painter.drawRoundedRect(QRectF(2, 6.5, 14, 6.5), 1.5, 1.5);
      painter.drawPolyline(QPolygonF({QPointF(5, 6.5), QPointF(5, 2), QPointF(13, 2), QPointF(13, 6.5)}));
      // The white fill hides the printer's lower edge at y = 13 where the sheet, from 10.5 to 16,
      // lies over it.
      painter.setBrush(Qt::white);
      painter.drawRect(QRectF(5, 10.5, 8, 5.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawLine(QPointF(7, 12.8), QPointF(11, 12.8));
      break;
    case Icon::Export:
      // A sheet with an arrow leaving it.
      painter.drawPolyline(QPolygonF({QPointF(10, 2), QPointF(4, 2), QPointF(3, 3), QPointF(3, 15), QPointF(4, 16),
                                      QPointF(12, 16), QPointF(13, 15), QPointF(13, 12)}));
      painter.drawLine(QPointF(7.5, 9), QPointF(16, 9));
      painter.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(16, 9), QPointF(13, 12)}));
      painter.drawLine(QPointF(13, 2), QPointF(13, 5.5));
      break;
    case Icon::Settings:
      Gear(painter);
      break;
    case Icon::Player:
      // A screen with a play mark and a stand.
      painter.drawRoundedRect(QRectF(1.5, 2.5, 15, 10.5), 1.5, 1.5);
      painter.drawLine(QPointF(6, 16), QPointF(12, 16));
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawPolygon(QPolygonF({QPointF(7.3, 5), QPointF(12, 7.75), QPointF(7.3, 10.5)}));
      break;
    case Icon::Report:
      // A sheet with a table on it.
      painter.drawRoundedRect(QRectF(2.5, 1.5, 13, 15), 1.5, 1.5);
      painter.drawLine(QPointF(2.5, 6), QPointF(15.5, 6));
      painter.drawLine(QPointF(2.5, 10.5), QPointF(15.5, 10.5));
      painter.drawLine(QPointF(7.5, 6), QPointF(7.5, 16.5));
      break;
    case Icon::Browse:
      painter.drawPath([] {
        QPainterPath folder;
        folder.moveTo(1.5, 4);
        folder.lineTo(1.5, 14.5);
        folder.quadTo(1.5, 15.5, 2.5, 15.5);
        folder.lineTo(15.5, 15.5);
        folder.quadTo(16.5, 15.5, 16.5, 14.5);
        folder.lineTo(16.5, 6.5);
        folder.quadTo(16.5, 5.5, 15.5, 5.5);
        folder.lineTo(8.5, 5.5);
        folder.lineTo(6.8, 3);
        folder.lineTo(2.5, 3);
        folder.quadTo(1.5, 3, 1.5, 4);
        return folder;
      }());
      painter.drawLine(QPointF(1.5, 8), QPointF(16.5, 8));
      break;
    case Icon::Play:
      // The outline in the fill's colour rounds the triangle's corners and adds 0.6 units on each
      // side.
      painter.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(colour);
      painter.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(15.5, 9), QPointF(5, 15.5)}));
      break;
    case Icon::Fuel:
      // A fuel pump with its hose.
      painter.drawRoundedRect(QRectF(2.5, 2, 8.5, 14), 1.2, 1.2);
      painter.drawLine(QPointF(1, 16.2), QPointF(12.5, 16.2));
      painter.drawRect(QRectF(4.5, 4.5, 4.5, 3.5));
      painter.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(13.5, 6), QPointF(14.8, 7.5), QPointF(14.8, 13),
                                      QPointF(15.8, 14), QPointF(16.6, 13), QPointF(16.6, 5.5), QPointF(14.5, 3.2)}));
      break;
    case Icon::Check:
      painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawPolyline(QPolygonF({QPointF(3, 9.5), QPointF(7, 13.5), QPointF(15, 4.5)}));
      break;
    case Icon::Close:
      painter.drawLine(QPointF(4, 4), QPointF(14, 14));
      painter.drawLine(QPointF(14, 4), QPointF(4, 14));
      break;
    case Icon::Minimize:
      painter.drawLine(QPointF(4, 12.5), QPointF(14, 12.5));
      break;
    case Icon::Logo:
      // A route between two stops, the second a map pin.
      painter.setPen(QPen(colour, kLogoPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The brush must still be empty here, since a painter fills an open path as if it were
      // closed.
      painter.drawPath(LogoRoute());
      painter.setBrush(colour);
      painter.drawEllipse(kLogoStop, kLogoStopRadius, kLogoStopRadius);
      painter.drawPath(LogoPin());
      break;
    case Icon::None:
      break;
  }
  // Takes back the scale, pen and brush, so the caller's painter is as it was.
  painter.restore();
}

}  // namespace skingen

}  // namespace quorvan
