#pragma once
// Thinning a track line for drawing: Douglas-Peucker on a local plane, with
// points that must stay (events, the ends of coloured stretches) kept as
// they are, so that a month of fixes draws smoothly and every event still
// lies on the line.
#include <vector>

namespace quorvan {

struct GeoPoint {
  double latitude = 0;  // decimal degrees
  double longitude = 0;
};

// Metres east and north of a reference point.
struct PlanePoint {
  double x = 0;
  double y = 0;
};

// An equirectangular plane around the mean latitude of the points: within a
// city or a day's drive the error of distances is far below a metre.
std::vector<PlanePoint> ProjectToPlane(const std::vector<GeoPoint>& points);

// The indices of the points to keep, ascending: the first and the last, every
// point whose keep flag is set (keep may be shorter than points: the missing
// flags are false), and enough others that every point dropped lies within
// toleranceMetres of the line through the kept points around it.
std::vector<int> SimplifyPolyline(const std::vector<PlanePoint>& points, const std::vector<bool>& keep,
                                  double toleranceMetres);

// The farthest distance of a point of the line from the simplified line
// through the kept indices (as SimplifyPolyline returns them).
double SimplificationError(const std::vector<PlanePoint>& points, const std::vector<int>& kept);

struct SimplifiedLine {
  std::vector<int> kept;
  double toleranceMetres = 0;  // the tolerance the line was thinned with
};

// SimplifyPolyline with the tolerance given, doubled until at most maxPoints
// are kept or only the points that must stay are left: a long drive stays
// within a few thousand points and the line says how close it stays.
SimplifiedLine SimplifyWithinBudget(const std::vector<PlanePoint>& points, const std::vector<bool>& keep,
                                    double toleranceMetres, int maxPoints);

}  // namespace quorvan
