#pragma once
// A report table on paper (or in a PDF): the tab's print header and its two
// caption lines at the top of every page, the table's header rows repeated
// under them, the body rows paginated, merged cells and shading as on screen,
// the columns fitted to the page width, and the page number at the foot.
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

#include "analysis/report_grid.h"
#include "app/print/grid_cell_style.h"
#include "config/skin_manager.h"

class QPagedPaintDevice;
class QPainter;

namespace quorvan {

// A picture printed under the table, such as the speed chart of the drive
// shown: it follows the last row when it fits on that page, else it takes a
// page of its own under the heading. Sizes are 96 dpi pixels.
struct PrintFigure {
  double height = 0;
  std::function<void(QPainter&, const QRectF&)> paint;  // paints into the rectangle it is given
};

struct PrintHeading {
  QString title;     // the tab's print header
  QString caption1;  // the tab's two caption lines
  QString caption2;
};

// Page geometry of a printout, in pixels of a 96 dpi screen so that the
// table's own widths and heights keep their meaning on paper. Headings and
// values are set whole: the columns are widened for them, and a heading
// wraps as in the window when its column has no room for it on one line.
struct PrintPageGeometry {
  double pageWidth = 0;   // the printable width
  double pageHeight = 0;  // the printable height
  double scale = 1;       // table pixels to page pixels (below 1 when the table was wider than the page)
  double headingHeight = 0;
  double footerHeight = 0;
  std::vector<double> columnWidths;   // the table's columns on the page
  std::vector<double> headerHeights;  // the header rows, taller where a heading wraps
};

// Pages of a printout: which body rows each page takes. The header rows go on
// every page; a body row taller than a page gets a page of its own.
struct PrintPagination {
  std::vector<int> firstRow;  // first body row of each page
  int pageCount() const { return firstRow.empty() ? 1 : static_cast<int>(firstRow.size()); }
};

class ReportPrintout {
 public:
  // baseFont is the font of the table's cells when they name none (the
  // window's font A); its pixel size is taken as a 96 dpi pixel size.
  ReportPrintout(const ReportGrid& grid, PrintHeading heading, QFont baseFont);

  // Paints every page onto the device, starting with its current page. False
  // when the device could not be painted on (a printer that failed to start,
  // a PDF file that cannot be written); error then says why, in the words of
  // the skin given.
  bool Print(QPagedPaintDevice& device, QString* error = nullptr, const CSkinManager& words = NoSkin()) const;

  // The geometry and the pages for a printable area of the given size in
  // 96 dpi pixels.
  PrintPageGeometry Geometry(double printableWidth, double printableHeight) const;
  PrintPagination Paginate(const PrintPageGeometry& geometry) const;
  // How a header cell's heading is set in a cell of the given width.
  GridHeadingLayout HeadingLayout(int row, int column, double width, double scale) const;
  // Whether a cell's text (its merge's first cell's) is set whole on such
  // pages, neither cut with an ellipsis nor at the cell's edge.
  bool TextIsWhole(const PrintPageGeometry& geometry, int row, int column) const;

  void SetFigure(PrintFigure figure) { figure_ = std::move(figure); }
  // Where the figure goes for these pages: its rectangle, and whether it
  // needs a page after the table's.
  QRectF FigureRect(const PrintPageGeometry& geometry, const PrintPagination& pages, bool* ownPage) const;

 private:
  class Painter;
  QFont CellFont(int row, int column, double scale) const;
  std::vector<double> ColumnWidths(double pageWidth, double scale) const;
  double RowHeight(const PrintPageGeometry& geometry, int row) const;
  const ReportGrid& grid_;
  PrintHeading heading_;
  QFont baseFont_;
  PrintFigure figure_;
};

}  // namespace quorvan
