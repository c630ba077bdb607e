/*
 * Runs each piece of work on its own thread, keeps the first exception that escapes one in
 * failure_ under the mutex, and rethrows it from Join after all helpers have ended.
 */
#include "base/helper_threads.h"

#include <system_error>

namespace quorvan {

bool HelperThreads::Start(std::function<void()> work) {
  try {
    threads_.reserve(threads_.size() + 1);
    threads_.emplace_back([this, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
    });
    return true;
  } catch (const std::system_error&) {
    return false;  // no thread (or no room for one): the caller does the work
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void HelperThreads::Wait() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void HelperThreads::Join() {
  Wait();
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties failure_, so a later Join does not throw the same exception again.
    std::swap(failure, failure_);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvan
