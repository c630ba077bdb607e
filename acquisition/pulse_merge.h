#pragma once
// Merging one log's pulse records into its samples, in one pass whatever the
// camera's clock did.
#include <cstddef>
#include <vector>

#include "acquisition/gps_records.h"

namespace quorvan {

// What one merge did, for tests and benchmarks.
struct MergeWork {
  size_t samplesWritten = 0;  // records made or moved into their place
  size_t keysSorted = 0;      // sample times sorted because they were out of order
  size_t searchSteps = 0;     // steps of the searches by time and for neighbours
};

// Orders the samples of one log by time (equal times keep their order in
// the file), merges the log's pulse records into them as MergePulses
// (track_join.h) describes, and appends the result to out. The result is
// exactly what sorting the samples stably and then taking the pulse records
// one by one gives (one binary search each, and at most one insertion), also
// when the clock jumps back and seconds repeat; but every record is written
// once, and the work grows as n log n at most on any clock. Returns false,
// with out as it was, when a cancel stopped it.
bool MergeLogIntoTrack(const std::vector<CGps>& samples, const CPulseArray& pulses, std::vector<CGps>& out,
                       MergeWork* work = nullptr);

// The same in two steps, so that logs can be laid out side by side and
// written into the track one after the other.
class LogMerge {
 public:
  // Takes the log's samples and lays the merge out; false when a cancel
  // stopped it.
  bool LayOut(std::vector<CGps> samples, const CPulseArray& pulses, MergeWork* work = nullptr);
  // The records the merge gives.
  size_t Size() const { return origin_.size(); }
  // Appends them to out, each written once.
  void WriteInto(std::vector<CGps>& out, MergeWork* work = nullptr) const;

 private:
  std::vector<CGps> samples_;       // the log's, in file order
  std::vector<uint32_t> fixPlace_;  // the place of each fix, in time order
  std::vector<int64_t> added_;      // the seconds the pulses add, ascending
  // Each place's fix it takes its position from, speed and power-on mark.
  std::vector<uint32_t> origin_;
  std::vector<float> speed_;
  std::vector<int32_t> powerOn_;
};

}  // namespace quorvan
