// The report grid view on a table of 100,000 rows (by default): the model
// adapter's data() against reading the same cells from the table directly,
// showing the table (model reset and merges), the first paint, and repaints
// while scrolling, against the 16 ms a frame may take. Measured in one run.
//
//   QT_QPA_PLATFORM=offscreen grid_view_bench [ROWS]
#include <QApplication>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/report_grid_view.h"

using namespace quorvan;

namespace {

using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// A drive table: two header rows, two rows per drive with the distance merged
// over both, shaded pairs.
ReportGrid DriveTable(int rows) {
  ReportGrid grid;
  grid.SetColumnCount(4);
  grid.SetRowCount(2);
  grid.SetFixedRowCount(2);
  const char* headings[4] = {"Date", "Time", "Place", "Distance (Km)"};
  for (int c = 0; c < 4; ++c) {
    grid.SetItemText(0, c, headings[c]);
    grid.SetItemFont(0, c, GridFont{"", 0, 700});
    grid.SetColumnWidth(c, c == 2 ? 300 : 100);
  }
  for (int r = 0; r + 1 < rows; r += 2) {
    const int a = grid.InsertRow(""), b = grid.InsertRow("");
    for (int row : {a, b}) {
      grid.SetItemText(row, 0, "26/12/14");
      grid.SetItemText(row, 1, "08:1" + std::to_string(r % 10) + ":00");
      grid.SetItemText(row, 2, "東京都渋谷区渋谷" + std::to_string(r % 4 + 1) + "丁目付近");
      grid.SetItemData(row, 2, r);
      for (int c = 0; c < 4; ++c)
        if (c != 2) grid.SetItemFormat(row, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if ((row / 2) % 2 == 0)
        for (int c = 0; c < 4; ++c) grid.SetItemBkColour(row, c, GridRgb(240, 240, 240));
    }
    grid.SetItemText(a, 3, std::to_string(r % 97) + ".25");
    grid.MergeCells(a, 3, b, 3);
  }
  return grid;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
  QApplication app(argc, argv);
  const ReportGrid grid = DriveTable(rows);

  ReportGridView view;
  view.resize(620, 480);
  view.show();
  auto start = Clock::now();
  view.SetGrid(&grid);
  const double showMs = Milliseconds(start);
  start = Clock::now();
  view.grab();
  const double firstPaintMs = Milliseconds(start);

  // What a paint asks of the model: every role of a screenful of cells.
  const ReportGridModel& model = view.GridModel();
  const int screen = 24, passes = 2000;
  const int roles[] = {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::FontRole, Qt::BackgroundRole};
  size_t sink = 0;
  start = Clock::now();
  for (int p = 0; p < passes; ++p) {
    const int top = int((uint64_t(p) * 7919) % uint64_t(model.rowCount() - screen));
    for (int r = top; r < top + screen; ++r)
      for (int c = 0; c < 4; ++c)
        for (int role : roles) sink += model.index(r, c).data(role).isValid();
  }
  const double modelMs = Milliseconds(start);
  start = Clock::now();
  for (int p = 0; p < passes; ++p) {
    const int top = int((uint64_t(p) * 7919) % uint64_t(model.rowCount() - screen));
    for (int r = top; r < top + screen; ++r)
      for (int c = 0; c < 4; ++c) {
        sink += QString::fromStdString(grid.ItemTextRef(r + 2, c)).size();
        sink += grid.GetItemFormat(r + 2, c) + grid.GetItemBkColour(r + 2, c) + grid.GetItemFont(r + 2, c).weight;
      }
  }
  const double directMs = Milliseconds(start);

  // Repaints while scrolling through the whole table.
  const int frames = 200;
  QScrollBar* bar = view.verticalScrollBar();
  start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    bar->setValue(int(int64_t(bar->maximum()) * f / frames));
    view.viewport()->grab();  // paints the frame as the screen would get it
  }
  const double frameMs = Milliseconds(start) / frames;

  std::printf("table: %d rows, %d merged cells\n", grid.GetRowCount(), int(grid.GetMerges().size()));
  std::printf("show (model reset, row heights, merges): %.1f ms\n", showMs);
  std::printf("first paint: %.1f ms\n", firstPaintMs);
  std::printf("data() of a screenful (%d cells, 4 roles): %.3f ms; reading the table directly: %.3f ms; ratio %.2f\n",
              screen * 4, modelMs / passes, directMs / passes, directMs > 0 ? modelMs / directMs : 0.0);
  std::printf("scrolling repaint: %.2f ms a frame; %.2f of a 16 ms frame\n", frameMs, frameMs / 16.0);
  return sink == 0 ? 1 : 0;
}
