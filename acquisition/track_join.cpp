#include "acquisition/track_join.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "acquisition/log_parser.h"
#include "base/run_control.h"

namespace {

// The file's samples while pulses are merged: a finished front part and the
// untouched rest of the original array, seen together as one array. Pulses
// come mostly in time order, so each insertion lands at the boundary and the
// whole merge moves every sample once instead of once per insertion.
class MergeView {
 public:
  explicit MergeView(std::vector<CGps>& original) : rest_(original) {}

  size_t Size() const { return front_.size() + rest_.size() - restStart_; }
  CGps& At(size_t i) { return i < front_.size() ? front_[i] : rest_[restStart_ + i - front_.size()]; }

  // The search of CSortGpsArray::FindByTime over the combined array, so that
  // among equal times the same sample is found.
  bool FindByTime(int64_t time, size_t& index) {
    int found = 0;
    const bool match = FindTimeIndex(static_cast<int>(Size()), time,
                                     [this](int i) { return At(static_cast<size_t>(i)).time; }, found);
    index = static_cast<size_t>(found);
    return match;
  }

  void InsertAt(size_t index, CGps sample) {
    if (index < front_.size()) {
      front_.insert(front_.begin() + static_cast<std::ptrdiff_t>(index), std::move(sample));
      return;
    }
    MoveToFront(index - front_.size());
    front_.push_back(std::move(sample));
  }

  std::vector<CGps> Finish() {
    MoveToFront(rest_.size() - restStart_);
    return std::move(front_);
  }

  void Reserve(size_t n) { front_.reserve(n); }

 private:
  void MoveToFront(size_t count) {
    for (size_t k = 0; k < count; ++k) front_.push_back(std::move(rest_[restStart_ + k]));
    restStart_ += count;
  }

  std::vector<CGps> front_;
  std::vector<CGps>& rest_;
  size_t restStart_ = 0;
};

}  // namespace

void MergePulses(CSortGpsArray& samples, const CPulseArray& pulses) {
  if (pulses.pulses.empty()) return;
  MergeView view(samples.Samples());
  view.Reserve(samples.Samples().size() + pulses.pulses.size());
  for (const CPulse& pulse : pulses.pulses) {
    size_t y = 0;
    if (view.FindByTime(pulse.time, y)) {
      view.At(y).speed = static_cast<float>(pulse.speed);
      continue;
    }
    const size_t size = view.Size();
    CGps sample;
    if (y >= 1 && pulse.powerOn == 0) {
      sample = view.At(y - 1);
    } else if (y < size) {  // y == 0, or a power-on pulse before a fix
      sample = view.At(y);
      view.At(y).powerOn = 0;
    } else if (y >= 1) {  // a power-on pulse after every fix
      sample = view.At(y - 1);
    }
    sample.speed = static_cast<float>(pulse.speed);
    sample.time = pulse.time;
    sample.powerOn = pulse.powerOn;
    view.InsertAt(y, std::move(sample));
  }
  samples.Samples() = view.Finish();
}

std::vector<int> OrderFilesByStart(const std::vector<int64_t>& startTimes) {
  const int fileCount = static_cast<int>(startTimes.size());
  std::vector<std::pair<int64_t, int>> order;
  for (int k = 0; k < fileCount; ++k) order.emplace_back(startTimes[static_cast<size_t>(k)], k);
  // A bubble sort that swaps only strictly later neighbours keeps equal start
  // times in selection order.
  for (int pass = 0; pass < fileCount; ++pass)
    for (int k = 0; k + 1 < fileCount; ++k)
      if (order[static_cast<size_t>(k)].first > order[static_cast<size_t>(k) + 1].first)
        std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(k) + 1]);
  std::vector<int> files;
  for (const auto& entry : order) files.push_back(entry.second);
  return files;
}

std::string LogReadWarning(const std::string& path, const LogTextExtent& extent, int samples, uint8_t mask) {
  if (extent.fileSize == 0) return path + ": the file is empty";
  const std::string end = "text ends at byte " + std::to_string(extent.textEnd) + " of " +
                          std::to_string(extent.fileSize);
  if (samples == 0) {
    char maskText[8];
    std::snprintf(maskText, sizeof maskText, "0x%02X", mask);
    return path + ": no GPS line found: is the mask right? (" + maskText + ")";
  }
  if (extent.EndedEarly()) return path + ": " + end + "; the rest of the file is not read";
  return {};
}

LogLoadReport LoadLogsIntoTrack(const CMP4TextParser& parser, const std::vector<std::string>& paths, CSortGpsArray& track,
                                RunObserver* progress) {
  LogLoadReport report;
  const size_t fileCount = paths.size();
  std::vector<CSortGpsArray> files(fileCount);
  std::vector<int64_t> startTimes(fileCount, 0);
  if (progress) progress->SetRange(static_cast<int64_t>(fileCount));
  for (size_t k = 0; k < fileCount; ++k) {
    if (CancelRequested()) break;
    if (progress) progress->SetPosition(static_cast<int64_t>(k) + 1);
    CPulseArray pulses;
    std::string error;
    LogTextExtent extent;
    if (!parser.ParseFile(paths[k], files[k], pulses, {}, &error, &extent)) {
      report.errors.push_back(error);
      continue;
    }
    ++report.filesRead;
    if (std::string warning = LogReadWarning(paths[k], extent, files[k].GetSize(), parser.Mask()); !warning.empty())
      report.warnings.push_back(std::move(warning));
    if (files[k].IsEmpty()) continue;  // pulses without fixes have no position to take
    ++report.filesWithSamples;
    files[k].Sort();
    MergePulses(files[k], pulses);
    startTimes[k] = files[k][0].time;
  }
  size_t total = static_cast<size_t>(track.GetSize());
  for (const CSortGpsArray& file : files) total += file.Samples().size();
  track.Samples().reserve(total);
  for (int k : OrderFilesByStart(startTimes)) {
    CSortGpsArray& file = files[static_cast<size_t>(k)];
    if (file.IsEmpty()) continue;
    std::move(file.Samples().begin(), file.Samples().end(), std::back_inserter(track.Samples()));
    file.RemoveAll();
  }
  track.Sort();
  return report;
}
