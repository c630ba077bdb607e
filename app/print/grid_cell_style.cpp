/*
 * Translates a report table's cell flags and colours into Qt's, and finds how much height its
 * column headings need. LayOutGridHeading sets one heading in a given width. FitGridHeadingRows
 * takes the merged blocks from GridHeaderBlocks, asks the caller's layOut for each one's layout
 * and raises the row heights in place. Nothing is kept from one call to the next.
 */
#include "app/print/grid_cell_style.h"

#include <algorithm>

namespace quorvan {

Qt::Alignment GridCellAlignment(uint32_t format) {
  // Right wins over centre when both flags are set, as vertical centre wins over bottom below;
  // left and top are what remains without a flag.
  Qt::Alignment a = (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  a |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  return a;
}

QColor GridCellColour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

namespace {

// Line breaking allows a break after the slash of a unit: the slash is
// joined to its neighbours.
QString UnitsKeptWhole(const QString& text) {
  // U+2060, the word joiner, has no width and forbids a line break on either side of it.
  const QChar joiner(0x2060);
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool inWord =
        text[i] == QLatin1Char('/') && i > 0 && i + 1 < text.size() && !text[i - 1].isSpace() && !text[i + 1].isSpace();
    if (inWord) out += joiner;
    out += text[i];
    if (inWord) out += joiner;
  }
  return out;
}

}  // namespace

GridHeadingLayout LayOutGridHeading(const QFontMetrics& metrics, const QString& text, int width,
                                    Qt::Alignment alignment, int maxLines) {
  GridHeadingLayout layout;
  layout.text = text;
  if (metrics.horizontalAdvance(text) <= width) {
    layout.flags = int(alignment) | Qt::TextSingleLine;
    layout.height = metrics.height();
    layout.fits = true;
    return layout;
  }
  layout.text = UnitsKeptWhole(text);
  layout.flags = int(alignment) | Qt::TextWordWrap;
  layout.wrapped = true;
  if (width <= 0) return layout;
  const QRect bound = metrics.boundingRect(QRect(0, 0, width, 1 << 20), layout.flags, layout.text);
  layout.height = bound.height();
  // Rounded to the nearest line, since the bounds need not be a whole number of spacings: 47
  // pixels at a spacing of 16 give (47 + 8) / 16 = 3 lines.
  const int lines = (bound.height() + metrics.lineSpacing() / 2) / std::max(1, metrics.lineSpacing());
  layout.fits = bound.width() <= width && lines <= maxLines;
  return layout;
}

int GridHeadingHeight(const GridHeadingLayout& layout) {
  return layout.height + (layout.wrapped ? 2 * kGridTextPadding : 0);
}

std::vector<GridMerge> GridHeaderBlocks(const ReportGrid& grid) {
  std::vector<GridMerge> blocks;
  for (int r = 0; r < grid.GetFixedRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      GridMerge block{r, c, r, c};
      grid.GetMergedRange(r, c, block);
      if (block.firstRow == r && block.firstColumn == c) blocks.push_back(block);
    }
  return blocks;
}

void FitGridHeadingRows(const ReportGrid& grid, std::vector<double>& heights,
                        const std::function<GridHeadingLayout(const GridMerge& cell)>& layOut) {
  const int rows = std::min(grid.GetFixedRowCount(), static_cast<int>(heights.size()));
  std::vector<GridMerge> blocks = GridHeaderBlocks(grid);
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const GridMerge& a, const GridMerge& b) { return a.lastRow < b.lastRow; });
  for (const GridMerge& block : blocks) {
    // A merge that reaches into the body counts only down to the last header row.
    const int lastRow = std::min(block.lastRow, rows - 1);
    if (block.firstRow > lastRow) continue;
    const GridHeadingLayout layout = layOut(block);
    if (!layout.wrapped || !layout.fits) continue;  // one line, or cut whatever the height
    double have = 0;
    for (int r = block.firstRow; r <= lastRow; ++r) have += heights[static_cast<size_t>(r)];
    // Rows of 20 and 20 under a heading that needs 46 become 20 and 26.
    if (GridHeadingHeight(layout) > have) heights[static_cast<size_t>(lastRow)] += GridHeadingHeight(layout) - have;
  }
}

}  // namespace quorvan
