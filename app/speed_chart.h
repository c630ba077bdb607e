#pragma once
// The speed chart under the report table: the selected drive (or the whole
// range) painted by SpeedChartPainter; the mouse over it shows the time,
// speed and place of the nearest second.
#include <QWidget>

#include <memory>

#include "analysis/date_time_text.h"
#include "analysis/speed_profile.h"
#include "app/print/speed_chart_painter.h"

namespace quorvan {

class SpeedChart : public QWidget {
  Q_OBJECT
 public:
  explicit SpeedChart(QWidget* parent = nullptr);

  // Shows a profile of the track (which must outlive the chart's use of it,
  // or be replaced by the next call); caption names what is charted. A
  // shared profile is kept as it is, not copied.
  void SetProfile(std::shared_ptr<const quorvan::SpeedProfile> profile, const CSortGpsArray* track, const QString& unit,
                  const DateTimeStyle& style, const QString& caption);
  void SetProfile(quorvan::SpeedProfile profile, const CSortGpsArray* track, const QString& unit,
                  const DateTimeStyle& style, const QString& caption);
  void Clear();
  // Shows a note instead of any profile (why nothing is charted); the next
  // profile takes its place.
  void ShowNote(const QString& note);
  const QString& Note() const { return note_; }
  std::shared_ptr<const quorvan::SpeedProfile> SharedProfile() const { return profile_; }
  // The chart's words (the skin's); the caption comes with each profile.
  void SetTexts(SpeedChartTexts texts);
  const quorvan::SpeedProfile& Profile() const { return *profile_; }
  SpeedChartLayout Layout() const;
  SpeedChartTexts Texts() const;
  const QString& Unit() const { return unit_; }

  // What the mouse at x shows: empty when nothing is charted.
  QString HoverText(double x) const;
  // The sample charted nearest to x; -1 when nothing is charted.
  int SampleAt(double x) const;

 signals:
  // A click on the chart: the sample charted there.
  void SampleClicked(int sample);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString PlaceNear(int sample) const;

  std::shared_ptr<const quorvan::SpeedProfile> profile_;
  const CSortGpsArray* track_ = nullptr;
  QString unit_;
  QString caption_;
  QString note_;
  SpeedChartTexts texts_;
  DateTimeStyle style_;
  int hoverSample_ = -1;
};

}  // namespace quorvan
