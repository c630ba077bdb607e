#pragma once
// The speed chart under the report table: the selected drive (or the whole
// range) painted by SpeedChartPainter; the mouse over it shows the time,
// speed and place of the nearest second.
#include <QWidget>

#include "analysis/date_time_text.h"
#include "analysis/speed_profile.h"
#include "app/print/speed_chart_painter.h"

class CSpeedChart : public QWidget {
  Q_OBJECT
 public:
  explicit CSpeedChart(QWidget* parent = nullptr);

  // Shows a profile of the track (which must outlive the chart's use of it,
  // or be replaced by the next call); caption names what is charted.
  void SetProfile(quorvan::SpeedProfile profile, const CSortGpsArray* track, const QString& unit,
                  const DateTimeStyle& style, const QString& caption);
  void Clear();
  // The chart's words (the skin's); the caption comes with each profile.
  void SetTexts(SpeedChartTexts texts);
  const quorvan::SpeedProfile& Profile() const { return profile_; }
  SpeedChartLayout Layout() const;
  SpeedChartTexts Texts() const;
  const QString& Unit() const { return unit_; }

  // What the mouse at x shows: empty when nothing is charted.
  QString HoverText(double x) const;
  int HoverSample() const { return hoverSample_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString PlaceNear(int sample) const;

  quorvan::SpeedProfile profile_;
  const CSortGpsArray* track_ = nullptr;
  QString unit_;
  QString caption_;
  SpeedChartTexts texts_;
  DateTimeStyle style_;
  int hoverSample_ = -1;
};
