// The printout of a report table, printed to PDF and read back with the
// poppler tools, as a person would find it on paper.
#include <QFontDatabase>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/print/report_printout.h"
#include "app/print/speed_chart_painter.h"
#include "base/local_time.h"
#include "tests/support/route_track.h"

using namespace quorvan;

namespace {

QString RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, split on the form feed pdftotext puts between pages.
QStringList PageTexts(const QString& pdf) {
  QStringList pages = RunTool("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// A table as the builders make one: two header rows with a merged heading,
// shaded rows, a right-aligned number column.
ReportGrid DriveLikeTable(int bodyRows, int columns, int columnWidth) {
  ReportGrid grid;
  grid.SetColumnCount(columns);
  grid.SetRowCount(2 + bodyRows);
  grid.SetFixedRowCount(2);
  for (int c = 0; c < columns; ++c) grid.SetColumnWidth(c, columnWidth);
  grid.SetItemText(0, 0, "Start and end");
  grid.MergeCells(0, 0, 0, 1);
  for (int c = 2; c < columns; ++c) grid.SetItemText(0, c, "Col" + std::to_string(c));
  for (int c = 0; c < columns; ++c) {
    grid.SetItemText(1, c, "Head" + std::to_string(c));
    grid.SetItemFont(1, c, GridFont{"", 0, 700});
  }
  for (int r = 0; r < bodyRows; ++r) {
    char text[32];
    std::snprintf(text, sizeof text, "Row%03d", r + 1);
    grid.SetItemText(2 + r, 0, text);
    grid.SetItemText(2 + r, columns - 1, std::to_string((r + 1) * 7));
    grid.SetItemFormat(2 + r, columns - 1, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (r % 2 == 0)
      for (int c = 0; c < columns; ++c) grid.SetItemBkColour(2 + r, c, GridRgb(0xF0, 0xF4, 0xFA));
  }
  return grid;
}

const PrintHeading kHeading{QStringLiteral("Driving report"), QStringLiteral("Drives of 3 minutes or more"),
                            QStringLiteral("From 26/12/14 (Mon) to 26/12/16 (Wed)")};

QFont BaseFont() {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  return font;
}

// As the window prints its chart: Latin in a face whose PDF text keeps digits.
QFont ChartFont() {
  QFont font = BaseFont();
  font.setFamilies({QStringLiteral("DejaVu Sans"), font.family()});
  return font;
}

bool PrintToPdf(const ReportGrid& grid, const PrintHeading& heading, const QString& path, QString* error = nullptr,
                const PrintFigure& figure = {}) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  ReportPrintout printout(grid, heading, BaseFont());
  printout.SetFigure(figure);
  return printout.Print(writer, error);
}

}  // namespace

class PrintoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(temporary_.isValid());
    // QUORVAN_TEST_OUTPUT names a folder that keeps the PDFs to look at.
    folder_ = qEnvironmentVariable("QUORVAN_TEST_OUTPUT", temporary_.path());
  }

  void everyPageCarriesTheHeadingTheHeaderRowsAndItsNumber() {
    const ReportGrid grid = DriveLikeTable(150, 5, 120);
    const QString pdf = Out("drive.pdf");
    QVERIFY(PrintToPdf(grid, kHeading, pdf));
    const QStringList pages = PageTexts(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    for (int i = 0; i < pages.size(); ++i) {
      const QString& page = pages[i];
      QVERIFY2(page.contains(kHeading.title), qPrintable(page));
      QVERIFY(page.contains(kHeading.caption1));
      QVERIFY(page.contains(kHeading.caption2));
      QVERIFY2(page.contains("Start and end"), "the merged heading on every page");
      QVERIFY(page.contains("Head4"));
      QVERIFY(page.contains(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(i + 1).arg(pages.size()))));
    }
  }

  void everyBodyRowIsPrintedOnceInOrder() {
    const ReportGrid grid = DriveLikeTable(150, 5, 120);
    const QString pdf = Out("rows.pdf");
    QVERIFY(PrintToPdf(grid, kHeading, pdf));
    const QString all = PageTexts(pdf).join(QString());
    QRegularExpression rowText(QStringLiteral("Row(\\d{3})"));
    int expected = 1;
    for (auto it = rowText.globalMatch(all); it.hasNext();) {
      QCOMPARE(it.next().captured(1).toInt(), expected);
      ++expected;
    }
    QCOMPARE(expected - 1, 150);
  }

