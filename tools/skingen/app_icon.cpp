#include "tools/skingen/app_icon.h"

#include <QPainter>
#include <cstdio>

#include "tools/skingen/icons.h"
#include "tools/skingen/skin_theme.h"

namespace quorvan {

namespace skingen {

namespace {

// The title's mark is a 28-pixel square with corners of 7 and the logo 5
// pixels in; the icon keeps those proportions, with a margin of 1/32 around.
constexpr double kMargin = kAppIconCanvas / 32;
constexpr double kSquare = kAppIconCanvas - 2 * kMargin;
constexpr double kCorner = kSquare * 7 / 28;
constexpr double kInset = kSquare * 5 / 28;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

// SVG path data of a path: its moves, lines and cubic curves.
// A figure that ends where it started is closed.
std::string PathData(const QPainterPath& path) {
  std::string data;
  QPointF start;
  auto close = [&](int next) {
    const QPointF end = path.elementAt(next - 1);
    if (next > 0 && (next == path.elementCount() || path.elementAt(next).isMoveTo()) && end == start) data += " Z";
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    auto point = [&data](const QPainterPath::Element& p) { data += Number(p.x) + " " + Number(p.y); };
    if (e.isMoveTo()) {
      close(i);
      data += data.empty() ? "M" : " M";
      start = e;
      point(e);
    } else if (e.isLineTo()) {
      data += " L";
      point(e);
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      data += " C";
      point(e);
      data += " ";
      point(path.elementAt(++i));
      data += " ";
      point(path.elementAt(++i));
    }
  }
  close(path.elementCount());
  return data;
}

}  // namespace

std::vector<IconShape> AppIconShapes() {
  QPainterPath square;
  square.addRoundedRect(QRectF(kMargin, kMargin, kSquare, kSquare), kCorner, kCorner);
  QPainterPath stop;
  stop.addEllipse(kLogoStop, kLogoStopRadius, kLogoStopRadius);
  // The mark as the title draws it: the route's line, the stop and the pin
  // filled and outlined with the same pen.
  const double scale = (kSquare - 2 * kInset) / 18;
  QTransform place;
  place.translate(kMargin + kInset, kMargin + kInset);
  place.scale(scale, scale);
  const QColor& mark = theme::kOnAccent;
  return {{square, theme::kAccent},
          {place.map(LogoRoute()), mark, false, kLogoPen * scale},
          {place.map(stop), mark, true, kLogoPen * scale},
          {place.map(LogoPin()), mark, true, kLogoPen * scale}};
}

QImage PaintAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kAppIconCanvas, size / kAppIconCanvas);
  for (const IconShape& shape : AppIconShapes()) {
    p.setPen(shape.pen > 0 ? QPen(shape.colour, shape.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                           : QPen(Qt::NoPen));
    p.setBrush(shape.filled ? QBrush(shape.colour) : QBrush(Qt::NoBrush));
    p.drawPath(shape.path);
  }
  p.end();
  return image;
}

std::string AppIconSvg() {
  const std::string canvas = Number(kAppIconCanvas);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    canvas + "\" height=\"" + canvas + "\" viewBox=\"0 0 " + canvas + " " + canvas + "\">\n";
  for (const IconShape& shape : AppIconShapes()) {
    const std::string colour = shape.colour.name().toStdString();
    svg += "  <path d=\"" + PathData(shape.path) + "\" fill=\"" + (shape.filled ? colour : "none") + "\"";
    if (shape.pen > 0)
      svg += " stroke=\"" + colour + "\" stroke-width=\"" + Number(shape.pen) +
             "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    svg += "/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace skingen

}  // namespace quorvan
