#include "session/fuel_commands.h"

#include <filesystem>

#include "analysis/fuel_table.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "fuel/db_manager.h"

namespace quorvan {

namespace {

// Which fill-up could not be saved and why, in the words of the skin and
// with the values as the table shows them.
std::string ProblemMessage(const FuelTableProblem& p, const CSkinManager& words) {
  switch (p.kind) {
    case FuelTableProblem::NoDate:
      return words.Message(MSG_FuelNeedsDate, {p.quantityText, p.timeText});
    case FuelTableProblem::NoTime:
      return words.Message(MSG_FuelNeedsTime, {p.quantityText, p.dateText});
    case FuelTableProblem::NoDateAndTime:
      return words.Message(MSG_FuelNeedsDateAndTime, {p.quantityText});
    case FuelTableProblem::QuantityOutOfRange:
      break;
  }
  return words.Message(MSG_FuelQuantityRefused,
                       {p.dateText, p.timeText, p.quantityText, LowestQuantityText(), HighestQuantityText()});
}

}  // namespace

RunArguments SaveOilRunArguments() {
  return {.tab = TAB_FUEL, .reload = false, .clearMarks = false, .lookupAddresses = false};
}

// What the worker saves, and what the save met.
struct SaveOilJob::Save {
  std::string storePath;
  int busyTimeoutMs = 0;
  std::vector<COilInfo> records;
  std::string savingLine, notSaved, cancelled;  // the skin's words
  bool saved = false;

  bool Run(MessageQueue& messages, RunObserver& observer) {
    observer.SetStepLine(savingLine);
    observer.SetStatusLine(std::filesystem::path(storePath).filename().string());  // the file that may be held
    observer.SetRange(0);  // one step whose length nobody knows: a lock held elsewhere
    if (!CancelRequested()) {
      CDBManager store;
      store.SetBusyTimeout(busyTimeoutMs);
      store.SetStopTest(&CancelRequested);
      store.OpenStore(storePath);
      saved = store.IsOpen() && store.SaveRecords(records);
      if (!saved && !CancelRequested()) {
        messages.ShowMessage(FillMessage(notSaved, {store.LastError()}), MessageIcon::Error);
        return false;
      }
    }
    if (!saved) messages.ShowMessage(cancelled, MessageIcon::Information);
    return saved;
  }
};

std::unique_ptr<SaveOilJob> SaveOilJob::Start(AnalysisSession& session, const CMP4TextParser& parser,
                                              RunObserver& observer) {
  if (session.runInProgress) return nullptr;
  // Nothing is stored while one fill-up cannot be stored as the table shows it.
  if (const auto problem = FindFuelTableProblem(session.reports.grids[TAB_FUEL], session.oilInfos)) {
    session.notifier->ShowMessage(ProblemMessage(*problem, session.skin), MessageIcon::Warning);
    return nullptr;
  }
  ApplyFuelTableEdits(session.reports.grids[TAB_FUEL], session.oilInfos);
  if (!session.store.IsOpen()) {
    // Nothing to wait for: the store says at once why it cannot save.
    session.store.SaveRecords(session.oilInfos);
    session.notifier->ShowMessage(session.skin.Message(MSG_FuelNotSaved, {session.store.LastError()}),
                                  MessageIcon::Error);
    return nullptr;
  }
  auto save = std::make_unique<Save>();
  save->storePath = session.store.Path();
  save->busyTimeoutMs = session.store.BusyTimeout();
  save->records = session.oilInfos;
  save->savingLine = session.skin.GetMessage(MSG_FuelSaving);
  save->notSaved = session.skin.GetMessage(MSG_FuelNotSaved);
  save->cancelled = session.skin.GetMessage(MSG_FuelSaveCancelled);

  Save* saving = save.get();
  std::unique_ptr<SaveOilJob> job(new SaveOilJob(session, std::move(save)));
  job->run_ = AnalysisJob::Start(
      session, SaveOilRunArguments(), SelectionOf(session), parser, observer, {},
      [saving](MessageQueue& messages, RunObserver& progress) { return saving->Run(messages, progress); });
  if (!job->run_) return nullptr;
  return job;
}

SaveOilJob::SaveOilJob(AnalysisSession& session, std::unique_ptr<Save> save)
    : session_(session), save_(std::move(save)) {}

SaveOilJob::~SaveOilJob() = default;

bool SaveOilJob::Saved() const { return save_->saved; }

RunOutcome SaveOilJob::Finish() {
  if (finished_) return outcome_;
  finished_ = true;
  outcome_ = run_->Finish();
  // A save that failed part way has stored some records and given them
  // their ids: the session's fill-ups learn it, the table keeps the edits.
  if (!save_->saved) session_.oilInfos = std::move(save_->records);
  return outcome_;
}

bool SaveOilCommand(AnalysisSession& session, const CMP4TextParser& parser, RunObserver& observer) {
  const std::unique_ptr<quorvan::SaveOilJob> job = quorvan::SaveOilJob::Start(session, parser, observer);
  if (!job) return false;
  job->Finish();
  return job->Saved();
}

}  // namespace quorvan
