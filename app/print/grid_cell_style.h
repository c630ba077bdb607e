#pragma once
// How a report table's cell formats and colours read in Qt, the same on
// screen and on paper.
#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/report_grid.h"

namespace quorvan {

// The horizontal and vertical alignment of a cell's DT_ format flags.
Qt::Alignment GridCellAlignment(uint32_t format);
// A table colour (0x00BBGGRR) as a Qt colour.
QColor GridCellColour(uint32_t bgr);

// Room a table on screen keeps free around a cell's text: on each side, and
// above and below a heading that wraps.
constexpr int kGridTextMargin = 4;
constexpr int kGridTextPadding = 3;
// A heading needing more lines than this is too long for its column.
constexpr int kGridHeadingLines = 3;

// How a column heading is set in its cell: on one line when the width holds
// it, otherwise wrapped between words (in Japanese, between characters),
// with a unit such as "Km/h" kept on one line.
struct GridHeadingLayout {
  QString text;    // as drawn
  int flags = 0;   // for QPainter::drawText
  int height = 0;  // of the text
  bool wrapped = false;
  bool fits = false;  // every line fits the width, on at most maxLines lines
};
GridHeadingLayout LayOutGridHeading(const QFontMetrics& metrics, const QString& text, int width,
                                    Qt::Alignment alignment, int maxLines);

// The height a laid-out heading needs in its cell.
int GridHeadingHeight(const GridHeadingLayout& layout);

// The header cells of a table, each merge once by its top-left cell.
std::vector<GridMerge> GridHeaderBlocks(const ReportGrid& grid);

// Grows the header rows' heights (the table's to begin with) where a heading
// wraps: the last row of its cell takes what the cell lacks. Cells ending in
// the upper rows are fitted first, so a cell over two rows counts what the
// upper row already gained. layOut sets a cell's heading in its width; a
// heading that does not fit leaves the heights as they are.
void FitGridHeadingRows(const ReportGrid& grid, std::vector<double>& heights,
                        const std::function<GridHeadingLayout(const GridMerge& cell)>& layOut);

}  // namespace quorvan
