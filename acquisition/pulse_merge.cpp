#include "acquisition/pulse_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/run_control.h"

namespace quorvan {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();
constexpr uint32_t kNoOrigin = std::numeric_limits<uint32_t>::max();
// A cancel is seen within this many pulses.
constexpr size_t kPulsesBetweenCancelTests = 65536;

// The order of the samples by time, equal times in file order (what a
// stable sort gives); empty when they are in order already. Only the part
// after the longest ordered beginning is sorted, by its keys, and then
// merged with that beginning.
std::vector<uint32_t> TimeOrder(const std::vector<CGps>& samples, MergeWork& work) {
  const size_t n = samples.size();
  size_t ordered = 1;
  while (ordered < n && samples[ordered - 1].time <= samples[ordered].time) ++ordered;
  if (ordered >= n) return {};
  using Key = std::pair<int64_t, uint32_t>;  // time, place in the file: unique, so any sort is stable
  std::vector<Key> rest;
  rest.reserve(n - ordered);
  for (size_t i = ordered; i < n; ++i) rest.emplace_back(samples[i].time, static_cast<uint32_t>(i));
  std::sort(rest.begin(), rest.end());
  work.keysSorted += rest.size();
  std::vector<uint32_t> order;
  order.reserve(n);
  size_t a = 0, b = 0;
  while (a < ordered || b < rest.size()) {
    if (b == rest.size() || (a < ordered && samples[a].time <= rest[b].first))
      order.push_back(static_cast<uint32_t>(a++));
    else
      order.push_back(rest[b++].second);
  }
  return order;
}

// The first index whose time is at least key, found from a guess (the
// answer for the pulse before) by steps that double: a clock that runs on
// costs a step or two a pulse, a jump the logarithm of its length.
size_t LowerBoundFrom(const std::vector<int64_t>& times, size_t guess, int64_t key, size_t& steps) {
  const size_t n = times.size();
  size_t lo, hi;  // the answer lies in (lo, hi]; lo == kNone stands for -1
  if (guess > 0 && times[guess - 1] >= key) {
    hi = guess - 1;
    size_t step = 1;
    for (;;) {
      ++steps;
      if (hi < step) {
        lo = kNone;
        break;
      }
      if (times[hi - step] < key) {
        lo = hi - step;
        break;
      }
      hi -= step;
      step *= 2;
    }
  } else {
    lo = guess == 0 ? kNone : guess - 1;
    size_t step = 1;
    hi = guess;
    for (;;) {
      ++steps;
      if (hi >= n || times[hi] >= key) break;
      lo = hi;
      hi = std::min(n, hi + step);
      step *= 2;
    }
  }
  size_t first = lo == kNone ? 0 : lo + 1;
  size_t last = hi;  // times[last] >= key, or last == n
  while (first < last) {
    ++steps;
    const size_t mid = first + (last - first) / 2;
    if (times[mid] < key)
      first = mid + 1;
    else
      last = mid;
  }
  return first;
}

// Places that are filled or still empty, with the nearest filled place
// before or after any place found in a few word operations.
class FilledPlaces {
 public:
  explicit FilledPlaces(size_t size) {
    do {
      size = (size + 63) / 64;
      levels_.emplace_back(size, 0);
    } while (size > 1);
  }

  bool Filled(size_t place) const { return (levels_[0][place / 64] >> (place % 64)) & 1; }

  void Fill(size_t place) {
    for (std::vector<uint64_t>& level : levels_) {
      uint64_t& word = level[place / 64];
      const bool wasEmpty = word == 0;
      word |= uint64_t{1} << (place % 64);
      if (!wasEmpty) return;
      place /= 64;
    }
  }

  // The nearest filled place below `place`, or kNone.
  size_t Before(size_t place, size_t& steps) const {
    size_t level = 0;
    // Up while the word holds nothing filled below the place.
    for (;; ++level, place /= 64) {
      ++steps;
      if (level == levels_.size()) return kNone;
      const uint64_t below = levels_[level][place / 64] & ((uint64_t{1} << (place % 64)) - 1);
      if (below) {
        place = place / 64 * 64 + 63 - static_cast<size_t>(__builtin_clzll(below));
        break;
      }
    }
    // Down to the last filled place under it.
    for (; level > 0; --level) {
      ++steps;
      place = place * 64 + 63 - static_cast<size_t>(__builtin_clzll(levels_[level - 1][place]));
    }
    return place;
  }

