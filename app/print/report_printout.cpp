#include "app/print/report_printout.h"

#include <QColor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace quorvan {

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kCellPadding = 3.0;
const QColor kGridLine(0x9a, 0xa0, 0xa6);
const QColor kHeaderShade(0xe8, 0xea, 0xed);

double PixelSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() > 0 ? font.pointSizeF() * kScreenDpi / 72.0 : 12.0;
}

// Latin letters and digits are set in a face whose PDF text layer keeps
// them: with the CJK face alone, digits drop out of a PDF's text when it is
// searched or copied. Japanese falls through to the configured face.
QFont PrintFont(QFont font, const QString& face) {
  font.setFamilies({QStringLiteral("DejaVu Sans"), face});
  return font;
}

QFont ScaledFont(QFont font, double pixels) {
  font.setPixelSize(std::max(1, static_cast<int>(pixels + 0.5)));
  return font;
}

// Paper has no tooltip to show a heading whole: one too long for the
// window's lines takes more lines rather than be cut.
constexpr int kPrintedHeadingLines = 8;

// The narrowest width (text and padding) that sets a heading on at most
// `lines` lines.
double HeadingWidth(const QFont& font, const QString& text, int lines) {
  const QFontMetrics metrics(font);
  int high = metrics.horizontalAdvance(text) + 1, low = 1;
  while (lines > 1 && low < high) {
    const int middle = (low + high) / 2;
    if (LayOutGridHeading(metrics, text, middle, Qt::AlignCenter, lines).fits)
      high = middle;
    else
      low = middle + 1;
  }
  return high + 2 * kCellPadding + 1;
}

// Widens the columns lacking room for what they need by taking it from
// columns with room to spare, each giving the same share of its room; when
// the spare room is too small, each lacking column gets the same share of
// what it lacks. Columns of no width stay hidden. False when some column
// still lacks room.
bool WidenToNeeds(std::vector<double>& widths, const std::vector<double>& needed, const std::vector<bool>& shown) {
  double lacking = 0, spare = 0;
  for (size_t c = 0; c < widths.size(); ++c) {
    if (!shown[c]) continue;
    const double gap = widths[c] - needed[c];
    if (gap < 0)
      lacking -= gap;
    else
      spare += gap;
  }
  if (lacking <= 0) return true;
  if (spare <= 0) return false;
  const double share = std::min(1.0, lacking / spare);   // of each column's room, what is given away
  const double filled = std::min(1.0, spare / lacking);  // of each column's lack, what is made up
  for (size_t c = 0; c < widths.size(); ++c) {
    if (!shown[c]) continue;
    const double gap = widths[c] - needed[c];
    widths[c] += gap < 0 ? -gap * filled : -gap * share;
  }
  return filled >= 1.0;
}

}  // namespace

// Paints one page after another; sizes are 96 dpi pixels, the painter's
// transform takes them to the device.
class ReportPrintout::Painter {
 public:
  Painter(const ReportPrintout& printout, QPainter& painter, const PrintPageGeometry& geometry)
      : p_(printout), painter_(painter), g_(geometry) {
    double x = 0;
    for (double width : g_.columnWidths) {
      columnX_.push_back(x);
      x += width;
    }
    columnX_.push_back(x);
  }

  // A page of the figure alone, under the heading.
  void FigurePage(int pageIndex, int pageCount, const QRectF& rect) {
    Heading();
    Figure(rect);
    Footer(pageIndex, pageCount);
  }

  void Figure(const QRectF& rect) {
    if (!p_.figure_.paint || rect.isEmpty()) return;
    painter_.save();
    p_.figure_.paint(painter_, rect);
    painter_.restore();
  }

  void Page(int pageIndex, int pageCount, int firstBodyRow, int endBodyRow) {
    double y = Heading();
    const ReportGrid& grid = p_.grid_;
    const int headerRows = grid.GetFixedRowCount();
    if (headerRows > 0) y = Band(0, headerRows, y);
    if (firstBodyRow < endBodyRow) Band(firstBodyRow, endBodyRow, y);
    Footer(pageIndex, pageCount);
  }

 private:
  double RowHeight(int row) const { return p_.RowHeight(g_, row); }

