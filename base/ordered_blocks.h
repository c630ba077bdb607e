#pragma once
// Long output made block by block on helper threads and taken in order on
// the calling thread as each block is ready: the formatting of a long track
// keeps the run's pass threads busy while the calling thread writes, and
// only a few blocks are held at a time.
#include <functional>
#include <string>

namespace quorvan {

// Calls make(k, text) for blocks 0 to count - 1 (text emptied first) on up
// to `helpers` helper threads and on the calling thread while it waits for
// a block, at most `ahead` blocks past the one being taken, and take(text)
// for each block in order on the calling thread. Stops early, returning
// false, when take returns false. Without helpers (or when none can be
// started) the calling thread makes each block itself. An exception in make,
// on any thread, reaches the caller once every helper has stopped.
bool MakeBlocksInOrder(int count, unsigned helpers, unsigned ahead, const std::function<void(int, std::string&)>& make,
                       const std::function<bool(const std::string&)>& take);

}  // namespace quorvan
