#include "tools/logsim/drive_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/logsim/sim_random.h"

namespace quorvan {

namespace logsim {
namespace {

constexpr double kPlannedDecel = 1.0;       // m/s^2, how the driver plans a stop
constexpr double kMaxDecelKmhPerS = 5.0;    // ordinary braking never exceeds this
constexpr double kFinalDecelKmhPerS = 4.0;  // pulling up before the engine goes off
constexpr double kExpresswayCruise = 74.0;  // km/h, below the over-speed limit
constexpr double kOverSpeedLimit = 80.0;
constexpr double kMetresPerDegreeLat = 110950.0;
constexpr double kMetresPerDegreeLon = 90430.0;
constexpr double kKnotsPerKmh = 1.0 / 1.852;

double Hundredths(double kmh) { return std::max(0.0, std::round(kmh * 100.0) / 100.0); }
// A quarter of a km/h is exact in single precision, so a step between two such
// speeds survives the float rounding of the analysis unchanged.
double Quarter(double kmh) { return std::round(kmh * 4.0) / 4.0; }

class DriveSimulator {
 public:
  DriveSimulator(const DriveSpec& drive, std::uint64_t seed)
      : drive_(drive), route_(TokyoRoute(drive.route)), rnd_(seed) {
    const int d = drive_.durationSeconds;
    stillAtStart_ = rnd_.Int(8, 20);
    firstFix_ = rnd_.Int(3, 8);
    pullUpAt_ = d - rnd_.Int(15, 40);
    for (int i = 0; i < drive_.suddenBrakings; ++i)
      brakingDue_.push_back(static_cast<int>(d * (0.15 + 0.6 * (i + rnd_.Uniform(0.1, 0.9)) / drive_.suddenBrakings)));
    accelerationDue_ = drive_.suddenAcceleration ? static_cast<int>(d * rnd_.Uniform(0.25, 0.5)) : -1;
    parkingDue_ = drive_.parkingSeconds > 0 ? static_cast<int>(d * rnd_.Uniform(0.4, 0.55)) : -1;
    burstSeconds_ = rnd_.Int(22, 55);
    burstSpeed_ = rnd_.Uniform(86.0, 90.0);
    cruise_ = rnd_.Uniform(38.0, 52.0);
    distance_ = drive_.startMetres;
    if (drive_.destinationMetres >= 0.0) {
      // The car stops at its destination instead of at a time.
      pullUpAt_ = std::numeric_limits<int>::max();
      standAfterArrival_ = rnd_.Int(15, 40);
    }
    PlaceNextLight();
  }

  SimulatedDrive Run() {
    SimulatedDrive drive;
    const bool toDestination = drive_.destinationMetres >= 0.0;
    const int lastSecond = toDestination ? 4 * drive_.durationSeconds + 600 : drive_.durationSeconds;
    for (int k = 0; k <= lastSecond; ++k) {
      if (toDestination && arrivedAt_ >= 0 && k > arrivedAt_ + standAfterArrival_) break;
      const double previous = speed_;
      speed_ = Hundredths(NextSpeed(k, drive));
      distance_ += (previous + speed_) / 2.0 / 3.6;
      if (speed_ > kOverSpeedLimit) {
        if (drive.events.overSpeedFirst < 0) drive.events.overSpeedFirst = k;
        drive.events.overSpeedLast = k;
      }
      if (parking_ && speed_ == 0.0) drive.events.parkingLast = k;
      drive.seconds.push_back(Receive(k));
    }
    return drive;
  }

 private:
  // A point where the car may have to stop: a traffic light (red when wait > 0)
  // or the place of a delivery.
  struct Stop {
    double at = 0.0;
    int wait = 0;
    bool parking = false;
  };

  static double AllowedSpeed(double metresToStop) {
    return metresToStop <= 2.0 ? 0.0 : std::sqrt(2.0 * kPlannedDecel * (metresToStop - 2.0)) * 3.6;
  }
  static double StoppingDistance(double kmh) { return (kmh / 3.6) * (kmh / 3.6) / (2.0 * kPlannedDecel); }

  void PlaceNextLight() {
    stop_ = Stop{distance_ + rnd_.Uniform(250.0, 700.0), 0, false};
    // Lights stand in streets only; a red one holds the car 10 to 60 s.
    if (route_.At(stop_.at).kind == RoadKind::Street && rnd_.Chance(0.55)) stop_.wait = rnd_.Int(10, 60);
  }

