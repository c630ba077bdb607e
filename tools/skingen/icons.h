#pragma once
// Line icons drawn in a square box, in one colour, so every button reads at
// a glance: printer, export, gear, player, report sheet, folder, play,
// fuel pump, check mark, cross, minimise bar.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace quorvan {

namespace skingen {

enum class Icon { None, Print, Export, Settings, Player, Report, Browse, Play, Fuel, Check, Close, Minimize, Logo };

void DrawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& colour);

// The logo mark on the icons' 18 x 18 grid: a route from a stop to a map
// pin, and the pin, drawn with kLogoPen (and the pin and stop filled).
inline constexpr double kLogoPen = 1.8;
QPainterPath LogoRoute();
QPainterPath LogoPin();
inline constexpr QPointF kLogoStop{4, 14.5};
inline constexpr double kLogoStopRadius = 1.6;

}  // namespace skingen

}  // namespace quorvan
