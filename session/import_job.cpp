/*
 * Runs a log import on a worker thread; the worker writes result_ without a lock, and the join in
 * Finish is what lets the caller read it.
 */
#include "session/import_job.h"

#include "base/run_control.h"

namespace quorvan {

std::unique_ptr<ImportJob> ImportJob::Start(std::string folder, ImportRequest request, const CMP4TextParser& parser,
                                            RunObserver& observer) {
  std::unique_ptr<ImportJob> job(new ImportJob);
  job->folder_ = std::move(folder);
  job->request_ = std::move(request);
  job->parser_ = parser;
  ImportJob* self = job.get();
  // The lambda holds the observer by reference, so the observer must live until the worker is
  // joined.
  job->worker_ = std::thread([self, &observer] {
    std::string error;
    const std::unique_ptr<LogArchive> archive = LogArchive::Open(self->folder_, LogArchive::Access::ReadWrite, error);
    if (archive)
      self->result_ = ImportLogs(*archive, self->request_, self->parser_, &observer);
    else
      self->result_.error = error;
    observer.End();
  });
  return job;
}

ImportJob::~ImportJob() {
  if (!worker_.joinable()) return;
  Cancel();
  worker_.join();
  // Cleared only after the join: earlier, the worker could miss the cancel.
  cancelRequested.store(0);
}

void ImportJob::Cancel() { cancelRequested.store(1); }

ImportResult ImportJob::Finish() {
  if (worker_.joinable()) worker_.join();
  cancelRequested.store(0);
  return result_;
}

}  // namespace quorvan
