#include "fleet/fleet_job.h"

#include <algorithm>
#include <filesystem>

#include "acquisition/log_selection.h"
#include "archive/log_archive.h"
#include "base/run_control.h"
#include "config/user_dirs.h"
#include "session/analysis_job.h"

namespace quorvan {
namespace {

// How often the status line names the vehicle just done: about twenty times
// over the fleet, so that a log of the progress stays short.
constexpr size_t kStatusLines = 20;

}  // namespace

bool ArchiveVehicles(const std::string& archiveFolder, std::vector<std::string>& vehicles, std::string& error) {
  const std::unique_ptr<LogArchive> archive = LogArchive::Open(archiveFolder, LogArchive::Access::ReadOnly, error);
  if (!archive) return false;
  if (archive->Vehicles(vehicles)) return true;
  error = archive->Error();
  return false;
}

unsigned FleetThreads(unsigned asked, size_t vehicles) {
  unsigned threads = asked > 0 ? asked : std::max(1u, std::thread::hardware_concurrency());
  if (vehicles < threads) threads = static_cast<unsigned>(std::max<size_t>(vehicles, 1));
  return threads;
}

std::unique_ptr<FleetJob> FleetJob::Start(const AnalysisSession& model, FleetRequest request,
                                          const CMP4TextParser& parser, RunObserver& observer) {
  std::unique_ptr<FleetJob> job(new FleetJob);
  SilentNotifier quiet;  // what opening the store tells comes again with each vehicle's run
  OpenSessionLike(job->model_, model, quiet);
  job->model_.notifier = nullptr;
  job->request_ = std::move(request);
  job->parser_ = parser;
  job->observer_ = &observer;
  const size_t count = job->request_.vehicles.size();
  job->figures_.resize(count);
  job->messages_.resize(count);
  job->read_.resize(count);
  job->index_ = LogIndex(job->request_.logIndexFile);
  job->index_.Load();
  const unsigned threads = FleetThreads(job->request_.threads, count);
  job->working_ = threads;
  FleetJob* self = job.get();
  for (unsigned t = 0; t < threads; ++t) job->workers_.emplace_back([self] { self->Work(); });
  return job;
}

FleetJob::~FleetJob() {
  if (finished_) return;
  Cancel();
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  cancelRequested.store(0);
}

void FleetJob::Cancel() {
  cancelled_.store(true);
  cancelRequested.store(1);
}

void FleetJob::Work() {
  TellBegun();
  for (;;) {
    if (CancelRequested()) cancelled_.store(true);
    const size_t i = next_++;
    if (cancelled_.load() || i >= request_.vehicles.size()) break;
    figures_[i] = RunVehicle(request_.vehicles[i], messages_[i], read_[i]);
    TellDone(request_.vehicles[i].name);
  }
  if (--working_ == 0) {
    ended_.store(true);
    observer_->End();
  }
}

// The observer hears from the workers only (RunObserver), the step first.
void FleetJob::TellBegun() {
  std::lock_guard lock(progress_);
  if (begun_) return;
  begun_ = true;
  const size_t count = request_.vehicles.size();
  observer_->SetStepLine(request_.stepLine.empty() ? "Fleet report: " + std::to_string(count) + " vehicles"
                                                   : request_.stepLine);
  observer_->SetRange(static_cast<int64_t>(count));
}

void FleetJob::TellDone(const std::string& vehicle) {
  std::lock_guard lock(progress_);
  ++done_;
  observer_->SetPosition(static_cast<int64_t>(done_));
  const size_t count = request_.vehicles.size();
  const size_t every = std::max<size_t>(1, count / kStatusLines);
  if (done_ % every == 0 || done_ == count)
    observer_->SetStatusLine(std::to_string(done_) + " of " + std::to_string(count) + " (" + vehicle + ")");
}

VehicleFigures FleetJob::RunVehicle(const FleetVehicle& vehicle, std::vector<std::string>& messages, LogsRead& read) {
  VehicleFigures failed;
  failed.vehicle = vehicle.name;
  auto fail = [&](const std::string& why) {
    failed.problem = why;
    return failed;
  };
  std::vector<std::string> named = vehicle.logs;
  if (named.empty()) {
    std::string error;
    const std::unique_ptr<LogArchive> archive =
        LogArchive::Open(request_.archiveFolder, LogArchive::Access::ReadOnly, error);
    if (!archive) return fail(error);
    std::vector<ArchivedLog> logs;  // every one: the choice below reads those the range needs
    if (!archive->Logs(vehicle.name, logs)) return fail(archive->Error());
    for (const ArchivedLog& log : logs) named.push_back(log.path);
  }
  const LogArguments expanded = ExpandLogArguments(named);
  for (const std::string& e : expanded.errors) messages.push_back(vehicle.name + ": " + e);

  MessageQueue told;
  AnalysisSession session;
  OpenSessionLike(session, model_, told);
  RunRanges ranges;
  ranges.range = {{request_.from, request_.to}};
  read.choice = ChooseRunLogs(session, vehicle.name, expanded, ranges, index_, parser_);
  for (const std::string& warning : read.choice.warnings) messages.push_back(vehicle.name + ": " + warning);
  session.recordings = read.choice.paths;
  session.recordingHints = read.choice.hints;
  if (session.recordings.empty()) return fail("no log for the range");
  session.carInfo = vehicle.name;
  session.addressesToCome = false;
  RunArguments args;
  args.lookupAddresses = false;
  args.tab = -1;  // no table: the figures are read from the track (vehicle_figures.h)
  NullRunObserver unwatched;
  std::unique_ptr<AnalysisJob> job = AnalysisJob::Start(session, args, parser_, unwatched, JobThread::Caller);
  if (!job) return fail("the range ends before it starts");
  // Finish resets the run's cancel flag, which the other vehicles' runs
  // read too: a cancel seen before it is kept, and raised again after it.
  if (CancelRequested()) cancelled_.store(true);
  const RunOutcome outcome = job->Finish();
  job.reset();
  if (outcome == RunOutcome::Cancelled) cancelled_.store(true);
  if (cancelled_.load()) cancelRequested.store(1);
  // A vehicle that did not drive in the range is a row of zeros, not news.
  const std::string noData = session.range.hasRangeData ? std::string() : NoRecordingInRangeText(session);
  for (const MessageQueue::Message& m : told.Messages())
    if (m.text != noData) messages.push_back(vehicle.name + ": " + m.text);
  if (outcome == RunOutcome::Cancelled) return fail("cancelled");
  read.outcomes = session.logOutcomes;
  if (session.logsRead == 0) return fail("no log could be read");
  if (session.logsWithSamples == 0) return fail("no log gave a GPS sample");
  return FiguresOfRun(session, vehicle.name);
}

FleetResult FleetJob::Finish() {
  FleetResult result;
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  if (!finished_) cancelRequested.store(0);
  finished_ = true;
  result.cancelled = cancelled_.load();
  // What the runs read is known to the next run; a cache that cannot be
  // kept only means the logs are read again.
  if (!result.cancelled) {
    for (const LogsRead& read : read_) RememberLogs(index_, parser_.Mask(), read.choice, read.outcomes);
    std::string error;
    const std::string folder = std::filesystem::path(request_.logIndexFile).parent_path().string();
    if (!request_.logIndexFile.empty() && (!MakeUserDir(folder, error) || !index_.Save(error)))
      result.messages.push_back("cannot keep the log index in " + folder + ": " + error +
                                " (the next run reads the logs again)");
  }
  for (const std::vector<std::string>& lines : messages_)
    result.messages.insert(result.messages.end(), lines.begin(), lines.end());
  FleetReport& report = result.report;
  report.from = request_.from;
  report.to = request_.to;
  report.speedUnit = model_.settings.unitText;
  report.unitFactor = model_.settings.unitFactor;
  report.units = DataUnitsOf(model_.settings);
  report.weights = request_.weights;
  report.vehicles = figures_;
  RankVehicles(report.vehicles, report.weights, report.unitFactor);
  report.total = FleetTotal(report.vehicles);
  report.total.score = SafetyScore(report.total, report.weights, report.unitFactor);
  return result;
}

}  // namespace quorvan
