#pragma once
// What the map, the speed chart and the captions show of the runs. They show
// the run the session committed, as its view was built with it on the run's
// worker, or nothing with a note saying why: while a run goes on, after a
// run that found no sample in its range, after a cancelled run. Taking a
// run in is a commit: the route's text goes to the page as it was built and
// the chart takes the run's own profile, so nothing of it is computed here.
// A click on the map or the chart counts only when it was made on the run
// shown: the page tells the number of the route it clicked.
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "session/analysis_session.h"
#include "session/load_pipeline.h"
#include "session/run_view.h"

namespace quorvan {

class RouteChannel;
class SpeedChart;

class RunViewPresenter : public QObject {
  Q_OBJECT
 public:
  enum class Showing {
    Nothing,    // before the first run
    Running,    // a run goes on: its note
    Run,        // the committed run
    NoData,     // the last run found no sample in its range: its note
    Cancelled,  // the last run was cancelled: its note
  };

  RunViewPresenter(const AnalysisSession& session, RouteChannel& route, SpeedChart& chart, QObject* parent = nullptr);

  // A run that replaces what is shown has started.
  void RunStarted();
  // That run has ended and the session holds what it committed; a run that
  // did not start (nothing committed) brings back what was shown before.
  void RunEnded(RunOutcome outcome);

  Showing State() const { return showing_; }
  bool ShowsRun() const { return showing_ == Showing::Run; }
  // What is shown instead of the run (one or two lines); empty while a run is
  // shown or before the first.
  const QString& Note() const { return note_; }
  // The committed view; null while none is shown.
  const quorvan::RunView* View() const { return ShowsRun() ? view_.get() : nullptr; }
  int RouteId() const { return routeId_; }

  // Charts one drive of the run shown (-1: the whole range).
  void ChartDrive(int drive);
  int ChartedDrive() const { return chartedDrive_; }
  // The drive of the run shown holding a sample; -1 when none does.
  int DriveOfSample(int sample) const;
  const std::vector<quorvan::DriveSpan>& Drives() const;

 signals:
  // A click on the map's route, one of its markers or the chart, on the run
  // shown: the sample clicked.
  void SampleChosen(int sample);

 private:
  void OnPageSample(int routeId, int sample);
  void OnChartSample(int sample);
  bool SampleOfRun(int sample) const;
  void ShowNote(Showing showing, const QString& note);
  void ShowRun();

  const AnalysisSession& session_;
  RouteChannel& route_;
  SpeedChart& chart_;
  std::shared_ptr<const quorvan::RunView> view_;
  Showing showing_ = Showing::Nothing;
  Showing beforeRun_ = Showing::Nothing;
  QString note_, noteBeforeRun_;
  int routeId_ = 0;
  int chartedDrive_ = -1;
};

}  // namespace quorvan
