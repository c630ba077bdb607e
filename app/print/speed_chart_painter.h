#pragma once
// The speed chart of a drive (or of a whole range), painted on any device: a
// screen widget or a printed page. Above, the speed over time with the
// over-speed and parking speeds drawn in and the over-speed stretches and
// stops shaded; below, the change of speed within one second with the
// sudden acceleration and braking thresholds; events marked on both. The
// camera's off time between drives shows as a thin break.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

#include "analysis/date_time_text.h"
#include "analysis/speed_profile.h"
#include "config/skin_manager.h"

class QPainter;

namespace quorvan {

// The chart's words: texts with the placeholders named beside them, English
// unless made from a skin.
struct SpeedChartTexts {
  QString caption;                                                  // what is charted, at the top left
  std::string axes = SkinMessageFallback(MSG_ChartAxes);            // %1 speed unit, %2 unit of the change in a second
  std::string overSpeed = SkinMessageFallback(MSG_ChartOverSpeed);  // %1 the over-speed speed with its unit
  std::string accel = SkinMessageFallback(MSG_ChartAcceleration);   // %1 the threshold
  std::string brake = SkinMessageFallback(MSG_ChartBraking);        // %1 the threshold
  std::string empty = SkinMessageFallback(MSG_ChartEmpty);
  DateTimeStyle timeStyle;  // the tables' style, which the time axis follows to the minute
};
// The skin's words; no caption.
SpeedChartTexts SpeedChartTextsOf(const CSkinManager& skin);

// Where the chart puts things in an area, and the scales of its two plots.
struct SpeedChartLayout {
  QRectF legendBand;  // the legend's line above the plots
  QRectF speedPlot;
  QRectF changePlot;
  double speedTop = 0;     // speed at the top of the speed plot
  double changeLimit = 0;  // the change plot runs from -changeLimit to +changeLimit
  double axisLength = 0;   // profile axis seconds across the plots

  double X(double axis) const;
  double AxisAt(double x) const;
  double YOfSpeed(double speed) const;
  double YOfChange(double change) const;
};

// Colours of the chart, one set for screen and paper.
struct SpeedChartColours {
  static QColor Line() { return QColor(0x1F, 0x6F, 0xD1); }
  static QColor OverSpeed() { return QColor(0xC6, 0x28, 0x28); }
  static QColor Parking() { return QColor(0x61, 0x6E, 0x7C); }
  static QColor Accel() { return QColor(0xE0, 0x7B, 0x00); }
  static QColor Brake() { return QColor(0x8E, 0x24, 0xAA); }
  static QColor Grid() { return QColor(0xDD, 0xE1, 0xE6); }
  static QColor Text() { return QColor(0x1F, 0x29, 0x33); }
};

// A label of the time axis: the time of day of the point at x and, where a
// chart of several days reaches another day, the date on a second line.
struct TimeAxisLabel {
  double x = 0;
  QRectF box;  // where the text goes, under the plots
  QString text;
  QString date;  // empty but at a change of day
  QRectF dateBox;
};

// An entry of the legend above the plots: a threshold line's colour and words.
struct ChartLegendEntry {
  QColor colour;
  QString text;
  QRectF box;  // swatch and text
};

class SpeedChartPainter {
 public:
  SpeedChartPainter(const quorvan::SpeedProfile& profile, QString unit, QFont font, SpeedChartTexts texts = {});

  SpeedChartLayout Layout(const QRectF& area) const;
  void Paint(QPainter& painter, const QRectF& area) const;
  // The time axis: whole minutes (or a round number of them) as far apart
  // as the labels need, and the start of each recording; no two labels meet.
  // A chart over several days writes the date under the first label and
  // under each label on another day than the label before.
  std::vector<TimeAxisLabel> TimeAxisLabels(const SpeedChartLayout& layout) const;
  // The legend of the threshold lines, on its own line above the plots, so
  // that no label lies over the data.
  std::vector<ChartLegendEntry> Legend(const SpeedChartLayout& layout) const;
  // Whether the charted span reaches over more than one day.
  bool SpansDays() const;

 private:
  void PaintSpeedPlot(QPainter& painter, const SpeedChartLayout& layout) const;
  void PaintChangePlot(QPainter& painter, const SpeedChartLayout& layout) const;
  void PaintTimeAxis(QPainter& painter, const SpeedChartLayout& layout) const;
  void PaintEvents(QPainter& painter, const SpeedChartLayout& layout) const;
  void PaintCaption(QPainter& painter, const QRectF& area, const SpeedChartLayout& layout) const;
  void PaintLegend(QPainter& painter, const SpeedChartLayout& layout) const;
  // A dashed line across the plot; its words are in the legend.
  void ThresholdLine(QPainter& painter, const QRectF& plot, double y, const QColor& colour) const;

  const quorvan::SpeedProfile& profile_;
  QString unit_;
  QFont font_;
  SpeedChartTexts texts_;
};

}  // namespace quorvan
