#pragma once
// The program's icon for the menu, the window and the task bar: the logo mark
// of the window's title, the route and the map pin on the accent's rounded
// square. It is made of paths filled or outlined in one colour each, so that
// one drawing gives both the PNG sizes and the scalable SVG.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <string>
#include <vector>

namespace quorvan {

namespace skingen {

// The sizes in pixels of the PNG icons, as desktops look them up.
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct IconShape {
  QPainterPath path;  // on the icon's canvas of kAppIconCanvas units
  QColor colour;
  bool filled = true;
  double pen = 0;  // the width of its outline (round caps and joins); 0: none
};
inline constexpr double kAppIconCanvas = 256;

std::vector<IconShape> AppIconShapes();
QImage PaintAppIcon(int size);
std::string AppIconSvg();

}  // namespace skingen

}  // namespace quorvan
