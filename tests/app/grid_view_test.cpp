// The grid view over a report table: header rows kept apart, merges, styles,
// and clicks and scrolling told in table rows.
#include <QScrollBar>
#include <QtTest>

#include "app/report_grid_view.h"

using namespace quorvan;

namespace {
// Two header rows (the first column's heading merged over both), body rows
// whose last column is merged over pairs, as the drive table is.
ReportGrid TwoRowRecords(int records) {
  ReportGrid grid;
  grid.SetColumnCount(3);
  grid.SetRowCount(2);
  grid.SetFixedRowCount(2);
  for (int r = 0; r < 2; ++r) grid.SetRowHeight(r, 25);
  grid.SetItemText(0, 0, "Date");
  grid.MergeCells(0, 0, 1, 0);
  grid.SetItemText(0, 1, "Place");
  grid.SetItemText(1, 1, "Start / End");
  grid.SetItemText(0, 2, "Distance");
  grid.MergeCells(0, 2, 1, 2);
  for (int c = 0; c < 3; ++c) {
    grid.SetItemFont(0, c, GridFont{"", 0, 700});
    grid.SetColumnWidth(c, 100 + 10 * c);
  }
  for (int k = 0; k < records; ++k) {
    const int first = grid.InsertRow("");
    const int second = grid.InsertRow("");
    grid.SetItemText(first, 1, "Place " + std::to_string(k) + " start");
    grid.SetItemData(first, 1, 10 * k);
    grid.SetItemText(second, 1, "Place " + std::to_string(k) + " end");
    grid.SetItemText(first, 2, std::to_string(k) + ".50");
    grid.SetItemFormat(first, 2, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    grid.MergeCells(first, 2, second, 2);
    if (k % 2 == 0)
      for (int c = 0; c < 3; ++c) grid.SetItemBkColour(first, c, GridRgb(240, 240, 240));
  }
  return grid;
}
}  // namespace

class GridViewTest : public QObject {
  Q_OBJECT
 private slots:
  void ShowsTheTable() {
    const ReportGrid grid = TwoRowRecords(3);
    ReportGridView view;
    view.resize(500, 300);
    view.SetGrid(&grid);
    const ReportGridModel& model = view.GridModel();
    QCOMPARE(model.rowCount(), 6);  // header rows are drawn by the header
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(view.horizontalHeader()->height(), 50);
    QCOMPARE(view.columnWidth(0), 100);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Place 0 start"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Place 0 end"));
    // A merged cell shows its top-left text, over both rows.
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("0.50"));
    QCOMPARE(view.rowSpan(0, 2), 2);
    QCOMPARE(view.rowSpan(0, 1), 1);
    QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(240, 240, 240));
    QVERIFY(!model.index(2, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model.index(0, 1).data(ReportGridModel::ItemDataRole).toInt(), 0);
    QCOMPARE(model.index(2, 1).data(ReportGridModel::ItemDataRole).toInt(), 10);
  }

  void HeaderCellsAreBoldAndMerged() {
    const ReportGrid grid = TwoRowRecords(1);
    QVERIFY(ReportGridModel::CellFont(grid.GetItemFont(0, 0), QFont()).bold());
    QVERIFY(!ReportGridModel::CellFont(grid.GetItemFont(2, 0), QFont()).bold());
    ReportGridView view;
    view.resize(500, 200);
    view.SetGrid(&grid);
    view.show();
    // The merged heading is one cell: no line between its two rows.
    const QImage picture = view.horizontalHeader()->viewport()->grab().toImage();
    QCOMPARE(picture.pixelColor(2, 24), ReportHeaderView::HeaderColour());
    QVERIFY(picture.pixelColor(102, 24) != ReportHeaderView::HeaderColour());  // Place has two header rows
    // A point in the merge's lower row is the merged cell; Place's rows are apart.
    int row = -1, column = -1;
    QRect cell;
    QVERIFY(view.Header().CellAt(QPoint(10, 40), row, column, cell));
    QCOMPARE(QPoint(row, column), QPoint(0, 0));
    QCOMPARE(cell, QRect(0, 0, 100, 50));
    QVERIFY(view.Header().CellAt(QPoint(110, 40), row, column, cell));
    QCOMPARE(QPoint(row, column), QPoint(1, 1));
  }

  void ClicksAndScrollingInTableRows() {
    const ReportGrid grid = TwoRowRecords(200);
    ReportGridView view;
    view.resize(500, 300);
    view.SetGrid(&grid);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicks(&view, &ReportGridView::CellClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.GridModel().index(1, 1)).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 3);  // table row: two header rows above
    QCOMPARE(clicks.at(0).at(1).toInt(), 1);

    QSignalSpy scrolled(&view, &ReportGridView::TopRowChanged);
    QCOMPARE(view.TopRow(), 2);
    view.verticalScrollBar()->setValue(10);
    QVERIFY(!scrolled.isEmpty());
    QCOMPARE(scrolled.last().at(0).toInt(), 12);
    view.verticalScrollBar()->setValue(0);
    QCOMPARE(scrolled.last().at(0).toInt(), 2);
  }

  // A heading too long for its column wraps, and its header row grows to
  // hold it; one that cannot wrap into the column is cut (and told in a
  // tooltip) without making the row taller.
  void LongHeadingsWrapOntoMoreLines() {
    struct Case {
      const char* heading;
      const char* widest;  // the column holds this on one line
      bool taller, whole;
    };
    const Case cases[] = {{"Date", "Date", false, true},
                          {"Sudden acceleration", "acceleration", true, true},
                          {"速度超過距離 (Km)", "距離 (Km)", true, true},
                          {"Unbreakablewordofaheading", "Unbreakable", false, false}};
    QFont face(QStringLiteral("Noto Sans CJK JP"));  // the window's: one face for Japanese and Latin
    face.setPixelSize(13);
    QFont bold = face;
    bold.setBold(true);
    for (const Case& c : cases) {
      const int width = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(c.widest)) + 2 * kGridTextMargin + 2;
      ReportGrid grid;
      grid.SetColumnCount(2);
      grid.SetRowCount(1);
      grid.SetFixedRowCount(1);
      grid.SetRowHeight(0, 25);
      grid.SetItemText(0, 0, c.heading);
      grid.SetItemFont(0, 0, GridFont{"", 0, 700});
      grid.SetColumnWidth(0, width);
      grid.SetColumnWidth(1, 200);
      ReportGridView view;
      view.setFont(face);
      view.resize(400, 200);
      view.SetGrid(&grid);
      const QString name = QString::fromUtf8(c.heading);
      QVERIFY2((view.horizontalHeader()->height() > 25) == c.taller, qPrintable(name));
      int row = -1, column = -1;
      QRect cell;
      QVERIFY(view.Header().CellAt(QPoint(2, 2), row, column, cell));
      QCOMPARE(view.Header().TextIsWhole(row, column, cell), c.whole);
      if (!c.whole) continue;
      const QRect room = cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0);
      const QRect needed =
          QFontMetrics(view.Header().CellFont(0, 0)).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, name);
      QVERIFY2(room.contains(needed), qPrintable(name));
      if (c.taller) QVERIFY2(cell.height() <= needed.height() + 2 * kGridTextPadding + 1, qPrintable(name));
    }
  }

  // A unit keeps its slash on one line: "Avg. speed" above "(Km/h)", not
  // "Avg. speed (Km/" above "h)".
  void UnitsStayWholeWhenAHeadingWraps() {
    QFont bold;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString heading = QStringLiteral("Avg. speed (Km/h)");
    const int width = metrics.horizontalAdvance(QStringLiteral("Avg. speed (Km/")) + 1;
    const GridHeadingLayout layout = LayOutGridHeading(metrics, heading, width, Qt::AlignCenter, 2);
    QVERIFY(layout.wrapped);
    QVERIFY(layout.fits);
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("Avg. speed")),
                                metrics.horizontalAdvance(QStringLiteral("(Km/h)")));
    QCOMPARE(metrics.boundingRect(QRect(0, 0, width, 1000), layout.flags, layout.text).width(), widest);
    QCOMPARE(QString(layout.text).remove(QChar(0x2060)), heading);
  }

  void CutTextsAreTold() {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 60, 20);
    option.fontMetrics = QFontMetrics(QFont());
    QVERIFY(ReportCellDelegate::TextIsCut(option, QStringLiteral("東京都渋谷区渋谷2丁目付近")));
    QVERIFY(!ReportCellDelegate::TextIsCut(option, QStringLiteral("1")));
  }

  void RebuiltTableIsReloaded() {
    ReportGrid grid = TwoRowRecords(2);
    ReportGridView view;
    view.SetGrid(&grid);
    QCOMPARE(view.GridModel().rowCount(), 4);
    grid = TwoRowRecords(5);
    grid.Invalidate();
    view.Refresh();
    QCOMPARE(view.GridModel().rowCount(), 10);
    view.SetGrid(nullptr);
    QCOMPARE(view.GridModel().rowCount(), 0);
  }
};

QTEST_MAIN(GridViewTest)
#include "grid_view_test.moc"
