#pragma once
// An import into the log archive as a job a window hosts behind its
// progress dialog, as it hosts a run (analysis_job.h): Start returns at
// once, the worker reports to the observer (its last call End()), and Finish
// on the starting thread, once End has been seen, gives what the import did
// and resets the run's cancel flag, which Cancel sets.
#include <memory>
#include <string>
#include <thread>

#include "acquisition/log_parser.h"
#include "archive/log_import.h"

namespace quorvan {

class RunObserver;

class ImportJob {
 public:
  // Imports request into the archive at folder (made when missing).
  static std::unique_ptr<ImportJob> Start(std::string folder, ImportRequest request, const CMP4TextParser& parser,
                                          RunObserver& observer);
  // A job still running is cancelled and waited for.
  ~ImportJob();
  ImportJob(const ImportJob&) = delete;
  ImportJob& operator=(const ImportJob&) = delete;

  void Cancel();
  ImportResult Finish();

 private:
  ImportJob() = default;

  std::string folder_;
  ImportRequest request_;
  CMP4TextParser parser_;
  ImportResult result_;
  std::thread worker_;
};

}  // namespace quorvan
