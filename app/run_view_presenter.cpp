/*
 * Switches the map page and the speed chart together between a committed run and a note.
 * RunStarted remembers what was shown and puts up the running note; RunEnded then restores that,
 * shows another note, or takes the session's new view and hands out its route and profile. Clicks
 * from the page and the chart pass SampleOfRun before they go out as SampleChosen. RunStarted must
 * come before RunEnded, which falls back on the remembered state.
 */
#include "app/run_view_presenter.h"

#include "app/route_channel.h"
#include "app/skin_ui.h"
#include "app/speed_chart.h"
#include "session/report_exports.h"

namespace quorvan {

RunViewPresenter::RunViewPresenter(const AnalysisSession& session, RouteChannel& route, SpeedChart& chart,
                                   QObject* parent)
    : QObject(parent), session_(session), route_(route), chart_(chart) {
  connect(&route_, &RouteChannel::SampleSelected, this, &RunViewPresenter::OnPageSample);
  connect(&chart_, &SpeedChart::SampleClicked, this, &RunViewPresenter::OnChartSample);
}

void RunViewPresenter::RunStarted() {
  // view_ itself stays in place during the run; View() hides it because showing_ is no longer Run.
  beforeRun_ = showing_;
  noteBeforeRun_ = note_;
  ShowNote(Showing::Running, SkinMessage(session_.skin, MSG_ViewRunning));
}

void RunViewPresenter::RunEnded(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::NotStarted:
      // Nothing was committed: the view of before stands.
      if (beforeRun_ == Showing::Run && view_) {
        // The page was given this route already, so it is not sent again: clearing the note and
        // charting the same drive is enough.
        ShowRun();
      } else {
        ShowNote(beforeRun_, noteBeforeRun_);
      }
      return;
    case RunOutcome::Cancelled:
      view_.reset();
      ShowNote(Showing::Cancelled, SkinMessage(session_.skin, MSG_ViewCancelled));
      return;
    case RunOutcome::Done:
      break;
  }
  // The route and profile pointers made from view_ share its ownership, so the whole view lives as
  // long as the page's channel or the chart holds one of them.
  view_ = session_.view;
  // A drive's index means something only within its own run, so a new run starts with the whole
  // range.
  chartedDrive_ = -1;
  if (!view_ || !session_.range.hasRangeData) {
    ShowNote(Showing::NoData, QString::fromStdString(NoRecordingInRangeText(session_)));
    return;
  }
  // The page gets each run's route once, under a number of its own.
  route_.SetRoute(++routeId_, std::shared_ptr<const std::string>(view_, &view_->routeJson));
  ShowRun();
}

void RunViewPresenter::ShowNote(Showing showing, const QString& note) {
  showing_ = showing;
  note_ = note;
  route_.SetViewNote(note);
  chart_.ShowNote(note);
}

void RunViewPresenter::ShowRun() {
  showing_ = Showing::Run;
  note_.clear();
  route_.SetViewNote(QString());
  ChartDrive(chartedDrive_);
}

const std::vector<quorvan::DriveSpan>& RunViewPresenter::Drives() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<quorvan::DriveSpan> none;
  return View() ? view_->drives : none;
}

int RunViewPresenter::DriveOfSample(int sample) const { return quorvan::DriveOfSample(Drives(), sample); }

void RunViewPresenter::ChartDrive(int drive) {
  if (!View()) return;
  const std::vector<quorvan::DriveSpan>& drives = view_->drives;
  // An index past the end falls back to the whole range: with 3 drives, 0 to 2 are charted singly
  // and 3 becomes -1.
  if (drive >= static_cast<int>(drives.size())) drive = -1;
  chartedDrive_ = drive;
  const QString unit = QString::fromStdString(session_.settings.unitText);
  if (drive < 0) {
    const std::string caption =
        drives.empty() ? std::string() : session_.skin.Message(MSG_ChartAllDrives, {std::to_string(drives.size())});
    // The run's own chart of the range, shared, not copied.
    chart_.SetProfile(std::shared_ptr<const quorvan::SpeedProfile>(view_, &view_->allDrives), &session_.track, unit,
                      session_.style, QString::fromStdString(caption));
    return;
  }
  // One drive is a few thousand samples: charted when asked for.
  const quorvan::DriveSpan span = drives[static_cast<size_t>(drive)];
  const CGps& start = session_.track[span.first];
  const CGps& end = session_.track[span.last];
  // Drives are counted from 1 in the caption: index 0 of 4 drives is given as "1" and "4".
  const std::string caption = session_.skin.Message(
      MSG_ChartDrive, {std::to_string(drive + 1), std::to_string(drives.size()), SampleDateText(start, session_.style),
                       SampleTimeText(start, session_.style), SampleTimeText(end, session_.style)});
  chart_.SetProfile(quorvan::BuildSpeedProfile(SessionEventInputs(session_), view_->events, span.first, span.last),
                    &session_.track, unit, session_.style, QString::fromStdString(caption));
}

bool RunViewPresenter::SampleOfRun(int sample) const {
  // The view and the tables came with one commit; a track of another size
  // would mean they did not.
  return View() && sample >= 0 && sample < view_->trackSize && view_->trackSize == session_.track.GetSize();
}

void RunViewPresenter::OnPageSample(int routeId, int sample) {
  // A click can arrive after a newer route was set; its old number then differs and the click is
  // dropped.
  if (routeId == routeId_ && SampleOfRun(sample)) emit SampleChosen(sample);
}

void RunViewPresenter::OnChartSample(int sample) {
  if (SampleOfRun(sample)) emit SampleChosen(sample);
}

}  // namespace quorvan