  double Heading() {
    const PrintHeading& h = p_.heading_;
    const double base = PixelSizeOf(p_.baseFont_);
    double y = 0;
    auto line = [&](const QString& text, const QFont& font) {
      if (text.isEmpty()) return;
      const double height = QFontMetricsF(font).height();
      painter_.setFont(font);
      painter_.setPen(Qt::black);
      const QRectF rect(0, y, g_.pageWidth, height);
      painter_.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        QFontMetricsF(font).elidedText(text, Qt::ElideRight, g_.pageWidth));
      y += height;
    };
    QFont title = ScaledFont(p_.baseFont_, base * 1.5);
    title.setBold(true);
    line(h.title, title);
    const QFont caption = ScaledFont(p_.baseFont_, base);
    line(h.caption1, caption);
    line(h.caption2, caption);
    return g_.headingHeight;
  }

  void Footer(int pageIndex, int pageCount) {
    const QFont font = ScaledFont(p_.baseFont_, PixelSizeOf(p_.baseFont_) * 0.9);
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    const QRectF rect(0, g_.pageHeight - g_.footerHeight, g_.pageWidth, g_.footerHeight);
    painter_.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                      QStringLiteral("%1 / %2").arg(pageIndex + 1).arg(pageCount));
  }

  // Rows [first, end) from y down; a merge is drawn once, over the part of
  // it that lies in these rows. Returns the y below the last row.
  double Band(int first, int end, double y) {
    const ReportGrid& grid = p_.grid_;
    std::vector<double> rowY;
    for (int r = first; r < end; ++r) {
      rowY.push_back(y);
      y += RowHeight(r);
    }
    rowY.push_back(y);
    std::set<std::pair<int, int>> mergesDrawn;
    for (int r = first; r < end; ++r) {
      for (int c = 0; c < grid.GetColumnCount(); ++c) {
        if (grid.GetColumnWidth(c) <= 0) continue;
        int top = r, bottom = r, left = c, right = c;
        GridMerge merge;
        if (grid.GetMergedRange(r, c, merge)) {
          if (!mergesDrawn.insert({merge.firstRow, merge.firstColumn}).second) continue;
          top = std::max(merge.firstRow, first);
          bottom = std::min(merge.lastRow, end - 1);
          left = merge.firstColumn;
          right = merge.lastColumn;
        }
        const QRectF rect(columnX_[static_cast<size_t>(left)], rowY[static_cast<size_t>(top - first)],
                          columnX_[static_cast<size_t>(right) + 1] - columnX_[static_cast<size_t>(left)],
                          rowY[static_cast<size_t>(bottom - first) + 1] - rowY[static_cast<size_t>(top - first)]);
        int originRow = r, originColumn = c;
        grid.GetMergeOrigin(r, c, originRow, originColumn);
        Cell(originRow, originColumn, rect, r < grid.GetFixedRowCount());
      }
    }
    return y;
  }

  void Cell(int row, int column, const QRectF& rect, bool headerRow) {
    const ReportGrid& grid = p_.grid_;
    const uint32_t colour = grid.GetItemBkColour(row, column);
    if (colour != kDefaultColour)
      painter_.fillRect(rect, GridCellColour(colour));
    else if (headerRow)
      painter_.fillRect(rect, kHeaderShade);
    painter_.setPen(QPen(kGridLine, 0.5));
    painter_.drawRect(rect);

    const std::string& text = grid.ItemTextRef(row, column);
    if (text.empty()) return;
    const QFont font = p_.CellFont(row, column, g_.scale);
    painter_.setFont(font);
    painter_.setPen(Qt::black);

    const uint32_t format = grid.GetItemFormat(row, column);
    const QRectF inner = rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
    QString shown = QString::fromStdString(text);
    int flags = static_cast<int>(GridCellAlignment(format));
    if (format & DT_WORDBREAK) {
      flags |= Qt::TextWordWrap;
    } else if (headerRow) {
      // A heading on one line, or wrapped as the window wraps it.
      const GridHeadingLayout layout = p_.HeadingLayout(row, column, inner.width(), g_.scale);
      shown = layout.text;
      flags = layout.flags;
    } else {
      // One line: the text is cut with an ellipsis rather than spilling into its neighbour.
      shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
      shown = QFontMetricsF(font).elidedText(shown, Qt::ElideRight, inner.width());
      flags |= Qt::TextSingleLine;
    }
    painter_.save();
    painter_.setClipRect(rect);
    painter_.drawText(inner, flags, shown);
    painter_.restore();
  }

  const ReportPrintout& p_;
  QPainter& painter_;
  const PrintPageGeometry& g_;
  std::vector<double> columnX_;
};

ReportPrintout::ReportPrintout(const ReportGrid& grid, PrintHeading heading, QFont baseFont)
    : grid_(grid), heading_(std::move(heading)), baseFont_(PrintFont(baseFont, baseFont.family())) {}

