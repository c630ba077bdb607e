/*
 * Turns geographic points into metres on a plane and thins the line through them by choosing
 * indices, without moving or copying a point. The plane points come first, and the kept indices
 * refer to that same vector, so its order must not change between calls. The budget search repeats
 * the whole thinning with a growing tolerance until the result is small enough.
 */
#include "analysis/track_simplify.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quorvan {
namespace {

constexpr double kEarthRadiusMetres = 6371008.8;

// Distance of p from the segment a-b.
double SegmentDistance(const PlanePoint& p, const PlanePoint& a, const PlanePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // When a and b coincide, as on a round trip, t stays 0 and the distance to a counts, which
  // avoids dividing by zero.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  // Clamping measures to the segment, not to the endless line: for a (0,0), b (10,0) and p (13,4),
  // t falls from 1.3 to 1 and the distance is 5.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Douglas-Peucker over points[first..last], both kept already; an explicit
// stack, since a long straight road would otherwise recurse deeply.
void SimplifySpan(const std::vector<PlanePoint>& points, int first, int last, double tolerance,
                  std::vector<bool>& kept) {
  std::vector<std::pair<int, int>> spans{{first, last}};
  while (!spans.empty()) {
    const auto [a, b] = spans.back();
    spans.pop_back();
    double farthest = -1;
    int at = -1;
    for (int i = a + 1; i < b; ++i) {
      const double d = SegmentDistance(points[static_cast<size_t>(i)], points[static_cast<size_t>(a)],
                                       points[static_cast<size_t>(b)]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    if (at < 0 || farthest <= tolerance) continue;
    kept[static_cast<size_t>(at)] = true;
    // The split point ends both halves, and neither half affects the other, so the order of the
    // stack doesn't matter.
    spans.emplace_back(a, at);
    spans.emplace_back(at, b);
  }
}

std::vector<bool> MustKeep(size_t count, const std::vector<bool>& keep) {
  std::vector<bool> kept(count, false);
  for (size_t i = 0; i < count && i < keep.size(); ++i) kept[i] = keep[i];
  // The check guards front() and back(), which are undefined on an empty vector.
  if (count > 0) kept.front() = kept.back() = true;
  return kept;
}

std::vector<int> Indices(const std::vector<bool>& kept) {
  std::vector<int> out;
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i]) out.push_back(static_cast<int>(i));
  return out;
}

}  // namespace

std::vector<PlanePoint> ProjectToPlane(const std::vector<GeoPoint>& points) {
  std::vector<PlanePoint> out;
  if (points.empty()) return out;
  double latitudeSum = 0;
  for (const GeoPoint& p : points) latitudeSum += p.latitude;
  const double toRadians = std::numbers::pi / 180.0;
  // A degree of longitude shrinks with the cosine of the latitude: at a mean of 60 degrees it is
  // about 55.6 km, against 111.2 km for a degree of latitude.
  const double xScale = kEarthRadiusMetres * toRadians * std::cos(latitudeSum / points.size() * toRadians);
  const double yScale = kEarthRadiusMetres * toRadians;
  const GeoPoint origin = points.front();
  out.reserve(points.size());
  for (const GeoPoint& p : points)
    out.push_back({(p.longitude - origin.longitude) * xScale, (p.latitude - origin.latitude) * yScale});
  return out;
}

std::vector<int> SimplifyPolyline(const std::vector<PlanePoint>& points, const std::vector<bool>& keep,
                                  double toleranceMetres) {
  std::vector<bool> kept = MustKeep(points.size(), keep);
  // Between two points that must stay the line is thinned on its own.
  int from = 0;
  for (int i = 1; i < static_cast<int>(points.size()); ++i) {
    if (!kept[static_cast<size_t>(i)]) continue;
    // This sets flags only between from and i, behind the loop, so the loop itself still stops
    // just at the points that had to stay.
    SimplifySpan(points, from, i, std::max(0.0, toleranceMetres), kept);
    from = i;
  }
  return Indices(kept);
}

double SimplificationError(const std::vector<PlanePoint>& points, const std::vector<int>& kept) {
  double worst = 0;
  for (size_t k = 0; k + 1 < kept.size(); ++k) {
    const PlanePoint& a = points[static_cast<size_t>(kept[k])];
    const PlanePoint& b = points[static_cast<size_t>(kept[k + 1])];
    for (int i = kept[k] + 1; i < kept[k + 1]; ++i)
      worst = std::max(worst, SegmentDistance(points[static_cast<size_t>(i)], a, b));
  }
  return worst;
}

SimplifiedLine SimplifyWithinBudget(const std::vector<PlanePoint>& points, const std::vector<bool>& keep,
                                    double toleranceMetres, int maxPoints) {
  SimplifiedLine line;
  // The floor lets doubling make progress from a tolerance of zero or below.
  line.toleranceMetres = std::max(toleranceMetres, 0.01);
  const size_t mustKeep = Indices(MustKeep(points.size(), keep)).size();
  for (;;) {
    line.kept = SimplifyPolyline(points, keep, line.toleranceMetres);
    // The second test ends the search when the compulsory points alone exceed maxPoints; the
    // result is then larger than the budget.
    if (static_cast<int>(line.kept.size()) <= maxPoints || line.kept.size() <= mustKeep) return line;
    line.toleranceMetres *= 2;
  }
}

}  // namespace quorvan
