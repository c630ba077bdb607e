#include "tools/logsim/route.h"

#include <algorithm>
#include <cmath>

namespace quorvan {

namespace logsim {
namespace {

// Metres per degree at 35.68 degrees north (central Tokyo).
constexpr double kMetresPerDegreeLat = 110950.0;
constexpr double kMetresPerDegreeLon = 90430.0;
constexpr double kPi = 3.14159265358979323846;

constexpr RoadKind S = RoadKind::Street;
constexpr RoadKind X = RoadKind::Expressway;

std::vector<Waypoint> PalaceGinzaKanda() {
  return {
      {35.6905, 139.7048, S},  // Shinjuku 3-chome, east on Shinjuku-dori
      {35.6890, 139.7110, S},  // Shinjuku 1-chome
      {35.6880, 139.7180, S},  // Yotsuya 4-chome
      {35.6878, 139.7205, S},  // Yotsuya 3-chome
      {35.6862, 139.7290, S},  // Yotsuya 1-chome
      {35.6855, 139.7365, S},  // Kojimachi
      {35.6853, 139.7430, S},  // Hanzomon, south on Uchibori-dori
      {35.6795, 139.7445, S},  // Miyakezaka
      {35.6775, 139.7525, S},  // Sakuradamon
      {35.6745, 139.7597, S},  // Hibiya, east on Harumi-dori
      {35.6725, 139.7620, S},  // Sukiyabashi
      {35.6717, 139.7650, S},  // Ginza 4-chome, north on Chuo-dori
      {35.6745, 139.7680, S},  // Ginza 1-chome
      {35.6770, 139.7700, S},  // Kyobashi
      {35.6838, 139.7740, S},  // Nihonbashi
      {35.6865, 139.7735, S},  // Mitsukoshimae
      {35.6925, 139.7710, S},  // Kanda
      {35.6955, 139.7705, S},  // Sudacho, west on Yasukuni-dori
      {35.6955, 139.7665, S},  // Ogawamachi
      {35.6958, 139.7580, S},  // Jimbocho
      {35.6955, 139.7505, S},  // Kudanshita
      {35.6912, 139.7355, S},  // Ichigaya
      {35.6925, 139.7255, S},  // Akebonobashi
      {35.6935, 139.7110, S},  // Shinjuku 5-chome
      {35.6925, 139.7045, S},  // Shinjuku, south on Meiji-dori
  };
}

std::vector<Waypoint> AoyamaShibaRoppongi() {
  return {
      {35.6595, 139.7030, S},  // Shibuya, east on Aoyama-dori
      {35.6605, 139.7075, S},  // Shibuya 2-chome
      {35.6654, 139.7123, S},  // Omotesando
      {35.6706, 139.7178, S},  // Gaienmae
      {35.6727, 139.7240, S},  // Aoyama 1-chome
      {35.6745, 139.7310, S},  // Akasaka 4-chome
      {35.6770, 139.7370, S},  // Akasaka-mitsuke, south-east on Sotobori-dori
      {35.6745, 139.7395, S},  // Sanno-shita
      {35.6725, 139.7420, S},  // Tameike-sanno
      {35.6700, 139.7495, S},  // Toranomon
      {35.6680, 139.7540, S},  // Nishi-Shimbashi, south on Hibiya-dori
      {35.6605, 139.7515, S},  // Onarimon
      {35.6560, 139.7495, S},  // Shiba-koen
      {35.6550, 139.7440, S},  // Akabanebashi
      {35.6590, 139.7380, S},  // Iikura
      {35.6627, 139.7315, S},  // Roppongi, west on Roppongi-dori
      {35.6595, 139.7235, S},  // Nishi-Azabu
      {35.6585, 139.7100, S},  // Shibuya 1-chome
  };
}

std::vector<Waypoint> MeijiSotobori() {
  return {
      {35.6595, 139.7030, S},  // Shibuya, north on Meiji-dori
      {35.6625, 139.7030, S},  // Miyashita-koen
      {35.6690, 139.7050, S},  // Jingumae 6-chome
      {35.6800, 139.7055, S},  // Kitasando
      {35.6905, 139.7048, S},  // Shinjuku 3-chome, east on Shinjuku-dori
      {35.6890, 139.7110, S},  // Shinjuku 1-chome
      {35.6878, 139.7205, S},  // Yotsuya 3-chome
      {35.6862, 139.7290, S},  // Yotsuya, south on Sotobori-dori
      {35.6840, 139.7320, S},  // Kioicho
      {35.6790, 139.7365, S},  // Benkeibashi
      {35.6770, 139.7370, S},  // Akasaka-mitsuke, west on Aoyama-dori
      {35.6745, 139.7310, S},  // Akasaka 4-chome
      {35.6727, 139.7240, S},  // Aoyama 1-chome
      {35.6706, 139.7178, S},  // Gaienmae
      {35.6654, 139.7123, S},  // Omotesando
      {35.6605, 139.7075, S},  // Shibuya 2-chome
  };
}

std::vector<Waypoint> InnerCircular() {
  return {
      {35.6595, 139.7030, S},  // Shibuya, east on Roppongi-dori
      {35.6585, 139.7100, S},  // Shibuya 1-chome
      {35.6595, 139.7235, S},  // Nishi-Azabu
      {35.6627, 139.7315, S},  // Roppongi
      {35.6660, 139.7395, S},  // Roppongi 1-chome
      {35.6725, 139.7420, S},  // Tameike-sanno
      {35.6738, 139.7475, X},  // Kasumigaseki entrance, Inner Circular Route
      {35.6800, 139.7440, X},  // Miyakezaka
      {35.6890, 139.7490, X},  // Daikancho
      {35.6918, 139.7530, X},  // Kitanomaru
      {35.6905, 139.7575, X},  // Takebashi junction
      {35.6905, 139.7640, X},  // Kandabashi
      {35.6840, 139.7765, X},  // Edobashi junction
      {35.6765, 139.7755, X},  // Takaracho
      {35.6755, 139.7705, X},  // Kyobashi
      {35.6695, 139.7650, X},  // Ginza
      {35.6650, 139.7620, S},  // Shiodome exit
      {35.6660, 139.7585, S},  // Shimbashi, west on Sotobori-dori
      {35.6680, 139.7540, S},  // Nishi-Shimbashi
      {35.6700, 139.7495, S},  // Toranomon
      {35.6725, 139.7420, S},  // Tameike-sanno
      {35.6770, 139.7370, S},  // Akasaka-mitsuke, west on Aoyama-dori
      {35.6727, 139.7240, S},  // Aoyama 1-chome
      {35.6706, 139.7178, S},  // Gaienmae
      {35.6654, 139.7123, S},  // Omotesando
      {35.6605, 139.7075, S},  // Shibuya 2-chome
  };
}

double EastMetres(const Waypoint& a, const Waypoint& b) { return (b.longitude - a.longitude) * kMetresPerDegreeLon; }
double NorthMetres(const Waypoint& a, const Waypoint& b) { return (b.latitude - a.latitude) * kMetresPerDegreeLat; }

}  // namespace

Route::Route(std::vector<Waypoint> waypoints) : points_(std::move(waypoints)) {
  for (std::size_t i = 0; i < points_.size(); ++i) {
    startOf_.push_back(length_);
    const Waypoint& a = points_[i];
    const Waypoint& b = points_[(i + 1) % points_.size()];
    length_ += std::hypot(EastMetres(a, b), NorthMetres(a, b));
  }
}

RoutePosition Route::At(double metres) const {
  double along = std::fmod(metres, length_);
  if (along < 0.0) along += length_;
  const auto next = std::upper_bound(startOf_.begin(), startOf_.end(), along);
  const std::size_t i = static_cast<std::size_t>(next - startOf_.begin()) - 1;
  const Waypoint& a = points_[i];
  const Waypoint& b = points_[(i + 1) % points_.size()];
  const double east = EastMetres(a, b);
  const double north = NorthMetres(a, b);
  const double segment = std::hypot(east, north);
  const double f = segment > 0.0 ? (along - startOf_[i]) / segment : 0.0;

  RoutePosition p;
  p.latitude = a.latitude + f * (b.latitude - a.latitude);
  p.longitude = a.longitude + f * (b.longitude - a.longitude);
  p.course = std::atan2(east, north) * 180.0 / kPi;
  if (p.course < 0.0) p.course += 360.0;
  p.kind = a.kind;
  return p;
}

const Route& TokyoRoute(RouteId id) {
  static const Route routes[kRouteCount] = {Route(PalaceGinzaKanda()), Route(AoyamaShibaRoppongi()),
                                            Route(MeijiSotobori()), Route(InnerCircular())};
  return routes[static_cast<int>(id)];
}

const char* RouteName(RouteId id) {
  switch (id) {
    case RouteId::PalaceGinzaKanda:
      return "Shinjuku-dori, Uchibori-dori, Chuo-dori, Yasukuni-dori";
    case RouteId::AoyamaShibaRoppongi:
      return "Aoyama-dori, Sotobori-dori, Hibiya-dori, Roppongi-dori";
    case RouteId::MeijiSotobori:
      return "Meiji-dori, Shinjuku-dori, Sotobori-dori, Aoyama-dori";
    case RouteId::InnerCircular:
      return "Roppongi-dori, Inner Circular Route, Sotobori-dori, Aoyama-dori";
  }
  return "";
}

}  // namespace logsim

}  // namespace quorvan
