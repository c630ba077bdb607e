#pragma once
// A report table on paper (or in a PDF): the tab's print header and its two
// caption lines at the top of every page, the table's header rows repeated
// under them, the body rows paginated, merged cells and shading as on screen,
// the columns fitted to the page width, and the page number at the foot.
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>

#include "analysis/report_grid.h"
#include "app/config/skin_manager.h"

class QPagedPaintDevice;
class QPainter;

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
// table's own widths and heights keep their meaning on paper.
struct PrintPageGeometry {
  double pageWidth = 0;    // the printable width
  double pageHeight = 0;   // the printable height
  double scale = 1;        // table pixels to page pixels (below 1 when the table was wider than the page)
  double headingHeight = 0;
  double footerHeight = 0;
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

  void SetFigure(PrintFigure figure) { figure_ = std::move(figure); }
  // Where the figure goes for these pages: its rectangle, and whether it
  // needs a page after the table's.
  QRectF FigureRect(const PrintPageGeometry& geometry, const PrintPagination& pages, bool* ownPage) const;

 private:
  class Painter;
  const ReportGrid& grid_;
  PrintHeading heading_;
  QFont baseFont_;
  PrintFigure figure_;
};