QFont ReportPrintout::CellFont(int row, int column, double scale) const {
  const GridFont cellFont = grid_.GetItemFont(row, column);
  QFont font = cellFont.faceName.empty() ? baseFont_ : PrintFont(baseFont_, QString::fromStdString(cellFont.faceName));
  font = ScaledFont(font, (cellFont.height > 0 ? cellFont.height : PixelSizeOf(baseFont_)) * scale);
  font.setWeight(cellFont.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(cellFont.italic);
  font.setUnderline(cellFont.underline);
  return font;
}

GridHeadingLayout ReportPrintout::HeadingLayout(int row, int column, double width, double scale) const {
  QString text = QString::fromStdString(grid_.ItemTextRef(row, column));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return LayOutGridHeading(QFontMetrics(CellFont(row, column, scale)), text, static_cast<int>(std::floor(width)),
                           GridCellAlignment(grid_.GetItemFormat(row, column)), kPrintedHeadingLines);
}

bool ReportPrintout::TextIsWhole(const PrintPageGeometry& g, int row, int column) const {
  QString text = QString::fromStdString(grid_.ItemTextRef(row, column));
  if (text.isEmpty() || (grid_.GetItemFormat(row, column) & DT_WORDBREAK)) return true;
  GridMerge cell{row, column, row, column};
  grid_.GetMergedRange(row, column, cell);
  double width = -2 * kCellPadding, height = 0;
  for (int c = cell.firstColumn; c <= cell.lastColumn && c < static_cast<int>(g.columnWidths.size()); ++c)
    width += g.columnWidths[static_cast<size_t>(c)];
  for (int r = cell.firstRow; r <= cell.lastRow; ++r) height += RowHeight(g, r);
  if (row < grid_.GetFixedRowCount()) {
    const GridHeadingLayout layout = HeadingLayout(row, column, width, g.scale);
    return layout.fits && GridHeadingHeight(layout) <= height + 0.5;
  }
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return QFontMetricsF(CellFont(row, column, g.scale)).horizontalAdvance(text) <= width;
}

double ReportPrintout::RowHeight(const PrintPageGeometry& g, int row) const {
  if (row >= 0 && row < static_cast<int>(g.headerHeights.size())) return g.headerHeights[static_cast<size_t>(row)];
  return grid_.GetRowHeight(row) * g.scale;
}

// The table's widths spread over the page; then a column too narrow for
// what it holds takes what it lacks from columns with room to spare, so that
// a heading such as "Distance (Km)" is not cut while the address column has
// space left. Values need their one line; headings keep to one line where
// the room allows, else wrap onto as few lines as it allows.
std::vector<double> ReportPrintout::ColumnWidths(double pageWidth, double scale) const {
  const int columns = grid_.GetColumnCount();
  const double tableWidth = grid_.GetVirtualWidth();
  const double widen = tableWidth > 0 ? pageWidth / tableWidth : 1;
  std::vector<double> widths(static_cast<size_t>(columns));
  std::vector<bool> shown(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    widths[static_cast<size_t>(c)] = grid_.GetColumnWidth(c) * widen;
    shown[static_cast<size_t>(c)] = grid_.GetColumnWidth(c) > 0;
  }
  std::vector<double> values(static_cast<size_t>(columns), 0);
  struct Heading {
    int row, column;
  };
  std::vector<Heading> headings;
  for (int r = 0; r < grid_.GetRowCount(); ++r) {
    for (int c = 0; c < columns; ++c) {
      GridMerge merge;
      const std::string& text = grid_.ItemTextRef(r, c);
      if (text.empty() || (grid_.GetItemFormat(r, c) & DT_WORDBREAK) ||
          (grid_.GetMergedRange(r, c, merge) && merge.firstColumn != merge.lastColumn))
        continue;
      if (r < grid_.GetFixedRowCount()) {
        headings.push_back({r, c});
        continue;
      }
      const double width =
          QFontMetricsF(CellFont(r, c, scale)).horizontalAdvance(QString::fromStdString(text)) + 2 * kCellPadding + 1;
      values[static_cast<size_t>(c)] = std::max(values[static_cast<size_t>(c)], width);
    }
  }
  std::vector<double> widened;
  for (int lines = 1; lines <= kGridHeadingLines; ++lines) {
    std::vector<double> needed = values;
    for (const Heading& h : headings) {
      double& need = needed[static_cast<size_t>(h.column)];
      need = std::max(need, HeadingWidth(CellFont(h.row, h.column, scale),
                                         QString::fromStdString(grid_.ItemTextRef(h.row, h.column)), lines));
    }
    widened = widths;
    if (WidenToNeeds(widened, needed, shown)) break;
  }
  return widened;
}

PrintPageGeometry ReportPrintout::Geometry(double printableWidth, double printableHeight) const {
  PrintPageGeometry g;
  g.pageWidth = printableWidth;
  g.pageHeight = printableHeight;
  const double tableWidth = grid_.GetVirtualWidth();
  // A table wider than the page shrinks as a whole; a narrower one keeps its
  // size and its columns widen to the page.
  g.scale = tableWidth > printableWidth && tableWidth > 0 ? printableWidth / tableWidth : 1.0;
  const double base = PixelSizeOf(baseFont_);
  QFont title = ScaledFont(baseFont_, base * 1.5);
  title.setBold(true);
  const double lineHeight = QFontMetricsF(ScaledFont(baseFont_, base)).height();
  g.headingHeight = (heading_.title.isEmpty() ? 0 : QFontMetricsF(title).height()) +
                    (heading_.caption1.isEmpty() ? 0 : lineHeight) + (heading_.caption2.isEmpty() ? 0 : lineHeight) +
                    lineHeight * 0.5;
  g.footerHeight = lineHeight * 1.5;
  g.columnWidths = ColumnWidths(printableWidth, g.scale);
  for (int r = 0; r < grid_.GetFixedRowCount(); ++r) g.headerHeights.push_back(grid_.GetRowHeight(r) * g.scale);
  FitGridHeadingRows(grid_, g.headerHeights, [&](const GridMerge& cell) {
    double width = -2 * kCellPadding;
    for (int c = cell.firstColumn; c <= cell.lastColumn && c < static_cast<int>(g.columnWidths.size()); ++c)
      width += g.columnWidths[static_cast<size_t>(c)];
    return HeadingLayout(cell.firstRow, cell.firstColumn, width, g.scale);
  });
  return g;
}

PrintPagination ReportPrintout::Paginate(const PrintPageGeometry& g) const {
  PrintPagination pages;
  const int headerRows = grid_.GetFixedRowCount();
  double headerHeight = 0;
  for (int r = 0; r < headerRows; ++r) headerHeight += RowHeight(g, r);
  const double room = g.pageHeight - g.headingHeight - g.footerHeight - headerHeight;
  double used = 0;
  for (int r = headerRows; r < grid_.GetRowCount(); ++r) {
    const double height = RowHeight(g, r);
    if (pages.firstRow.empty() || (used > 0 && used + height > room)) {
      pages.firstRow.push_back(r);
      used = 0;
    }
    used += height;
  }
  return pages;
}

QRectF ReportPrintout::FigureRect(const PrintPageGeometry& g, const PrintPagination& pages, bool* ownPage) const {
  *ownPage = false;
  if (!figure_.paint || figure_.height <= 0) return {};
  const double gap = g.footerHeight * 0.5;
  double bottom = g.headingHeight;
  for (int r = 0; r < grid_.GetFixedRowCount(); ++r) bottom += RowHeight(g, r);
  const int last = pages.firstRow.empty() ? grid_.GetRowCount() : pages.firstRow.back();
  for (int r = std::max(last, grid_.GetFixedRowCount()); r < grid_.GetRowCount(); ++r) bottom += RowHeight(g, r);
  const double height = std::min(figure_.height, g.pageHeight - g.headingHeight - g.footerHeight - gap);
  if (bottom + gap + height > g.pageHeight - g.footerHeight) {
    *ownPage = true;
    bottom = g.headingHeight;
  }
  return QRectF(0, bottom + gap, g.pageWidth, std::max(0.0, height));
}

bool ReportPrintout::Print(QPagedPaintDevice& device, QString* error, const CSkinManager& words) const {
  QPainter painter;
  if (!painter.begin(&device)) {
    if (error) *error = QString::fromStdString(words.GetMessage(MSG_PrintNotStarted));
    return false;
  }
  const double toDevice = device.logicalDpiX() / kScreenDpi;
  painter.scale(toDevice, device.logicalDpiY() / kScreenDpi);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const PrintPageGeometry geometry =
      Geometry(device.width() / toDevice, device.height() * kScreenDpi / device.logicalDpiY());
  const PrintPagination pages = Paginate(geometry);
  Painter pagePainter(*this, painter, geometry);
  bool figurePage = false;
  const QRectF figure = FigureRect(geometry, pages, &figurePage);
  const int count = pages.pageCount() + (figurePage ? 1 : 0);
  for (int page = 0; page < pages.pageCount(); ++page) {
    if (page > 0 && !device.newPage()) break;
    const int first = pages.firstRow.empty() ? grid_.GetFixedRowCount() : pages.firstRow[static_cast<size_t>(page)];
    const int end = page + 1 < static_cast<int>(pages.firstRow.size()) ? pages.firstRow[static_cast<size_t>(page) + 1]
                                                                       : grid_.GetRowCount();
    pagePainter.Page(page, count, first, end);
  }
  if (!figure.isEmpty()) {
    if (!figurePage)
      pagePainter.Figure(figure);
    else if (device.newPage())
      pagePainter.FigurePage(count - 1, count, figure);
  }
  if (!painter.end()) {
    if (error) *error = QString::fromStdString(words.GetMessage(MSG_PrintNotFinished));
    return false;
  }
  return true;
}

}  // namespace quorvan
