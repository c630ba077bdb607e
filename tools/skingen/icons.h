#pragma once
// Line icons drawn in a square box, in one colour, so every button reads at
// a glance: printer, export, gear, player, report sheet, folder, play,
// fuel pump, check mark, cross, minimise bar.
#include <QColor>
#include <QPainter>
#include <QRectF>

namespace skingen {

enum class Icon { None, Print, Export, Settings, Player, Report, Browse, Play, Fuel, Check, Close, Minimize, Logo };

void DrawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& colour);

}  // namespace skingen
