#pragma once
// How a report table's cell formats and colours read in Qt, the same on
// screen and on paper.
#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <Qt>

#include <cstdint>

// The horizontal and vertical alignment of a cell's DT_ format flags.
Qt::Alignment GridCellAlignment(uint32_t format);
// A table colour (0x00BBGGRR) as a Qt colour.
QColor GridCellColour(uint32_t bgr);

// Room a table on screen keeps free around a cell's text: on each side, and
// above and below a heading that wraps.
constexpr int kGridTextMargin = 4;
constexpr int kGridTextPadding = 3;

// How a column heading is set in its cell: on one line when the width holds
// it, otherwise wrapped between words (in Japanese, between characters),
// with a unit such as "Km/h" kept on one line.
struct GridHeadingLayout {
  QString text;          // as drawn
  int flags = 0;         // for QPainter::drawText
  int height = 0;        // of the text
  bool wrapped = false;
  bool fits = false;     // every line fits the width, on at most maxLines lines
};
GridHeadingLayout LayOutGridHeading(const QFontMetrics& metrics, const QString& text, int width,
                                    Qt::Alignment alignment, int maxLines);
