/*
 * Shows a speed profile and answers where the mouse is on it. SetProfile stores the profile with
 * its track, unit and style; painting, hovering and clicking then all work from those fields. A
 * mouse position becomes an axis value through Layout, then the nearest profile point, then that
 * point's sample in the track. The track is only borrowed, so it must stay alive until another
 * profile or Clear replaces it.
 */
#include "app/speed_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/skin_ui.h"

#include <cmath>

namespace quorvan {

// The profile starts as an empty object rather than null, since the other methods dereference it
// unchecked. Mouse tracking delivers moves without a pressed button, which the hover text needs.
SpeedChart::SpeedChart(QWidget* parent) : QWidget(parent), profile_(std::make_shared<const quorvan::SpeedProfile>()) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QString::fromStdString(SkinMessageFallback(MSG_ChartName)));
}

void SpeedChart::SetProfile(std::shared_ptr<const quorvan::SpeedProfile> profile, const CSortGpsArray* track,
                            const QString& unit, const DateTimeStyle& style, const QString& caption) {
  // A null profile becomes an empty one, which keeps profile_ safe to dereference; Clear relies on
  // this.
  profile_ = profile ? std::move(profile) : std::make_shared<const quorvan::SpeedProfile>();
  track_ = track;
  unit_ = unit;
  style_ = style;
  caption_ = caption;
  note_.clear();
  // The hovered sample was an index into the previous profile and means nothing in the new one.
  hoverSample_ = -1;
  update();
}

void SpeedChart::SetProfile(quorvan::SpeedProfile profile, const CSortGpsArray* track, const QString& unit,
                            const DateTimeStyle& style, const QString& caption) {
  SetProfile(std::make_shared<const quorvan::SpeedProfile>(std::move(profile)), track, unit, style, caption);
}

void SpeedChart::Clear() { SetProfile(nullptr, nullptr, QString(), DateTimeStyle{}, QString()); }

void SpeedChart::ShowNote(const QString& note) {
  // Clear goes first because it ends in SetProfile, which empties note_.
  Clear();
  note_ = note;
  setToolTip(QString());
  update();
}

void SpeedChart::SetTexts(SpeedChartTexts texts) {
  texts_ = std::move(texts);
  update();
}

SpeedChartTexts SpeedChart::Texts() const {
  SpeedChartTexts texts = texts_;
  texts.caption = caption_;
  texts.timeStyle = style_;
  return texts;
}

SpeedChartLayout SpeedChart::Layout() const {
  // Built from the same profile, unit, font and rectangle as the painting, so that a mouse
  // position maps to the point drawn under it.
  return SpeedChartPainter(*profile_, unit_, font(), Texts()).Layout(QRectF(rect()));
}

QString SpeedChart::PlaceNear(int sample) const {
  if (!track_) return {};
  // Only marked samples were looked up: the nearest of them in the span tells where this was.
  for (int d = 0; sample - d >= profile_->firstSample || sample + d <= profile_->lastSample; ++d) {
    // The search widens one sample at a time on both sides, the earlier sample first on a tie.
    // From 100 in a span of 98 to 105 with an address only at 103, it succeeds at distance 3,
    // after skipping 97 as outside.
    for (int s : {sample - d, sample + d}) {
      if (s < profile_->firstSample || s > profile_->lastSample || s >= track_->GetSize()) continue;
      const CGps& g = (*track_)[s];
      if (g.addressSet && !g.address.empty()) return QString::fromStdString(g.address);
    }
  }
  return {};
}

QString SpeedChart::HoverText(double x) const {
  if (profile_->points.empty() || !track_) return {};
  const int at = quorvan::NearestProfilePoint(*profile_, Layout().AxisAt(x));
  const quorvan::SpeedProfilePoint& p = profile_->points[static_cast<size_t>(at)];
  // A point may name a sample the track does not hold, so the index is checked before it is used.
  if (p.sample < 0 || p.sample >= track_->GetSize()) return {};
  const CGps& g = (*track_)[p.sample];
  QString text = QString::fromStdString(SampleDateText(g, style_) + " " + SampleTimeText(g, style_));
  text += QStringLiteral("\n%1 %2").arg(QString::number(p.speed, 'f', 1), unit_);
  // The change is optional. A negative number brings its own sign, so only zero and above get a
  // plus: 1.5 reads +1.5.
  if (p.change)
    text += QStringLiteral(" (%1%2 %3/s)").arg(*p.change >= 0 ? "+" : "").arg(*p.change, 0, 'f', 1).arg(unit_);
  const QString place = PlaceNear(p.sample);
  if (!place.isEmpty()) text += QStringLiteral("\n") + place;
  return text;
}

int SpeedChart::SampleAt(double x) const {
  const int at = quorvan::NearestProfilePoint(*profile_, Layout().AxisAt(x));
  return at < 0 ? -1 : profile_->points[static_cast<size_t>(at)].sample;
}

void SpeedChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SpeedChartTexts texts = Texts();
  if (!note_.isEmpty()) texts.empty = note_.toStdString();
  SpeedChartPainter(*profile_, unit_, font(), texts).Paint(painter, QRectF(rect()));
  // With no hovered sample, or one outside the span, the chart stays without the vertical line.
  if (hoverSample_ < profile_->firstSample || hoverSample_ > profile_->lastSample) return;
  const SpeedChartLayout layout = Layout();
  const int at = quorvan::ProfilePointOfSample(*profile_, hoverSample_);
  if (at < 0) return;
  const double x = layout.X(profile_->points[static_cast<size_t>(at)].axis);
  painter.setPen(QPen(QColor(0x1F, 0x29, 0x33, 140), 1));
  painter.drawLine(QPointF(x, layout.speedPlot.top()), QPointF(x, layout.changePlot.bottom()));
}

void SpeedChart::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  const QString text = HoverText(x);
  hoverSample_ = SampleAt(x);
  update();
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(event->globalPosition().toPoint(), PlainTip(text), this);
}

void SpeedChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const int sample = SampleAt(event->position().x());
  // The signal goes out on the press, not on the release, and not at all when nothing is charted.
  if (sample >= 0) emit SampleClicked(sample);
}

void SpeedChart::leaveEvent(QEvent* event) {
  hoverSample_ = -1;
  update();
  QWidget::leaveEvent(event);
}

}  // namespace quorvan
