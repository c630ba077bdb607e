/*
 * Draws a speed profile as a chart: speeds above, changes of speed below, both on one horizontal
 * axis, with caption and legend over them and times under them. Paint works out the layout once
 * and hands it to each painting step, which turns profile values into pixels with the layout's X,
 * YOfSpeed and YOfChange. The steps also share the painter: they rely on the clip and font that
 * Paint sets, and later steps paint over earlier ones. Long profiles are thinned to what each
 * pixel column can show, so the drawn lines depend on the chart's width.
 */
#include "app/print/speed_chart_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "analysis/date_time_text.h"
#include "base/local_time.h"

namespace quorvan {

namespace {

constexpr double kLeftRoom = 40;
constexpr double kRightRoom = 10;
constexpr double kPlotGap = 8;
// The speed plot's part of the height left after the gap; the change plot gets the rest. An inner
// height of 258 gives 250 * 0.56 = 140 for speeds and 110 for changes.
constexpr double kSpeedShare = 0.56;
constexpr double kSwatchWidth = 16;

// The smallest of 1, 2 or 5 times a power of ten that is at least value.
double NiceStep(double value) {
  // Written as a negation so that NaN ends here too, along with zero and negative values, which
  // have no usable logarithm.
  if (!(value > 0)) return 1;
  // For 26 the power is 10; 10 and 20 are too small, so the step is 50.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= value) return m * power;
  return 10 * power;
}

double RoundUp(double value, double step) { return std::ceil(value / step) * step; }

// Minutes between two labels of the time axis, the first that leaves room.
constexpr int kLabelMinutes[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};

// Division that rounds down, where C++ rounds towards zero: -1 by 60 gives -1 instead of 0, so
// times before 1970 fall into the right minute, hour and day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Local minutes since 1970-01-01 00:00 of the local calendar, for many
// times in a row: the calendar is asked once an hour of them (zones differ
// from UTC by whole minutes, and change their offset on the hour).
class LocalMinutes {
 public:
  // False when the local time is not known; minutes is written even then, and the caller must not
  // use it. A failed hour is remembered like a good one and not asked again while times stay
  // within it.
  bool Of(int64_t time, int64_t& minutes) {
    const int64_t hour = FloorDiv(time, 3600);
    if (hour != hour_) {
      hour_ = hour;
      GridDateTime f;
      known_ = LocalFields(hour * 3600, f);
      // Local minutes at the start of the hour less its UTC minutes. One hour ahead of UTC, hour
      // 10 reads 11:00 on day 0, so the offset is 660 - 600 = 60.
      if (known_) offset_ = DaysFromCivil(f.year, f.month, f.day) * 1440 + f.hour * 60 + f.minute - hour * 60;
    }
    minutes = FloorDiv(time, 60) + offset_;
    return known_;
  }