  double NextSpeed(int k, SimulatedDrive& drive) {
    const double v = speed_;
    if (k < stillAtStart_ || k < waitUntil_ || arrivedAt_ >= 0) return 0.0;
    parking_ = false;  // any wait is over

    // Pull up and stand for the last seconds before the engine goes off.
    if (pullingUp_ || v / kFinalDecelKmhPerS + 1.0 >= pullUpAt_ - k) {
      pullingUp_ = true;
      return std::max(0.0, std::min(v - kFinalDecelKmhPerS, AllowedSpeed(stop_.wait > 0 ? stop_.at - distance_ : 1e9)));
    }

    const RoadKind kind = route_.At(distance_).kind;
    jitter_ = std::clamp(jitter_ + rnd_.Uniform(-0.3, 0.3), -2.0, 2.0);
    double target = cruise_ + jitter_;
    if (kind == RoadKind::Expressway) {
      ++secondsOnExpressway_;
      target = kExpresswayCruise + jitter_ / 2.0;
      if (drive_.overSpeed && !burstDone_ && secondsOnExpressway_ >= 8) target = burstSpeed_;
    } else {
      burstDone_ = burstDone_ || secondsAboveLimit_ > 0;
      secondsOnExpressway_ = 0;
    }
    if (k < slowUntil_) target = std::min(target, slowSpeed_);
    const double toStop = stop_.at - distance_;
    const bool clearAhead = stop_.wait == 0 || toStop > 200.0;
    if (stop_.wait > 0) target = std::min(target, AllowedSpeed(toStop));
    const double toDestination = drive_.destinationMetres - distance_;
    if (drive_.destinationMetres >= 0.0) target = std::min(target, AllowedSpeed(toDestination));

    if (kind == RoadKind::Street && nextBraking_ < brakingDue_.size() && k >= brakingDue_[nextBraking_] &&
        k >= slowUntil_ && v >= 36.0 && clearAhead) {
      // Something darts out: a hard stamp on the brake, then a crawl past it.
      ++nextBraking_;
      slowUntil_ = k + rnd_.Int(4, 8);
      slowSpeed_ = rnd_.Uniform(10.0, 20.0);
      drive.events.suddenBrakings.push_back(k);
      return v - rnd_.Uniform(17.0, 23.0);
    }
    // Pulling away well below the cruising speed: a stamp on the accelerator.
    if (kind == RoadKind::Street && accelerationDue_ >= 0 && k >= accelerationDue_ && v >= 6.0 && v <= 30.0 &&
        target - v >= 14.0 && clearAhead) {
      accelerationDue_ = -1;
      drive.seconds.back().speedKmh = Quarter(v);
      drive.events.suddenAcceleration = k;
      return Quarter(v) + 12.0;
    }
    if (kind == RoadKind::Street && parkingDue_ >= 0 && k >= parkingDue_ && v > 15.0) {
      const double pullOver = std::max(60.0, StoppingDistance(v) + 20.0);
      if (stop_.wait == 0 || toStop > pullOver) {
        parkingDue_ = -1;
        stop_ = Stop{distance_ + pullOver, drive_.parkingSeconds, true};
        target = std::min(target, AllowedSpeed(pullOver));
      }
    }

    const double up = v < 20.0 ? 5.0 : (v < 50.0 ? 3.5 : 2.5);
    double next = v + std::clamp(target - v, -kMaxDecelKmhPerS, up * rnd_.Uniform(0.7, 1.0));
    if (kind == RoadKind::Expressway && target == burstSpeed_ && next > kOverSpeedLimit &&
        ++secondsAboveLimit_ >= burstSeconds_)
      burstDone_ = true;

    if (drive_.destinationMetres >= 0.0 && toDestination < 10.0 && next <= 1.0) {
      arrivedAt_ = k;
      return 0.0;
    }
    const double ahead = stop_.at - distance_;
    if (stop_.wait > 0 && ahead < 10.0 && next <= 1.0) {
      waitUntil_ = k + 1 + stop_.wait;
      if (stop_.parking) {
        parking_ = true;
        drive.events.parkingFirst = k;
      }
      cruise_ = rnd_.Uniform(38.0, 52.0);
      PlaceNextLight();
      return 0.0;
    }
    if (stop_.wait == 0 && ahead <= 0.0) PlaceNextLight();
    return next;
  }

  DriveSecond Receive(int k) {
    DriveSecond s;
    s.speedKmh = speed_;
    const RoutePosition p = route_.At(distance_);
    s.latitude = p.latitude + rnd_.Gauss() * 1.5 / kMetresPerDegreeLat;
    s.longitude = p.longitude + rnd_.Gauss() * 1.5 / kMetresPerDegreeLon;
    s.course = std::fmod(p.course + rnd_.Gauss() * 0.8 + 360.0, 360.0);
    s.gpsKnots = std::max(0.0, speed_ * kKnotsPerKmh + rnd_.Gauss() * 0.03);
    if (k < firstFix_ || rnd_.Chance(0.0025))
      s.fix = FixKind::None;  // still warming up, or a sentence lost
    else
      s.fix = hadFix_ && rnd_.Chance(0.0008) ? FixKind::Invalid : FixKind::Valid;
    hadFix_ = hadFix_ || s.fix == FixKind::Valid;
    return s;
  }

  const DriveSpec drive_;
  const Route& route_;
  SimRandom rnd_;

  int stillAtStart_ = 0;  // the car stands while the camera starts
  int firstFix_ = 0;      // the receiver has no fix before this second
  bool hadFix_ = false;   // a lost fix (status V) needs a fix before it
  int pullUpAt_ = 0;      // the car stands from here to power off
  int arrivedAt_ = -1;    // the second the car stood at its destination
  int standAfterArrival_ = 0;
  std::vector<int> brakingDue_;
  std::size_t nextBraking_ = 0;
  int accelerationDue_ = -1;
  int parkingDue_ = -1;
  int burstSeconds_ = 0;
  double burstSpeed_ = 0.0;

  double speed_ = 0.0;     // km/h
  double distance_ = 0.0;  // metres along the route
  double cruise_ = 0.0;
  double jitter_ = 0.0;
  Stop stop_;
  int waitUntil_ = 0;
  bool parking_ = false;
  bool pullingUp_ = false;
  int slowUntil_ = 0;
  double slowSpeed_ = 0.0;
  int secondsOnExpressway_ = 0;
  int secondsAboveLimit_ = 0;
  bool burstDone_ = false;
};

}  // namespace

SimulatedDrive SimulateDrive(const DriveSpec& drive, std::uint64_t seed) { return DriveSimulator(drive, seed).Run(); }

}  // namespace logsim

}  // namespace quorvan
