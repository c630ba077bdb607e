#pragma once
// Routes of the simulated car: closed loops of waypoints along central-Tokyo
// streets, with one loop that takes a stretch of the Metropolitan Expressway
// Inner Circular Route. Positions are interpolated on a flat local projection,
// which is good to a few centimetres over a few kilometres.
#include <vector>

namespace quorvan {

namespace logsim {

enum class RoadKind { Street, Expressway };

enum class RouteId {
  PalaceGinzaKanda,     // Shinjuku-dori, Uchibori-dori, Chuo-dori, Yasukuni-dori
  AoyamaShibaRoppongi,  // Aoyama-dori, Sotobori-dori, Hibiya-dori, Roppongi-dori
  MeijiSotobori,        // Meiji-dori, Shinjuku-dori, Sotobori-dori, Aoyama-dori
  InnerCircular,        // Roppongi-dori, the Inner Circular Route, Sotobori-dori, Aoyama-dori
};
constexpr int kRouteCount = 4;

struct Waypoint {
  double latitude;   // degrees north
  double longitude;  // degrees east
  RoadKind kind;     // of the stretch from this waypoint to the next
};

struct RoutePosition {
  double latitude = 0.0;
  double longitude = 0.0;
  double course = 0.0;  // degrees clockwise from north
  RoadKind kind = RoadKind::Street;
};

class Route {
 public:
  // The last waypoint leads back to the first.
  explicit Route(std::vector<Waypoint> waypoints);

  double Length() const { return length_; }  // metres once round the loop
  // The point the given distance along the loop; the loop repeats for longer distances.
  RoutePosition At(double metres) const;

 private:
  std::vector<Waypoint> points_;
  std::vector<double> startOf_;  // distance along the loop at each waypoint
  double length_ = 0.0;
};

const Route& TokyoRoute(RouteId id);
const char* RouteName(RouteId id);

}  // namespace logsim

}  // namespace quorvan