  void aWideTableShrinksToThePageAndANarrowOneWidensToIt() {
    struct Case {
      const char* name;
      int columns, width;
    };
    for (const Case& c : {Case{"wide", 30, 90}, Case{"narrow", 3, 60}}) {
      const ReportGrid grid = DriveLikeTable(4, c.columns, c.width);
      const QString pdf = Out(QString::fromLatin1(c.name) + ".pdf");
      QVERIFY(PrintToPdf(grid, kHeading, pdf));
      // Where the last header text lies: at the right edge of the printable
      // width (A4 minus 15 mm each side is 180 mm, 510 pt from 42.5 pt).
      const QString boxes = RunTool("pdftotext", {"-bbox", pdf, "-"});
      const QString last = QStringLiteral("Head%1").arg(c.columns - 1);
      QRegularExpression word(
          QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>%1<").arg(last));
      const QRegularExpressionMatch m = word.match(boxes);
      QVERIFY2(m.hasMatch(), c.name);
      const double xMax = m.captured(2).toDouble();
      const double columnWidth = 510.0 / c.columns;
      QVERIFY2(xMax <= 42.5 + 510.0 + 1, qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(xMax)));
      QVERIFY2(m.captured(1).toDouble() >= 42.5 + 510.0 - columnWidth - 1,
               qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(m.captured(1))));
    }
  }

  void aNarrowColumnTakesRoomFromAWideOne() {
    ReportGrid grid = DriveLikeTable(3, 2, 100);
    grid.SetColumnWidth(0, 30);
    grid.SetColumnWidth(1, 400);
    grid.SetItemText(1, 0, "Distance (Km)");
    const QString pdf = Out("narrow.pdf");
    QVERIFY(PrintToPdf(grid, kHeading, pdf));
    const QString text = PageTexts(pdf).join(QString());
    QVERIFY2(text.contains("Distance (Km)"), qPrintable(text));
  }

  // With no column to spare room, long headings wrap between words onto
  // more lines, as in the window, and the header row grows for them: every
  // word is printed, none cut, and the values stay whole on one line.
  void headingsWithoutRoomWrapAndNothingIsCut() {
    ReportGrid grid = DriveLikeTable(3, 6, 80);
    for (int c = 0; c < 6; ++c) grid.SetItemText(1, c, "Sudden acceleration count (Km/h)");
    for (int r = 2; r < 5; ++r) grid.SetItemText(r, 1, "12:20:00 PM");
    const QString pdf = Out("wrapped.pdf");
    QVERIFY(PrintToPdf(grid, kHeading, pdf));
    const QString text = PageTexts(pdf).join(QString());
    QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("12:20:00 PM")), 3);
    const QString boxes = RunTool("pdftotext", {"-bbox", pdf, "-"});
    auto tops = [&](const QString& word) {
      QList<double> found;
      QRegularExpression box(
          QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>%1<").arg(QRegularExpression::escape(word)));
      for (auto it = box.globalMatch(boxes); it.hasNext();) found << it.next().captured(1).toDouble();
      return found;
    };
    for (const char* word : {"Sudden", "acceleration", "count"}) QVERIFY2(tops(QLatin1String(word)).size() == 6, word);
    QVERIFY(tops("Sudden").value(0) < tops("count").value(0));  // on more than one line
    // The first row lies below the grown header.
    QVERIFY(tops("count").value(0) < tops("Row001").value(0));
  }

  void aTableWithoutBodyRowsPrintsOnePage() {
    const ReportGrid grid = DriveLikeTable(0, 4, 100);
    const QString pdf = Out("empty.pdf");
    QVERIFY(PrintToPdf(grid, PrintHeading{QStringLiteral("Fuel"), QString(), QString()}, pdf));
    const QStringList pages = PageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains("Head3"));
    QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("\\b1\\s*/\\s*1\\b"))));
  }

  void japaneseTextsComeOutAsText() {
    ReportGrid grid = DriveLikeTable(2, 3, 150);
    grid.SetItemText(2, 1, "東京都新宿区新宿三丁目");
    const QString pdf = Out("ja.pdf");
    QVERIFY(PrintToPdf(grid, PrintHeading{QStringLiteral("運転日報"), QString(), QString()}, pdf));
    // The PDF's text names a few ideographs by their radical twins (日 as
    // the radical ⽇); compatibility normalisation reads them as one.
    const QString text = PageTexts(pdf).join(QString()).normalized(QString::NormalizationForm_KC);
    QVERIFY2(text.contains(QStringLiteral("運転日報")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("東京都新宿区新宿三丁目")));
  }

  // The speed chart of a drive follows the table when it fits on its last
  // page, and takes a page of its own when it does not.
  void theSpeedChartIsPrintedUnderTheTable() {
    const route_track::MarkedRoute route(LocalTimeFromFields(2026, 12, 14, 10, 0, 0));
    const quorvan::SpeedProfile profile = quorvan::BuildSpeedProfile(route.in, route.events, 300, 519);
    SpeedChartTexts texts;
    texts.caption = QStringLiteral("Drive 2 of 2");
    const PrintFigure chart{
        260, [&](QPainter& painter, const QRectF& rect) {
          SpeedChartPainter(profile, QStringLiteral("Km/h"), ChartFont(), texts).Paint(painter, rect);
        }};
    struct Case {
      int rows;
      int pages;
    };
    for (const Case c : {Case{10, 1}, Case{42, 2}}) {
      const QString pdf = folder_ + QStringLiteral("/chart%1.pdf").arg(c.rows);
      QString error;
      QVERIFY2(PrintToPdf(DriveLikeTable(c.rows, 4, 120), kHeading, pdf, &error, chart), qPrintable(error));
      const QStringList pages = PageTexts(pdf);
      QCOMPARE(pages.size(), c.pages);
      const QString last = pages.last();
      for (const char* text : {"Drive 2 of 2", "Over-speed 80 Km/h", "Sudden acceleration +10", "Sudden braking -15"})
        QVERIFY2(last.contains(QLatin1String(text)), text);
      QVERIFY(last.contains(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%1\\b").arg(c.pages))));
      QVERIFY(last.contains(kHeading.title));
      if (c.pages == 1) QVERIFY(last.indexOf(QStringLiteral("Row010")) < last.indexOf(QStringLiteral("Drive 2 of 2")));
    }
  }

  void aFileThatCannotBeWrittenIsAFailureWithAReason() {
    const ReportGrid grid = DriveLikeTable(2, 3, 100);
    QString error;
    QVERIFY(!PrintToPdf(grid, kHeading, Out("no/such/folder/x.pdf"), &error));
    QVERIFY(!error.isEmpty());
  }

 private:
  QString Out(const QString& name) const { return folder_ + "/" + name; }

  QTemporaryDir temporary_;
  QString folder_;
};

QTEST_MAIN(PrintoutTest)
#include "printout_test.moc"