 private:
  int64_t hour_ = std::numeric_limits<int64_t>::min();
  int64_t offset_ = 0;
  bool known_ = false;
};

QString Filled(const std::string& text, const QString& value) {
  return QString::fromStdString(quorvan::FillMessage(text, {value.toStdString()}));
}

QString Number(double value) {
  // The decimal is dropped within 0.05 of a whole number: 2.04 becomes "2", while 2.5 stays "2.5".
  return QString::number(value, 'f', std::fabs(value - std::round(value)) < 0.05 ? 0 : 1);
}

// A value's label in the room left of a plot, level with its line; the labels
// at a plot's edges keep within half the gap to the next plot, so that the
// speed plot's 0 and the change plot's top never meet.
void AxisLabel(QPainter& painter, const QRectF& plot, double y, const QString& text) {
  const double height = QFontMetricsF(painter.font()).height();
  const double top = std::clamp(y - height / 2, plot.top() - kPlotGap / 2, plot.bottom() + kPlotGap / 2 - height);
  painter.drawText(QRectF(plot.left() - kLeftRoom, top, kLeftRoom - 6, height), Qt::AlignRight | Qt::AlignVCenter,
                   text);
}

}  // namespace

// Takes only the messages from the skin; caption and timeStyle keep their defaults until the
// caller sets them.
SpeedChartTexts SpeedChartTextsOf(const CSkinManager& skin) {
  SpeedChartTexts texts;
  texts.axes = skin.GetMessage(MSG_ChartAxes);
  texts.overSpeed = skin.GetMessage(MSG_ChartOverSpeed);
  texts.accel = skin.GetMessage(MSG_ChartAcceleration);
  texts.brake = skin.GetMessage(MSG_ChartBraking);
  texts.empty = skin.GetMessage(MSG_ChartEmpty);
  return texts;
}

double SpeedChartLayout::X(double axis) const {
  // A profile without length, such as a single point, is put in the middle, which also avoids
  // dividing by zero.
  if (axisLength <= 0) return speedPlot.center().x();
  return speedPlot.left() + axis / axisLength * speedPlot.width();
}

// The reverse of X, except that positions left or right of the plot give the ends of the axis.
double SpeedChartLayout::AxisAt(double x) const {
  if (speedPlot.width() <= 0) return 0;
  return std::clamp((x - speedPlot.left()) / speedPlot.width(), 0.0, 1.0) * axisLength;
}

double SpeedChartLayout::YOfSpeed(double speed) const {
  if (speedTop <= 0) return speedPlot.bottom();
  return speedPlot.bottom() - std::clamp(speed / speedTop, 0.0, 1.0) * speedPlot.height();
}

// Zero lies in the middle and gains go up; changeLimit fills half the height. With a limit of 10
// on a plot 100 high, a change of 5 lies 25 pixels above the middle.
double SpeedChartLayout::YOfChange(double change) const {
  if (changeLimit <= 0) return changePlot.center().y();
  return changePlot.center().y() - std::clamp(change / changeLimit, -1.0, 1.0) * changePlot.height() / 2;
}

SpeedChartPainter::SpeedChartPainter(const quorvan::SpeedProfile& profile, QString unit, QFont font,
                                     SpeedChartTexts texts)
    : profile_(profile), unit_(std::move(unit)), font_(std::move(font)), texts_(std::move(texts)) {}

// Compares calendar dates, not the time passed: 23:50 to 00:10 spans days. When either local time
// is unknown the answer is no, and Layout then leaves no line for dates.
bool SpeedChartPainter::SpansDays() const {
  const auto& points = profile_.points;
  if (points.size() < 2) return false;
  GridDateTime first, last;
  if (!LocalFields(points.front().time, first) || !LocalFields(points.back().time, last)) return false;
  return first.year != last.year || first.month != last.month || first.day != last.day;
}

SpeedChartLayout SpeedChartPainter::Layout(const QRectF& area) const {
  SpeedChartLayout layout;
  const double line = QFontMetricsF(font_).height();
  // Above the plots the caption and the legend, each on its line; below
  // them the times, and the dates under them when the chart reaches over days.
  const double top = 2 * line + 6, bottom = (SpansDays() ? 2 * line : line) + 4;
  const QRectF inside = area.adjusted(kLeftRoom, top, -kRightRoom, -bottom);
  layout.legendBand = QRectF(inside.left(), area.top() + line + 3, inside.width(), line);
  // An area too small for the margins gives plots of no height instead of negative ones; Paint
  // then shows its note.
  const double speedHeight = std::max(0.0, (inside.height() - kPlotGap) * kSpeedShare);
  layout.speedPlot = QRectF(inside.left(), inside.top(), inside.width(), speedHeight);
  layout.changePlot = QRectF(inside.left(), layout.speedPlot.bottom() + kPlotGap, inside.width(),
                             std::max(0.0, inside.height() - kPlotGap - speedHeight));
  // Five percent of headroom over the larger of top speed and limit, rounded up to a whole grid
  // step. A top speed of 100 with a limit of 80 gives 105, a step of 50 and an axis up to 150.
  const double speedRoom =
      std::max({static_cast<double>(profile_.topSpeed), static_cast<double>(profile_.overSpeed), 1.0}) * 1.05;
  layout.speedTop = RoundUp(speedRoom, NiceStep(speedRoom / 5));
  // The thresholds stay in the middle of the plot; larger changes run to its edge.
  const double thresholds =
      std::max({static_cast<double>(profile_.accelSpeed), static_cast<double>(profile_.brakeSpeed), 0.5});
  // The axis ends between 1.5 and 2 times the larger threshold, whatever the data. With thresholds
  // of 10, a largest change of 30 is held to 20, and one of 3 is raised to 15; YOfChange cuts what
  // goes beyond.
  const double changeRoom =
      std::clamp(static_cast<double>(profile_.largestChange) * 1.1, thresholds * 1.5, thresholds * 2);
  layout.changeLimit = RoundUp(changeRoom, NiceStep(changeRoom / 4));
  layout.axisLength = profile_.axisLength;
  return layout;
}

void SpeedChartPainter::Paint(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setClipRect(area);
  painter.fillRect(area, Qt::white);
  painter.setFont(font_);
  const SpeedChartLayout layout = Layout(area);
  // This early way out needs its own restore, or the clip and font would stay with the caller's
  // painter.
  if (profile_.points.empty() || layout.speedPlot.width() < 20 || layout.speedPlot.height() < 10) {
    painter.setPen(SpeedChartColours::Text());
    painter.drawText(area, Qt::AlignCenter, QString::fromStdString(texts_.empty));
    painter.restore();
    return;
  }
  // The order is the stacking: event marks come after both plots, so that lines and thresholds do
  // not cover them.
  PaintCaption(painter, area, layout);
  PaintLegend(painter, layout);
  PaintSpeedPlot(painter, layout);
  PaintChangePlot(painter, layout);
  PaintEvents(painter, layout);
  PaintTimeAxis(painter, layout);
  painter.restore();
}

void SpeedChartPainter::ThresholdLine(QPainter& painter, const QRectF& plot, double y, const QColor& colour) const {
  painter.setPen(QPen(colour, 1.5, Qt::DashLine));
  painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
}

std::vector<ChartLegendEntry> SpeedChartPainter::Legend(const SpeedChartLayout& layout) const {
  const QFontMetricsF metrics(font_);
  std::vector<ChartLegendEntry> entries{
      {SpeedChartColours::OverSpeed(), Filled(texts_.overSpeed, Number(profile_.overSpeed) + " " + unit_), {}},
      {SpeedChartColours::Accel(), Filled(texts_.accel, Number(profile_.accelSpeed)), {}},
      {SpeedChartColours::Brake(), Filled(texts_.brake, Number(profile_.brakeSpeed)), {}}};
  // Right-aligned, in the order of the lines from the top; each a dash and its words.
  double right = layout.legendBand.right();
  // Placed from the last entry back to the first with 14 pixels between them: from a right edge of
  // 500, widths of 100 give boxes starting at 400 and then 286. A long legend therefore runs out
  // on the left, and PaintLegend drops the boxes that begin before the band.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const double width = kSwatchWidth + 4 + metrics.horizontalAdvance(it->text);
    it->box = QRectF(right - width, layout.legendBand.top(), width, layout.legendBand.height());
    right -= width + 14;
  }
  return entries;
}

