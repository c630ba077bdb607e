#pragma once
// What a long pass reports while it runs, and how it learns that the user
// pressed Cancel.
#include <atomic>
#include <cstdint>
#include <string>

// The run's cancel flag: set by the user interface (Cancel button, Ctrl-C),
// polled by every loop of a run, reset when the run's progress dialog closes.
extern std::atomic<int> cancelRequested;

inline bool CancelRequested() { return cancelRequested.load(std::memory_order_relaxed) != 0; }

// Progress of one run: the desktop program turns these calls into queued
// signals for its progress dialog, the command line into a bar on stderr.
// Ranges are 64-bit so that tracks of any length show progress.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void SetRange(int64_t upper) = 0;      // new range 0..upper for the current stage
  virtual void SetPosition(int64_t position) = 0;
  virtual void SetStepLine(const std::string& text) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  virtual void End() = 0;                         // the worker has finished
};

// Ignores everything; for passes run without anyone watching.
class NullRunObserver : public RunObserver {
 public:
  void SetRange(int64_t) override {}
  void SetPosition(int64_t) override {}
  void SetStepLine(const std::string&) override {}
  void SetStatusLine(const std::string&) override {}
  void End() override {}
};