  // The nearest filled place above `place`, or kNone.
  size_t After(size_t place, size_t& steps) const {
    size_t level = 0;
    for (;; ++level, place /= 64) {
      ++steps;
      if (level == levels_.size()) return kNone;
      const unsigned bit = place % 64;
      const uint64_t above = bit == 63 ? 0 : levels_[level][place / 64] & (~uint64_t{0} << (bit + 1));
      if (above) {
        place = place / 64 * 64 + static_cast<size_t>(__builtin_ctzll(above));
        break;
      }
    }
    for (; level > 0; --level) {
      ++steps;
      place = place * 64 + static_cast<size_t>(__builtin_ctzll(levels_[level - 1][place]));
    }
    return place;
  }

 private:
  std::vector<std::vector<uint64_t>> levels_;  // [0]: a bit a place; [k + 1]: a bit a non-empty word of [k]
};

// How many of the seconds the pulses add have been added so far below a
// rank, for the searches among fixes that share a second (a Fenwick tree).
class AddedCount {
 public:
  explicit AddedCount(size_t ranks) : tree_(ranks + 1, 0) {}
  void Add(size_t rank) {
    for (size_t i = rank + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  size_t Below(size_t rank) const {
    size_t count = 0;
    for (size_t i = rank; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
  }

 private:
  std::vector<uint32_t> tree_;
};

}  // namespace

// The merged log is laid out in advance: the fixes in time order with the
// seconds the pulses add between them, each second at the place it will
// have at the end. The pulses are then taken in their order, on a compact
// state of each place (the fix its position comes from, its speed and
// power-on mark), so an insertion fills a place instead of moving what
// follows it. A pulse second copies only a fix's position, date and course,
// which the merge never changes, so each place needs to know only which fix
// that is. WriteInto then writes every record once, in order.
bool LogMerge::LayOut(std::vector<CGps> samples, const CPulseArray& pulses, MergeWork* work) {
  MergeWork unused;
  MergeWork& w = work ? *work : unused;
  samples_ = std::move(samples);
  const std::vector<CGps>& fixes = samples_;
  const std::vector<CPulse>& ps = pulses.pulses;
  const size_t n = fixes.size();

  // The fixes in time order.
  const std::vector<uint32_t> order = TimeOrder(fixes, w);
  auto fixAt = [&](size_t j) { return order.empty() ? static_cast<uint32_t>(j) : order[j]; };
  std::vector<int64_t> times(n);
  for (size_t j = 0; j < n; ++j) times[j] = fixes[fixAt(j)].time;

  // Where each pulse's second lies among the fixes, and the seconds that
  // no fix has: each becomes a record of its own at its first pulse.
  std::vector<size_t> lower(ps.size());
  using Fresh = std::pair<int64_t, uint32_t>;  // second, pulse
  std::vector<Fresh> fresh;
  size_t guess = 0;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (i % kPulsesBetweenCancelTests == 0 && CancelRequested()) return false;
    guess = lower[i] = LowerBoundFrom(times, guess, ps[i].time, w.searchSteps);
    if (guess == n || times[guess] != ps[i].time) fresh.emplace_back(ps[i].time, static_cast<uint32_t>(i));
  }
  if (!std::is_sorted(fresh.begin(), fresh.end())) {
    std::sort(fresh.begin(), fresh.end());
    w.keysSorted += fresh.size();
  }
  std::vector<int64_t>& added = added_;  // the seconds the pulses add, ascending, each once
  added.clear();
  std::vector<size_t> addedLower;                      // where each lies among the fixes
  std::vector<uint32_t> rankOf(ps.size(), kNoOrigin);  // a pulse's added second
  for (const Fresh& f : fresh) {
    if (added.empty() || added.back() != f.first) {
      added.push_back(f.first);
      addedLower.push_back(lower[f.second]);
    }
    rankOf[f.second] = static_cast<uint32_t>(added.size() - 1);
  }
  const size_t m = added.size();

  // The places: fix j after the added seconds earlier than it, added second
  // r after the fixes earlier than it.
  const size_t total = n + m;
  std::vector<uint32_t>& fixPlace = fixPlace_;
  fixPlace.assign(n, 0);
  for (size_t j = 0, r = 0; j < n; ++j) {
    while (r < m && addedLower[r] <= j) ++r;
    fixPlace[j] = static_cast<uint32_t>(j + r);
  }
  auto addedPlace = [&](size_t r) { return addedLower[r] + r; };

  std::vector<uint32_t>& origin = origin_;  // the fix whose position the place has
  std::vector<float>& speed = speed_;
  std::vector<int32_t>& powerOn = powerOn_;
  origin.assign(total, kNoOrigin);
  speed.assign(total, 0.0f);
  powerOn.assign(total, 0);
  FilledPlaces filled(total);
  for (size_t j = 0; j < n; ++j) {
    const size_t place = fixPlace[j];
    const CGps& fix = fixes[fixAt(j)];
    origin[place] = fixAt(j);
    speed[place] = fix.speed;
    powerOn[place] = fix.powerOn;
    filled.Fill(place);
  }
  size_t size = n;                   // records so far, as the one-by-one merge would have them
  AddedCount* addedCount = nullptr;  // made when a pulse meets fixes that share its second
  std::vector<AddedCount> addedCountStore;

  for (size_t i = 0; i < ps.size(); ++i) {
    if (i % kPulsesBetweenCancelTests == 0 && CancelRequested()) return false;
    const CPulse& p = ps[i];
    const float pulseSpeed = static_cast<float>(p.speed);
    if (rankOf[i] == kNoOrigin) {
      // A fix has the second: the one the binary search over the records
      // so far meets gets the speed. Among fixes that share the second that
      // depends on where they stand then, which the count of seconds added
      // before them tells.
      const size_t first = lower[i];
      const size_t end = LowerBoundFrom(times, first, p.time + 1, w.searchSteps);
      size_t place = fixPlace[first];
      if (end - first > 1) {
        if (!addedCount) {
          addedCountStore.emplace_back(m);
          addedCount = &addedCountStore.back();
          for (size_t r = 0; r < m; ++r)
            if (filled.Filled(addedPlace(r))) addedCount->Add(r);
        }
        const size_t addedBelow = addedCount->Below(
            static_cast<size_t>(std::lower_bound(added.begin(), added.end(), p.time) - added.begin()));
        const int a = static_cast<int>(first + addedBelow), b = a + static_cast<int>(end - first) - 1;
        int found = 0;
        // The search sees only whether a record is before, in or after the run.
        FindTimeIndex(
            static_cast<int>(size), 1, [&](int x) { return x < a    ? 0
                                                           : x <= b ? 1
                                                                    : 2; }, found);
        place += static_cast<size_t>(found - a);
      }
      speed[place] = pulseSpeed;
      continue;
    }
    const size_t place = addedPlace(rankOf[i]);
    if (filled.Filled(place)) {  // an earlier pulse added the second
      speed[place] = pulseSpeed;
      continue;
    }
    // A second without a fix takes the position before it; a power-on pulse
    // the one after it, and its mark; one after every fix the last fix.
    const size_t before = filled.Before(place, w.searchSteps);
    const size_t after = filled.After(place, w.searchSteps);
    if (before != kNone && p.powerOn == 0) {
      origin[place] = origin[before];
    } else if (after != kNone) {
      origin[place] = origin[after];
      powerOn[after] = 0;
    } else if (before != kNone) {
      origin[place] = origin[before];
    }
    speed[place] = pulseSpeed;
    powerOn[place] = p.powerOn;
    filled.Fill(place);
    if (addedCount) addedCount->Add(rankOf[i]);
    ++size;
  }
  return true;
}

void LogMerge::WriteInto(std::vector<CGps>& out, MergeWork* work) const {
  const size_t total = Size(), n = samples_.size();
  if (out.capacity() < out.size() + total) out.reserve(std::max(out.size() + total, out.capacity() * 2));
  for (size_t place = 0, j = 0, r = 0; place < total; ++place) {
    const bool isFix = j < n && fixPlace_[j] == place;
    CGps& record = origin_[place] == kNoOrigin ? out.emplace_back() : out.emplace_back(samples_[origin_[place]]);
    if (isFix) {
      ++j;
    } else {
      record.time = added_[r++];
    }
    record.speed = speed_[place];
    record.powerOn = powerOn_[place];
  }
  if (work) work->samplesWritten += total;
}

bool MergeLogIntoTrack(const std::vector<CGps>& samples, const CPulseArray& pulses, std::vector<CGps>& out,
                       MergeWork* work) {
  LogMerge merge;
  if (!merge.LayOut(samples, pulses, work)) return false;
  merge.WriteInto(out, work);
  return true;
}

}  // namespace quorvan
