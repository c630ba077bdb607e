#pragma once
// The straightforward pulse merge of one log, as the records' own operations
// spell it: a stable sort, then for each pulse one binary search and at most
// one insertion. The tests hold the real merge to it.
#include <vector>

#include "acquisition/gps_records.h"

using namespace quorvan;

inline std::vector<CGps> ReferenceMerge(const std::vector<CGps>& samples, const CPulseArray& pulses) {
  CSortGpsArray a;
  for (const CGps& s : samples) a.Add(s);
  a.Sort();
  for (const CPulse& p : pulses.pulses) {
    int y = 0;
    if (a.FindByTime(p.time, y)) {
      a[y].speed = static_cast<float>(p.speed);
      continue;
    }
    CGps n;
    if (y >= 1 && p.powerOn == 0) {
      n = a[y - 1];
    } else if (y < a.GetSize()) {
      n = a[y];
      a[y].powerOn = 0;
    } else if (y >= 1) {
      n = a[y - 1];
    }
    n.speed = static_cast<float>(p.speed);
    n.time = p.time;
    n.powerOn = p.powerOn;
    if (y == a.GetSize())
      a.Add(n);
    else
      a.InsertAt(y, n);
  }
  return a.Samples();
}
