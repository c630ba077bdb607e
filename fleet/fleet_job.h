#pragma once
// The fleet report's run: every vehicle's own analysis run over the range,
// side by side on the machine's cores, one vehicle per task. Each vehicle
// runs as `quorvan report --vehicle` runs it (the same log selection, the
// same job in a session of its own made like the model session), without
// addresses, which no figure needs; its figures are read from the finished
// run and the session is let go, so memory holds only the vehicles in hand.
//
// Used like the other jobs (session/analysis_job.h): Start returns at once,
// the observer hears the fleet's progress from the workers (one step, a
// position per vehicle done) and End() last; Finish on the starting thread
// gives the report and resets the run's cancel flag.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/log_index.h"
#include "acquisition/log_parser.h"
#include "analysis/data_table.h"
#include "fleet/safety_score.h"
#include "fleet/vehicle_figures.h"
#include "session/analysis_session.h"
#include "session/log_choice.h"

namespace quorvan {

class RunObserver;

struct FleetVehicle {
  std::string name;               // also the car whose fill-ups count
  std::vector<std::string> logs;  // files and folders; none: the vehicle's logs in the archive
};

struct FleetRequest {
  std::vector<FleetVehicle> vehicles;
  std::string archiveFolder;  // for the vehicles without logs of their own
  int64_t from = 0, to = 0;   // inclusive
  ScoreWeights weights;
  unsigned threads = 0;  // vehicles analysed at once; 0: one per core
  std::string stepLine;  // what the observer's step line says; empty: "Fleet report: N vehicles"
  // The log index the runs choose their logs by and keep what they read in
  // (acquisition/log_index.h); empty: none, every log is read.
  std::string logIndexFile;
};

struct FleetReport {
  int64_t from = 0, to = 0;
  std::string speedUnit;  // as configured ("Km/h", "mph")
  double unitFactor = 1;  // of the distance unit against km
  DataUnits units;        // of the quantities in the files
  ScoreWeights weights;
  std::vector<VehicleFigures> vehicles;  // best to worst (RankVehicles)
  VehicleFigures total;                  // FleetTotal, scored as one vehicle
};

struct FleetResult {
  bool cancelled = false;
  FleetReport report;                 // complete only when not cancelled
  std::vector<std::string> messages;  // what the runs told, each line naming its vehicle
};

// Every vehicle of the archive, in name order; false with why in error.
bool ArchiveVehicles(const std::string& archiveFolder, std::vector<std::string>& vehicles, std::string& error);

// The vehicles analysed at once for a fleet of this size: one per core, and
// never more than there are vehicles.
unsigned FleetThreads(unsigned asked, size_t vehicles);

class FleetJob {
 public:
  // model gives the configuration, skin and settings of every vehicle's run
  // (OpenSessionLike); it is read during Start only.
  static std::unique_ptr<FleetJob> Start(const AnalysisSession& model, FleetRequest request,
                                         const CMP4TextParser& parser, RunObserver& observer);
  // A job still running is cancelled and waited for.
  ~FleetJob();
  FleetJob(const FleetJob&) = delete;
  FleetJob& operator=(const FleetJob&) = delete;

  // Stops the fleet after the vehicles in hand; any thread.
  void Cancel();
  bool HasEnded() const { return ended_.load(); }
  // Waits for the workers, then ranks the vehicles and adds up the fleet.
  FleetResult Finish();

 private:
  FleetJob() = default;
  void Work();
  // What a vehicle's run read, for the log index once every run is done.
  struct LogsRead {
    LogChoice choice;
    std::vector<LogOutcome> outcomes;
  };
  VehicleFigures RunVehicle(const FleetVehicle& vehicle, std::vector<std::string>& messages, LogsRead& read);
  void TellBegun();
  void TellDone(const std::string& vehicle);

  AnalysisSession model_;
  FleetRequest request_;
  CMP4TextParser parser_;
  RunObserver* observer_ = nullptr;
  std::vector<VehicleFigures> figures_;
  std::vector<std::vector<std::string>> messages_;  // per vehicle
  // The user's log index: the runs only look logs up in it, side by side;
  // Finish keeps what they read.
  LogIndex index_{""};
  std::vector<LogsRead> read_;  // per vehicle
  std::atomic<size_t> next_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<unsigned> working_{0};
  std::atomic<bool> ended_{false};
  std::mutex progress_;  // the observer hears one worker at a time
  bool begun_ = false;
  size_t done_ = 0;
  std::vector<std::thread> workers_;
  bool finished_ = false;
};

}  // namespace quorvan
