// The speed chart of a known drive, painted offscreen: its threshold lines
// lie at the heights of their values and in their colours, the hover tells
// time, speed and place, and an empty chart says so.
#include <unicode/locid.h>
#include <QtTest>

#include "app/speed_chart.h"
#include "base/local_time.h"
#include "tests/support/route_track.h"

using namespace quorvan;

namespace {

// How many pixels of a row of the plot are near a colour.
int PixelsNear(const QImage& image, int y, const QRectF& plot, const QColor& colour) {
  int count = 0;
  for (int x = static_cast<int>(plot.left()) + 1; x < static_cast<int>(plot.right()); ++x) {
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) <
        60)
      ++count;
  }
  return count;
}

// The share of the plot's width a line of that colour covers at y, or the row next to it.
double LineCover(const QImage& image, double y, const QRectF& plot, const QColor& colour) {
  int best = 0;
  for (int dy : {-1, 0, 1})
    best = std::max(best, PixelsNear(image, static_cast<int>(std::floor(y)) + dy, plot, colour));
  return best / plot.width();
}

}  // namespace

class SpeedChartTest : public QObject {
  Q_OBJECT
 private:
  route_track::MarkedRoute route_{LocalTimeFromFields(2026, 12, 14, 10, 0, 0)};

  void Chart(SpeedChart& chart, const DateTimeStyle& style, const QString& caption) {
    chart.resize(660, 184);
    chart.SetProfile(quorvan::BuildSpeedProfile(route_.in, route_.events, 300, 519), &route_.track,
                     QStringLiteral("Km/h"), style, caption);
  }

 private slots:
  void initTestCase() { route_.track[340].SetAddress("Marunouchi 1-chome"); }

  void thresholdLinesLieAtTheirValues() {
    SpeedChart chart;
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

  // The time axis writes times as the tables do, without the seconds: at
  // each whole minute of the short drive, at the start of each recording of
  // the whole range, and on a long range at round minutes far enough apart.
  void timeAxisFollowsTheTablesStyle() {
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    struct Case {
      const char* name;
      DateTimeStyle style;
      int first, last;
      QStringList labels;
    };
    const DateTimeStyle custom{0, "-", "."};
    const QString am = QString::fromStdString(MinuteTimeText(11, 5, DateTimeStyle{})).mid(5);  // the locale's " AM"
    for (const Case& c :
         {Case{"custom, drive 2", custom, 300, 519, {"11.05", "11.06", "11.07", "11.08"}},
          Case{"locale, drive 2", DateTimeStyle{}, 300, 519, {"11:05" + am, "11:06" + am, "11:07" + am, "11:08" + am}},
          Case{"custom, both drives", custom, 0, 519, {}}}) {
      QVERIFY2(am.contains(QStringLiteral("AM")), qPrintable(am));
      SpeedChart chart;
      chart.resize(660, 184);
      chart.SetProfile(quorvan::BuildSpeedProfile(route_.in, route_.events, c.first, c.last), &route_.track,
                       QStringLiteral("Km/h"), c.style, QString());
      const SpeedChartPainter painter(chart.Profile(), chart.Unit(), chart.font(), chart.Texts());
      const std::vector<TimeAxisLabel> labels = painter.TimeAxisLabels(chart.Layout());
      QStringList texts;
      for (size_t i = 0; i < labels.size(); ++i) {
        texts << labels[i].text;
        if (i > 0) QVERIFY2(labels[i].box.left() >= labels[i - 1].box.right(), c.name);
      }
      const QString what = QStringLiteral("%1: %2").arg(c.name, texts.join(QStringLiteral(", ")));
      if (!c.labels.isEmpty()) {
        QVERIFY2(texts == c.labels, qPrintable(what));
      } else {
        // Labels as far apart as their width asks; each recording's start among them.
        QVERIFY2(texts.size() >= 4 && texts.contains("10.00") && texts.contains("11.05"), qPrintable(what));
      }
    }

    // Six hours of driving, one sample a second: labels at round minutes,
    // apart as far as their width asks, none meeting.
    quorvan::SpeedProfile day;
    const int64_t start = LocalTimeFromFields(2026, 12, 14, 7, 42, 10);
    for (int i = 0; i <= 6 * 3600; ++i)
      day.points.push_back(quorvan::SpeedProfilePoint{i, start + i, double(i), 40, std::nullopt, i == 0});
    day.lastSample = 6 * 3600;
    day.axisLength = 6 * 3600;
    SpeedChartTexts texts;
    texts.timeStyle = custom;
    const SpeedChartPainter painter(day, QStringLiteral("Km/h"), QFont(), texts);
    const std::vector<TimeAxisLabel> labels = painter.TimeAxisLabels(painter.Layout(QRectF(0, 0, 660, 184)));
    QVERIFY(labels.size() >= 4 && labels.size() <= 12);
    QCOMPARE(labels.front().text, QStringLiteral("07.42"));
    for (size_t i = 1; i < labels.size(); ++i) {
      QVERIFY(labels[i].box.left() >= labels[i - 1].box.right());
      QVERIFY2(labels[i].text.endsWith(QStringLiteral("00")) || labels[i].text.endsWith(QStringLiteral("30")),
               qPrintable(labels[i].text));
    }
    icu::Locale::setDefault(before, status);
  }

  // A chart over several days writes the date under its first label and
  // under the first label of each later day; one day's chart writes none.
  // The thresholds' words stand in their legend above the plots, off the data.
  void daysAreDatedAndWordsStayOffThePlots() {
    quorvan::SpeedProfile days;
    const int64_t first = LocalTimeFromFields(2026, 12, 14, 8, 0, 0),
                  second = LocalTimeFromFields(2026, 12, 15, 8, 0, 0);
    double axis = 0;
    for (int d = 0; d < 2; ++d)
      for (int i = 0; i < 3600; ++i, axis += 1)
        days.points.push_back(quorvan::SpeedProfilePoint{static_cast<int>(days.points.size()), (d ? second : first) + i,
                                                         axis, 40, std::nullopt, i == 0});
    days.lastSample = static_cast<int>(days.points.size()) - 1;
    days.axisLength = axis;
    days.overSpeed = 80, days.accelSpeed = 10, days.brakeSpeed = 12;
    SpeedChartTexts texts;
    texts.timeStyle = DateTimeStyle{0, "-", ":"};
    const SpeedChartPainter painter(days, QStringLiteral("Km/h"), QFont(), texts);
    const SpeedChartLayout layout = painter.Layout(QRectF(0, 0, 660, 184));
    QStringList dated;
    for (const TimeAxisLabel& label : painter.TimeAxisLabels(layout))
      if (!label.date.isEmpty()) dated << label.text + " " + label.date;
    QCOMPARE(dated, (QStringList{"08:00 26-12-14", "08:00 26-12-15"}));
    for (const ChartLegendEntry& entry : painter.Legend(layout)) {
      QVERIFY(!entry.text.isEmpty());
      QVERIFY(!entry.box.intersects(layout.speedPlot) && !entry.box.intersects(layout.changePlot));
      QVERIFY(layout.legendBand.contains(entry.box));
    }
    days.points.resize(3600);
    days.lastSample = 3599;
    days.axisLength = 3599;
    const SpeedChartPainter oneDay(days, QStringLiteral("Km/h"), QFont(), texts);
    for (const TimeAxisLabel& label : oneDay.TimeAxisLabels(oneDay.Layout(QRectF(0, 0, 660, 184))))
      QVERIFY(label.date.isEmpty());
  }

  void hoverTellsTimeSpeedAndPlace() {
    SpeedChart chart;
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
