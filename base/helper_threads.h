#pragma once
// Threads that help the thread that starts them with a piece of work. What
// goes wrong in a helper (an exception, such as memory running out) is handed
// to the thread that waits for it instead of ending the process, and the
// helpers are always waited for, also when the starting thread's own share
// of the work throws.
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvan {

class HelperThreads {
 public:
  HelperThreads() = default;
  ~HelperThreads() { Wait(); }
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Starts work on a helper of its own. False when no thread could be
  // started: the work is then still to be done, by the caller.
  bool Start(std::function<void()> work);
  size_t Count() const { return threads_.size(); }

  // Waits for every helper, then throws again the first exception one of
  // them ended with.
  void Join();

 private:
  void Wait();
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::exception_ptr failure_;
};

}  // namespace quorvan
