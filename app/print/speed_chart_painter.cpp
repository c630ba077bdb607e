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

namespace {

constexpr double kLeftRoom = 40;
constexpr double kRightRoom = 10;
constexpr double kPlotGap = 8;
constexpr double kSpeedShare = 0.56;

// The smallest of 1, 2 or 5 times a power of ten that is at least value.
double NiceStep(double value) {
  if (!(value > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= value) return m * power;
  return 10 * power;
}

double RoundUp(double value, double step) { return std::ceil(value / step) * step; }

// Minutes between two labels of the time axis, the first that leaves room.
constexpr int kLabelMinutes[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};

QString Filled(const std::string& text, const QString& value) {
  return QString::fromStdString(quorvan::FillMessage(text, {value.toStdString()}));
}

QString Number(double value) {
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
  if (axisLength <= 0) return speedPlot.center().x();
  return speedPlot.left() + axis / axisLength * speedPlot.width();
}

double SpeedChartLayout::AxisAt(double x) const {
  if (speedPlot.width() <= 0) return 0;
  return std::clamp((x - speedPlot.left()) / speedPlot.width(), 0.0, 1.0) * axisLength;
}

double SpeedChartLayout::YOfSpeed(double speed) const {
  if (speedTop <= 0) return speedPlot.bottom();
  return speedPlot.bottom() - std::clamp(speed / speedTop, 0.0, 1.0) * speedPlot.height();
}

double SpeedChartLayout::YOfChange(double change) const {
  if (changeLimit <= 0) return changePlot.center().y();
  return changePlot.center().y() - std::clamp(change / changeLimit, -1.0, 1.0) * changePlot.height() / 2;
}

SpeedChartPainter::SpeedChartPainter(const quorvan::SpeedProfile& profile, QString unit, QFont font,
                                     SpeedChartTexts texts)
    : profile_(profile), unit_(std::move(unit)), font_(std::move(font)), texts_(std::move(texts)) {}

SpeedChartLayout SpeedChartPainter::Layout(const QRectF& area) const {
  SpeedChartLayout layout;
  const double line = QFontMetricsF(font_).height();
  const QRectF inside = area.adjusted(kLeftRoom, line + 4, -kRightRoom, -(line + 4));
  const double speedHeight = std::max(0.0, (inside.height() - kPlotGap) * kSpeedShare);
  layout.speedPlot = QRectF(inside.left(), inside.top(), inside.width(), speedHeight);
  layout.changePlot = QRectF(inside.left(), layout.speedPlot.bottom() + kPlotGap, inside.width(),
                             std::max(0.0, inside.height() - kPlotGap - speedHeight));
  const double speedRoom =
      std::max({static_cast<double>(profile_.topSpeed), static_cast<double>(profile_.overSpeed), 1.0}) * 1.05;
  layout.speedTop = RoundUp(speedRoom, NiceStep(speedRoom / 5));
  // The thresholds stay in the middle of the plot; larger changes run to its edge.
  const double thresholds =
      std::max({static_cast<double>(profile_.accelSpeed), static_cast<double>(profile_.brakeSpeed), 0.5});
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
  if (profile_.points.empty() || layout.speedPlot.width() < 20 || layout.speedPlot.height() < 10) {
    painter.setPen(SpeedChartColours::Text());
    painter.drawText(area, Qt::AlignCenter, QString::fromStdString(texts_.empty));
    painter.restore();
    return;
  }
  PaintCaption(painter, area, layout);
  PaintSpeedPlot(painter, layout);
  PaintChangePlot(painter, layout);
  PaintEvents(painter, layout);
  PaintTimeAxis(painter, layout);
  painter.restore();
}

void SpeedChartPainter::ThresholdLine(QPainter& painter, const QRectF& plot, double y, const QColor& colour,
                                      const QString& label, bool below, bool atLeft) const {
  painter.setPen(QPen(colour, 1.5, Qt::DashLine));
  painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  const QFontMetricsF metrics(font_);
  const double width = metrics.horizontalAdvance(label) + 8, height = metrics.height();
  if (!below && y - plot.top() < height + 1) below = true;
  const double left = atLeft ? plot.left() + 4 : plot.right() - width - 4;
  const QRectF box(left, below ? y + 1 : y - height - 1, width, height);
  painter.fillRect(box, QColor(255, 255, 255, 210));
  painter.setPen(colour.darker(110));
  painter.drawText(box, Qt::AlignCenter, label);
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
  const double room = std::max(0.0, band.width() - axesWidth - 16);
  painter.drawText(QRectF(band.left(), band.top(), room, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(bold).elidedText(texts_.caption, Qt::ElideRight, room));
  painter.setFont(font_);
}

void SpeedChartPainter::PaintSpeedPlot(QPainter& painter, const SpeedChartLayout& layout) const {
  const QRectF plot = layout.speedPlot;
  const auto& points = profile_.points;
  auto axisOf = [&](int sample) { return points[static_cast<size_t>(sample - profile_.firstSample)].axis; };
  // Stops and over-speed stretches shaded behind the line.
  for (const quorvan::TrackEvent& e : profile_.events) {
    const bool stop = e.kind == quorvan::EventKind::Stop, over = e.kind == quorvan::EventKind::OverSpeedStart;
    if ((!stop && !over) || e.firstSample < profile_.firstSample || e.lastSample > profile_.lastSample) continue;
    const double left = layout.X(axisOf(e.firstSample)), right = layout.X(axisOf(e.lastSample));
    painter.fillRect(QRectF(left, plot.top(), std::max(1.0, right - left), plot.height()),
                     stop ? QColor(0x61, 0x6E, 0x7C, 40) : QColor(0xC6, 0x28, 0x28, 36));
  }
  // Speed grid and its labels.
  const double step = NiceStep(layout.speedTop / 5);
  // A low plot labels every second (or fourth) line, so that labels never touch.
  const double lineHeight = QFontMetricsF(font_).height();
  int labelEvery = 1;
  while (labelEvery < 8 && plot.height() * step * labelEvery / layout.speedTop < lineHeight) labelEvery *= 2;
  int line = 0;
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

  // The line, one path per recording; a long range keeps the lowest and the
  // highest speed of every pixel column.
  QPainterPath path;
  bool open = false, haveColumn = false;
  double column = 0, low = 0, high = 0;
  size_t lowAt = 0, highAt = 0;
  auto addPoint = [&](double x, double v) {
    const QPointF q(x, layout.YOfSpeed(v));
    if (open) {
      path.lineTo(q);
    } else {
      path.moveTo(q);
      open = true;
    }
  };
  auto emitColumn = [&] {
    if (!haveColumn) return;
    addPoint(column, lowAt <= highAt ? low : high);
    if (low != high) addPoint(column, lowAt <= highAt ? high : low);
  };
  for (size_t k = 0; k < points.size(); ++k) {
    const quorvan::SpeedProfilePoint& p = points[k];
    const double v = std::isfinite(p.speed) ? p.speed : 0;
    const double x = std::floor(layout.X(p.axis)) + 0.5;
    if (p.startsRecording) {
      emitColumn();
      haveColumn = open = false;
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
  emitColumn();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(SpeedChartColours::Line(), 1.6));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.setRenderHint(QPainter::Antialiasing, false);

  ThresholdLine(painter, plot, layout.YOfSpeed(profile_.overSpeed), SpeedChartColours::OverSpeed(),
                Filled(texts_.overSpeed, Number(profile_.overSpeed) + " " + unit_), false);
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
  // One bar per second; the sudden ones in the colour of their threshold.
  for (const quorvan::SpeedProfilePoint& p : profile_.points) {
    if (!p.change || !std::isfinite(*p.change) || *p.change == 0) continue;
    const double c = *p.change;
    const QColor colour = c >= profile_.accelSpeed    ? SpeedChartColours::Accel()
                          : -c >= profile_.brakeSpeed ? SpeedChartColours::Brake()
                                                      : QColor(0x9A, 0xB4, 0xD6);
    painter.setPen(QPen(colour, 1));
    const double x = std::floor(layout.X(p.axis)) + 0.5;
    painter.drawLine(QPointF(x, layout.YOfChange(0)), QPointF(x, layout.YOfChange(c)));
  }
  // The two labels sit at either end, between their lines, so that they never meet.
  ThresholdLine(painter, plot, layout.YOfChange(profile_.accelSpeed), SpeedChartColours::Accel(),
                Filled(texts_.accel, Number(profile_.accelSpeed)), true);
  ThresholdLine(painter, plot, layout.YOfChange(-profile_.brakeSpeed), SpeedChartColours::Brake(),
                Filled(texts_.brake, Number(profile_.brakeSpeed)), false, true);
  painter.setPen(QPen(SpeedChartColours::Grid().darker(130), 1));
  painter.drawRect(plot);
}

void SpeedChartPainter::PaintEvents(QPainter& painter, const SpeedChartLayout& layout) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const auto& points = profile_.points;
  for (const quorvan::TrackEvent& e : profile_.events) {
    if (e.sample < profile_.firstSample || e.sample > profile_.lastSample) continue;
    const quorvan::SpeedProfilePoint& p = points[static_cast<size_t>(e.sample - profile_.firstSample)];
    const double x = layout.X(p.axis), y = layout.YOfSpeed(std::isfinite(p.speed) ? p.speed : 0);
    QPolygonF mark;
    QColor colour;
    switch (e.kind) {
      case quorvan::EventKind::Acceleration:
        colour = SpeedChartColours::Accel();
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
  for (int hour = 0; hour < 24; ++hour)
    widest = std::max(widest, textWidth(QString::fromStdString(MinuteTimeText(hour, 58, style))));
  const double pixelsPerMinute = layout.speedPlot.width() / layout.axisLength * 60;
  int every = kLabelMinutes[std::size(kLabelMinutes) - 1];
  for (int minutes : kLabelMinutes) {
    if (minutes * pixelsPerMinute >= widest * 1.5) {
      every = minutes;
      break;
    }
  }
  const double y = layout.changePlot.bottom() + 3;
  double lastRight = -1e300;
  int64_t utcMinute = std::numeric_limits<int64_t>::min();
  int64_t slot = std::numeric_limits<int64_t>::min();  // the stretch of `every` minutes of the last point
  GridDateTime fields;
  bool known = false;
  for (const quorvan::SpeedProfilePoint& p : points) {
    // Local minutes change with the minute of the clock (zones are whole minutes
    // off it): the calendar is asked once a minute.
    const int64_t minute = p.time >= 0 ? p.time / 60 : (p.time - 59) / 60;
    if (minute != utcMinute) {
      utcMinute = minute;
      known = LocalFields(p.time, fields);
    }
    if (!known) continue;
    const int64_t day = static_cast<int64_t>(fields.year) * 372 + fields.month * 31 + fields.day;
    const int64_t here = (day * 1440 + fields.hour * 60 + fields.minute) / every;
    const bool crossed = here != slot;
    slot = here;
    if (!crossed && !p.startsRecording) continue;
    const QString text = QString::fromStdString(MinuteTimeText(fields.hour, fields.minute, style));
    const double x = layout.X(p.axis), width = textWidth(text);
    const QRectF box(std::clamp(x - width / 2, layout.speedPlot.left() - kLeftRoom / 2,
                                layout.speedPlot.right() - width + kRightRoom),
                     y, width, metrics.height());
    if (box.left() < lastRight || (!labels.empty() && labels.back().text == text)) continue;
    labels.push_back(TimeAxisLabel{x, box, text});
    lastRight = box.right();
  }
  return labels;
}

void SpeedChartPainter::PaintTimeAxis(QPainter& painter, const SpeedChartLayout& layout) const {
  painter.setPen(SpeedChartColours::Text());
  for (const TimeAxisLabel& label : TimeAxisLabels(layout)) {
    painter.drawLine(QPointF(label.x, layout.changePlot.bottom()), QPointF(label.x, label.box.top()));
    painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop, label.text);
  }
}