void SpeedChartPainter::PaintLegend(QPainter& painter, const SpeedChartLayout& layout) const {
  for (const ChartLegendEntry& entry : Legend(layout)) {
    if (entry.box.left() < layout.legendBand.left()) continue;  // no room: the line's colour alone
    const double y = entry.box.center().y();
    painter.setPen(QPen(entry.colour, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(entry.box.left(), y), QPointF(entry.box.left() + kSwatchWidth, y));
    painter.setPen(entry.colour.darker(115));
    painter.drawText(entry.box.adjusted(kSwatchWidth + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
  }
}

void SpeedChartPainter::PaintCaption(QPainter& painter, const QRectF& area, const SpeedChartLayout& layout) const {
  const QFontMetricsF metrics(font_);
  const QRectF band(layout.speedPlot.left(), area.top() + 1, layout.speedPlot.width(), metrics.height());
  const QString axes =
      QString::fromStdString(quorvan::FillMessage(texts_.axes, {unit_.toStdString(), (unit_ + "/s").toStdString()}));
  const double axesWidth = metrics.horizontalAdvance(axes);
  painter.setPen(QColor(0x52, 0x60, 0x6D));
  painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, axes);
  QFont bold = font_;
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(SpeedChartColours::Text());
  // The caption gets what the axis text leaves, less a gap of 16. It is shortened with the bold
  // font's metrics because it is drawn in bold.
  const double room = std::max(0.0, band.width() - axesWidth - 16);
  painter.drawText(QRectF(band.left(), band.top(), room, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(bold).elidedText(texts_.caption, Qt::ElideRight, room));
  // The following steps measure with font_ but draw with the painter's font, so the two must be
  // the same again.
  painter.setFont(font_);
}

void SpeedChartPainter::PaintSpeedPlot(QPainter& painter, const SpeedChartLayout& layout) const {
  const QRectF plot = layout.speedPlot;
  const auto& points = profile_.points;
  auto axisOf = [&](int sample) {
    const int at = quorvan::ProfilePointOfSample(profile_, sample);
    // A sample without a point counts as the start of the axis.
    return at < 0 ? 0.0 : points[static_cast<size_t>(at)].axis;
  };
  // Stops and over-speed stretches shaded behind the line, each pixel column
  // once: a month's stops would otherwise lay their shades over each other.
  const int columns = std::max(1, static_cast<int>(std::ceil(plot.width())));
  std::vector<char> shade(static_cast<size_t>(columns), 0);  // bit 1 stop, bit 2 over-speed
  for (const quorvan::TrackEvent& e : profile_.events) {
    const bool stop = e.kind == quorvan::EventKind::Stop, over = e.kind == quorvan::EventKind::OverSpeedStart;
    // Only stretches that lie wholly within the profile's samples are shaded.
    if ((!stop && !over) || e.firstSample < profile_.firstSample || e.lastSample > profile_.lastSample) continue;
    const double left = layout.X(axisOf(e.firstSample)) - plot.left(),
                 right = layout.X(axisOf(e.lastSample)) - plot.left();
    const int from = std::clamp(static_cast<int>(std::floor(left)), 0, columns - 1);
    // The end column is left out when the stretch only touches its edge, yet at least one column
    // remains: 10.2 to 13.0 shades columns 10 to 12, and 10.2 to 10.6 shades column 10.
    const int to = std::clamp(static_cast<int>(std::ceil(right)) - 1, from, columns - 1);
    for (int c = from; c <= to; ++c) shade[static_cast<size_t>(c)] |= stop ? 1 : 2;
  }
  const QColor shades[2] = {QColor(0x61, 0x6E, 0x7C, 40), QColor(0xC6, 0x28, 0x28, 36)};
  for (int bit = 0; bit < 2; ++bit) {
    // Neighbouring columns with the same bit become one rectangle. A column with both bits gets
    // both shades, one over the other.
    for (int c = 0; c < columns;) {
      if (!(shade[static_cast<size_t>(c)] & (1 << bit))) {
        ++c;
        continue;
      }
      int end = c;
      while (end < columns && (shade[static_cast<size_t>(end)] & (1 << bit))) ++end;
      painter.fillRect(QRectF(plot.left() + c, plot.top(), end - c, plot.height()), shades[bit]);
      c = end;
    }
  }
  // Speed grid and its labels.
  const double step = NiceStep(layout.speedTop / 5);
  // A low plot labels every second (or fourth) line, so that labels never touch.
  const double lineHeight = QFontMetricsF(font_).height();
  int labelEvery = 1;
  while (labelEvery < 8 && plot.height() * step * labelEvery / layout.speedTop < lineHeight) labelEvery *= 2;
  int line = 0;
  // The small allowance keeps the top line when adding up fractional steps lands slightly above
  // speedTop.
  for (double v = 0; v <= layout.speedTop + 1e-9; v += step, ++line) {
    const double y = layout.YOfSpeed(v);
    painter.setPen(QPen(SpeedChartColours::Grid(), 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(SpeedChartColours::Text());
    if (line % labelEvery == 0) AxisLabel(painter, plot, y, Number(v));
  }
  // Gaps where the camera was off.
  painter.setPen(QPen(SpeedChartColours::Parking(), 1, Qt::DotLine));
  for (double gap : profile_.gaps)
    painter.drawLine(QPointF(layout.X(gap), plot.top()), QPointF(layout.X(gap), layout.changePlot.bottom()));

  // The line, one polyline per recording; a long range keeps the lowest and
  // the highest speed of every pixel column.
  std::vector<QPolygonF> lines;
  bool haveColumn = false;
  double column = 0, low = 0, high = 0;
  size_t lowAt = 0, highAt = 0;
  // Writes the pending column's extremes in the order they occurred, so that the line enters and
  // leaves the column on the right side. Speeds of 30, 50 and 20 in one column give 50, then 20.
  // It appends to lines.back(), so a line must exist once haveColumn is set.
  auto emitColumn = [&] {
    if (!haveColumn) return;
    lines.back() << QPointF(column, layout.YOfSpeed(lowAt <= highAt ? low : high));
    if (low != high) lines.back() << QPointF(column, layout.YOfSpeed(lowAt <= highAt ? high : low));
  };
  for (size_t k = 0; k < points.size(); ++k) {
    const quorvan::SpeedProfilePoint& p = points[k];
    // A speed that is not a number would slip through the comparisons below and spoil the
    // polyline, so it is drawn as 0.
    const double v = std::isfinite(p.speed) ? p.speed : 0;
    // The middle of the pixel column. Points in one column get exactly the same x, which is what
    // makes the plain comparison with column work.
    const double x = std::floor(layout.X(p.axis)) + 0.5;
    if (p.startsRecording || lines.empty()) {
      // The pending column belongs to the recording before, so it must be written before the new
      // line is added. Clearing haveColumn then makes this point start a column even if it shares
      // the old one's pixel.
      emitColumn();
      haveColumn = false;
      lines.emplace_back();
    }
    if (!haveColumn || x != column) {
      emitColumn();
      column = x;
      low = high = v;
      lowAt = highAt = k;
      haveColumn = true;
    } else if (v < low) {
      low = v;
      lowAt = k;
    } else if (v > high) {
      high = v;
      highAt = k;
    }
  }
  // The last column is still pending when the points run out.
  emitColumn();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(SpeedChartColours::Line(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // A recording of one point has no segment for a polyline to draw, so it is set as a dot.
  for (const QPolygonF& line : lines)
    if (line.size() == 1)
      painter.drawPoint(line.front());
    else
      painter.drawPolyline(line);
  painter.setRenderHint(QPainter::Antialiasing, false);

  ThresholdLine(painter, plot, layout.YOfSpeed(profile_.overSpeed), SpeedChartColours::OverSpeed());
  painter.setPen(QPen(SpeedChartColours::Parking(), 1, Qt::DotLine));
  const double parkingY = layout.YOfSpeed(profile_.parkingSpeed);
  painter.drawLine(QPointF(plot.left(), parkingY), QPointF(plot.right(), parkingY));
  painter.setPen(QPen(SpeedChartColours::Grid().darker(130), 1));
  painter.drawRect(plot);
}

void SpeedChartPainter::PaintChangePlot(QPainter& painter, const SpeedChartLayout& layout) const {
  const QRectF plot = layout.changePlot;
  if (plot.height() < 8) return;
  painter.setPen(QPen(SpeedChartColours::Grid(), 1));
  painter.drawLine(QPointF(plot.left(), layout.YOfChange(0)), QPointF(plot.right(), layout.YOfChange(0)));
  painter.setPen(SpeedChartColours::Text());
  for (double v : {layout.changeLimit, 0.0, -layout.changeLimit})
    AxisLabel(painter, plot, layout.YOfChange(v), (v > 0 ? "+" : "") + Number(v));
  // One bar per second, the sudden ones in the colour of their threshold; a
  // long range draws each pixel column's largest gain and loss only.
  std::vector<QLineF> bars[3];  // plain, sudden gains, sudden losses
  // NaN differs from every x, so the first change opens a column, and emitColumn can tell that
  // there is nothing to write yet.
  double column = std::numeric_limits<double>::quiet_NaN(), gain = 0, loss = 0;
  auto emitColumn = [&] {
    if (std::isnan(column)) return;
    for (double c : {gain, loss}) {
      if (c == 0) continue;
      // Reaching a threshold is enough. With 8 for gains and 10 for losses, +9 is a sudden gain,
      // -9 is plain and -10 is a sudden loss.
      const int kind = c >= profile_.accelSpeed ? 1 : -c >= profile_.brakeSpeed ? 2 : 0;
      bars[kind].emplace_back(QPointF(column, layout.YOfChange(0)), QPointF(column, layout.YOfChange(c)));
    }
  };
  for (const quorvan::SpeedProfilePoint& p : profile_.points) {
    // Points without a usable change give no bar, and do not close the current column either.
    if (!p.change || !std::isfinite(*p.change) || *p.change == 0) continue;
    const double x = std::floor(layout.X(p.axis)) + 0.5;
    if (x != column) {
      emitColumn();
      column = x;
      gain = loss = 0;
    }
    gain = std::max(gain, static_cast<double>(*p.change));
    loss = std::min(loss, static_cast<double>(*p.change));
  }
  emitColumn();
  // In the order of the kinds that index bars.
  const QColor colours[3] = {QColor(0x9A, 0xB4, 0xD6), SpeedChartColours::Accel(), SpeedChartColours::Brake()};
  for (int kind = 0; kind < 3; ++kind) {
    painter.setPen(QPen(colours[kind], 1));
    painter.drawLines(bars[kind].data(), static_cast<int>(bars[kind].size()));
  }
  ThresholdLine(painter, plot, layout.YOfChange(profile_.accelSpeed), SpeedChartColours::Accel());
  ThresholdLine(painter, plot, layout.YOfChange(-profile_.brakeSpeed), SpeedChartColours::Brake());
  painter.setPen(QPen(SpeedChartColours::Grid().darker(130), 1));
  painter.drawRect(plot);
}

void SpeedChartPainter::PaintEvents(QPainter& painter, const SpeedChartLayout& layout) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const auto& points = profile_.points;
  for (const quorvan::TrackEvent& e : profile_.events) {
    // Unlike the shading, which needs the whole stretch, a mark needs only the event's own sample
    // to lie in the profile.
    if (e.sample < profile_.firstSample || e.sample > profile_.lastSample) continue;
    const int at = quorvan::ProfilePointOfSample(profile_, e.sample);
    if (at < 0) continue;
    const quorvan::SpeedProfilePoint& p = points[static_cast<size_t>(at)];
    const double x = layout.X(p.axis), y = layout.YOfSpeed(std::isfinite(p.speed) ? p.speed : 0);
    QPolygonF mark;
    QColor colour;
    switch (e.kind) {
      case quorvan::EventKind::Acceleration:
        colour = SpeedChartColours::Accel();
        // Points up, 4 to 12 pixels above the speed line; the braking mark below is the same
        // triangle pointing down.
        mark << QPointF(x, y - 12) << QPointF(x - 5, y - 4) << QPointF(x + 5, y - 4);
        break;
      case quorvan::EventKind::Braking:
        colour = SpeedChartColours::Brake();
        mark << QPointF(x, y - 4) << QPointF(x - 5, y - 12) << QPointF(x + 5, y - 12);
        break;
      case quorvan::EventKind::DriveStart:
      case quorvan::EventKind::DriveEnd: {
        const QColor c = e.kind == quorvan::EventKind::DriveStart ? QColor(0x2E, 0x7D, 0x32) : QColor(0x33, 0x33, 0x33);
        painter.setPen(QPen(c, 2));
        painter.drawLine(QPointF(x, layout.speedPlot.top()), QPointF(x, layout.speedPlot.top() + 8));
        // Goes on with the next event: the tick is already drawn, and the polygon after the switch
        // is for the triangles.
        continue;
      }
      default:
        continue;
    }
    painter.setPen(QPen(colour.darker(120), 1));
    painter.setBrush(colour);
    painter.drawPolygon(mark);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

std::vector<TimeAxisLabel> SpeedChartPainter::TimeAxisLabels(const SpeedChartLayout& layout) const {
  std::vector<TimeAxisLabel> labels;
  const auto& points = profile_.points;
  if (points.empty() || layout.axisLength <= 0 || layout.speedPlot.width() <= 0) return labels;
  const QFontMetricsF metrics(font_);
  const DateTimeStyle& style = texts_.timeStyle;
  auto textWidth = [&](const QString& text) { return metrics.horizontalAdvance(text) + 12; };
  double widest = 0;
  // The step is chosen before the labels are known, so it allows for the widest time of the 24
  // hours in the chosen style.
  for (int hour = 0; hour < 24; ++hour)
    widest = std::max(widest, textWidth(QString::fromStdString(MinuteTimeText(hour, 58, style))));
  const bool days = SpansDays();
  // The axis counts seconds, hence the 60. A plot 600 wide over 3600 has 10 pixels a minute;
  // labels 50 wide ask for 75, so 5 minutes are too few and the step is 10.
  const double pixelsPerMinute = layout.speedPlot.width() / layout.axisLength * 60;
  // Used when no step leaves enough room, so the longest one stands in.
  int every = kLabelMinutes[std::size(kLabelMinutes) - 1];
  for (int minutes : kLabelMinutes) {
    if (minutes * pixelsPerMinute >= widest * 1.5) {
      every = minutes;
      break;
    }
  }
  const double y = layout.changePlot.bottom() + 3;
  int64_t slot = std::numeric_limits<int64_t>::min();  // the stretch of `every` minutes of the last point
  int64_t labelledDay = std::numeric_limits<int64_t>::min();
  LocalMinutes local;
  // Near the ends the box is pushed inwards, up to 20 pixels left and 10 right of the plot, while
  // label.x keeps the true position for the tick.
  auto boxAt = [&](double x, double width, double top) {
    return QRectF(std::clamp(x - width / 2, layout.speedPlot.left() - kLeftRoom / 2,
                             layout.speedPlot.right() - width + kRightRoom),
                  top, width, metrics.height());
  };
  for (const quorvan::SpeedProfilePoint& p : points) {
    int64_t minutes = 0;
    if (!local.Of(p.time, minutes)) continue;
    // Every label step divides a day: the stretches start at midnight.
    const int64_t day = FloorDiv(minutes, 1440);
    // A label belongs to the first point in a new stretch and shows that point's own time. With a
    // step of 10, points at 08:09 and 08:12 are in stretches 48 and 49, so the label reads 08:12
    // and not 08:10.
    const int64_t here = FloorDiv(minutes, every);
    const bool crossed = here != slot;
    // Moved on even if the label is dropped further down, so the next point of the same stretch
    // does not try again.
    slot = here;
    if (!crossed && !p.startsRecording) continue;
    const CivilDate date = CivilFromDays(day);
    GridDateTime fields{static_cast<int>(date.year), date.month, date.day, 0, 0, 0};
    fields.hour = static_cast<int>(minutes - day * 1440) / 60;
    fields.minute = static_cast<int>(minutes - day * 1440) % 60;
    TimeAxisLabel label;
    label.x = layout.X(p.axis);
    label.text = QString::fromStdString(MinuteTimeText(fields.hour, fields.minute, style));
    label.box = boxAt(label.x, textWidth(label.text), y);
    // The date goes with the day's first label that is kept, which need not be the first one
    // tried.
    if (days && day != labelledDay) {
      label.date = QString::fromStdString(DateTextOf(fields, style));
      label.dateBox = boxAt(label.x, textWidth(label.date), y + metrics.height());
    }
    // A label that meets the one before gives way, unless it is the first of
    // its day and the one before is not.
    auto meets = [&](const TimeAxisLabel& before) {
      const double right =
          std::max(before.box.right(), before.date.isEmpty() ? before.box.right() : before.dateBox.right());
      const double left = label.date.isEmpty() ? label.box.left() : std::min(label.box.left(), label.dateBox.left());
      return left < right;
    };
    // A label with a date pushes out undated ones before it, as many as it meets. It stops at a
    // dated one, and the test below then drops the new label instead.
    while (!labels.empty() && meets(labels.back()) && !label.date.isEmpty() && labels.back().date.isEmpty())
      labels.pop_back();
    // The same text twice in a row, as when two recordings start within one minute, is shown once
    // unless the second brings a new date.
    if (!labels.empty() && (meets(labels.back()) || (labels.back().text == label.text && label.date.isEmpty())))
      continue;
    // Set only for a label that is kept; if it was dropped, the day's next label carries the date.
    if (!label.date.isEmpty()) labelledDay = day;
    labels.push_back(label);
  }
  return labels;
}

void SpeedChartPainter::PaintTimeAxis(QPainter& painter, const SpeedChartLayout& layout) const {
  painter.setPen(SpeedChartColours::Text());
  for (const TimeAxisLabel& label : TimeAxisLabels(layout)) {
    // The tick stands at the label's true time, which is off the middle of the text where the box
    // was pushed inwards.
    painter.drawLine(QPointF(label.x, layout.changePlot.bottom()), QPointF(label.x, label.box.top()));
    painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop, label.text);
    if (!label.date.isEmpty()) painter.drawText(label.dateBox, Qt::AlignHCenter | Qt::AlignTop, label.date);
  }
}

}  // namespace quorvan
