// The speed chart of a known drive, painted offscreen: its threshold lines
// lie at the heights of their values and in their colours, the hover tells
// time, speed and place, and an empty chart says so.
#include <QtTest>

#include "app/speed_chart.h"
#include "base/local_time.h"
#include "tests/support/route_track.h"

namespace {

// How many pixels of a row of the plot are near a colour.
int PixelsNear(const QImage& image, int y, const QRectF& plot, const QColor& colour) {
  int count = 0;
  for (int x = static_cast<int>(plot.left()) + 1; x < static_cast<int>(plot.right()); ++x) {
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 60)
      ++count;
  }
  return count;
}

// The share of the plot's width a line of that colour covers at y, or the row next to it.
double LineCover(const QImage& image, double y, const QRectF& plot, const QColor& colour) {
  int best = 0;
  for (int dy : {-1, 0, 1}) best = std::max(best, PixelsNear(image, static_cast<int>(std::floor(y)) + dy, plot, colour));
  return best / plot.width();
}

}  // namespace

class SpeedChartTest : public QObject {
  Q_OBJECT
 private:
  route_track::MarkedRoute route_{LocalTimeFromFields(2026, 12, 14, 10, 0, 0)};

  void Chart(CSpeedChart& chart, const DateTimeStyle& style, const QString& caption) {
    chart.resize(660, 184);
    chart.SetProfile(quorvan::BuildSpeedProfile(route_.in, route_.events, 300, 519), &route_.track,
                     QStringLiteral("Km/h"), style, caption);
  }

 private slots:
  void initTestCase() { route_.track[340].SetAddress("Marunouchi 1-chome"); }

  void thresholdLinesLieAtTheirValues() {
    CSpeedChart chart;
    Chart(chart, DateTimeStyle{}, QStringLiteral("Drive 2"));
    const QImage image = chart.grab().toImage();
    const SpeedChartLayout layout = chart.Layout();
    // The speed plot runs from 0 at its foot to a round top above the fastest second.
    QVERIFY(layout.speedTop >= 90 && layout.speedTop <= 120);
    QCOMPARE(layout.YOfSpeed(0), layout.speedPlot.bottom());
    const double overSpeedY = layout.YOfSpeed(80);
    QVERIFY(qAbs((layout.speedPlot.bottom() - overSpeedY) / layout.speedPlot.height() - 80 / layout.speedTop) < 1e-9);
    // The change plot has 0 in its middle, gains above and losses below.
    QCOMPARE(layout.YOfChange(0), layout.changePlot.center().y());
    QVERIFY(layout.YOfChange(10) < layout.YOfChange(0) && layout.YOfChange(-15) > layout.YOfChange(0));
    QVERIFY(qAbs((layout.YOfChange(0) - layout.YOfChange(10)) / (layout.changePlot.height() / 2) -
                 10 / layout.changeLimit) < 1e-9);
    QVERIFY(layout.changeLimit >= 15);

    struct Line {
      const char* name;
      double y;
      QRectF plot;
      QColor colour;
    };
    for (const Line& line : {Line{"over speed", overSpeedY, layout.speedPlot, SpeedChartColours::OverSpeed()},
                             Line{"acceleration", layout.YOfChange(10), layout.changePlot, SpeedChartColours::Accel()},
                             Line{"braking", layout.YOfChange(-15), layout.changePlot, SpeedChartColours::Brake()}}) {
      // Dashed: about half the width, less the label.
      QVERIFY2(LineCover(image, line.y, line.plot, line.colour) > 0.25, line.name);
      // And nowhere else: ten pixels away the colour is gone.
      QVERIFY2(LineCover(image, line.y + 10, line.plot, line.colour) < 0.1, line.name);
    }
  }

  void hoverTellsTimeSpeedAndPlace() {
    CSpeedChart chart;
    Chart(chart, DateTimeStyle{0, "-", ":"}, QString());
    const SpeedChartLayout layout = chart.Layout();
    const QString text = chart.HoverText(layout.X(chart.Profile().points[40].axis));
    QCOMPARE(text, QStringLiteral("26-12-14 11:05:40\n52.0 Km/h (+12.0 Km/h/s)\nMarunouchi 1-chome"));
    // Far from any looked-up place the nearest one in the drive still tells where.
    QVERIFY(chart.HoverText(layout.X(chart.Profile().points[200].axis)).endsWith(QStringLiteral("Marunouchi 1-chome")));

    chart.Clear();
    QVERIFY(chart.HoverText(100).isEmpty());
    QVERIFY(!chart.grab().isNull());
  }
};

QTEST_MAIN(SpeedChartTest)
#include "speed_chart_test.moc"
