#include "base/ordered_blocks.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/helper_threads.h"

namespace quorvan {

namespace {

// The blocks in hand: slot k % size holds block k from when a helper takes
// it until the calling thread has taken it.
class BlockRing {
 public:
  BlockRing(int count, unsigned ahead) : count_(count), slots_(ahead), ready_(ahead, false) {}

  // The next block to make and its slot, waiting for room; false when there
  // is none left or the work stops.
  bool Claim(int& k, std::string*& text) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + Size(); });
    if (stop_ || next_ >= count_) return false;
    k = next_++;
    text = &slots_[Slot(k)];
    return true;
  }
  void Made(int k) {
    {
      std::lock_guard lock(mutex_);
      ready_[Slot(k)] = true;
    }
    made_.notify_one();  // only the calling thread waits for blocks
  }
  enum class Next { kReady, kMake, kStopped };
  // For the calling thread, which waits for block k: kReady once it is made;
  // else, while there is a block to make and room for it, kMake with that
  // block (the waiting thread makes it itself); kStopped when the work
  // stopped first.
  Next WaitOrClaim(int k, int& claimed, std::string*& text) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (ready_[Slot(k)]) return Next::kReady;
      if (stop_) return Next::kStopped;
      if (next_ < count_ && next_ < taken_ + Size()) {
        claimed = next_++;
        text = &slots_[Slot(claimed)];
        return Next::kMake;
      }
      made_.wait(lock);
    }
  }
  const std::string& Block(int k) const { return slots_[Slot(k)]; }
  void Taken(int k) {
    {
      std::lock_guard lock(mutex_);
      ready_[Slot(k)] = false;
      taken_ = k + 1;
    }
    room_.notify_one();  // one slot free: one helper may go on
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    made_.notify_all();
  }

 private:
  int Size() const { return static_cast<int>(slots_.size()); }
  size_t Slot(int k) const { return static_cast<size_t>(k % Size()); }

  const int count_;
  std::vector<std::string> slots_;
  std::vector<bool> ready_;
  int next_ = 0, taken_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable room_, made_;
};

}  // namespace

bool MakeBlocksInOrder(int count, unsigned helpers, unsigned ahead, const std::function<void(int, std::string&)>& make,
                       const std::function<bool(const std::string&)>& take) {
  // The blocks outlive the helpers that write into them: however this ends,
  // the helpers are waited for first.
  BlockRing ring(count, ahead < 1 ? 1 : ahead);
  HelperThreads threads;
  auto work = [&] {
    try {
      int k = 0;
      std::string* text = nullptr;
      while (ring.Claim(k, text)) {
        text->clear();
        make(k, *text);
        ring.Made(k);
      }
    } catch (...) {
      ring.Stop();  // the calling thread stops waiting, and hears why from Join
      throw;
    }
  };
  for (unsigned h = 0; h < helpers && static_cast<int>(h) < count; ++h)
    if (!threads.Start(work)) break;
  if (threads.Count() == 0) {
    std::string text;
    for (int k = 0; k < count; ++k) {
      text.clear();
      make(k, text);
      if (!take(text)) return false;
    }
    return true;
  }
  bool whole = true;
  try {
    for (int k = 0; k < count && whole; ++k) {
      // While block k is not made, this thread makes the next blocks too.
      int claimed = 0;
      std::string* text = nullptr;
      BlockRing::Next next;
      while ((next = ring.WaitOrClaim(k, claimed, text)) == BlockRing::Next::kMake) {
        text->clear();
        make(claimed, *text);
        ring.Made(claimed);
      }
      whole = next == BlockRing::Next::kReady && take(ring.Block(k));
      ring.Taken(k);
    }
  } catch (...) {
    ring.Stop();
    throw;
  }
  ring.Stop();
  threads.Join();
  return whole;
}

}  // namespace quorvan
