#pragma once
// One simulated drive, second by second: the car's speed from a simple driver
// (traffic lights, cruising, the expressway, the odd sudden manoeuvre) and what
// the GPS receiver reports about it.
#include <cstdint>
#include <vector>

#include "tools/logsim/route.h"
#include "tools/logsim/sim_time.h"

namespace quorvan {

namespace logsim {

struct DriveSpec {
  CivilTime start;             // power on, Japan time
  int durationSeconds = 1800;  // power on to power off; the camera logs each second of [0, duration]
  RouteId route = RouteId::PalaceGinzaKanda;
  int suddenBrakings = 0;           // each a drop of 17 to 23 km/h within one second
  bool suddenAcceleration = false;  // +12 km/h within one second
  bool overSpeed = false;           // 22 to 55 s above 80 km/h; only the expressway route allows it
  int parkingSeconds = 0;           // a stop at speed 0 inside the drive (a delivery); 0 for none
  double startMetres = 0.0;         // where along the route the drive starts
  // When set (>= 0): the drive goes to this distance along the route (loops
  // repeat), pulls up there and ends 15 to 40 s later; durationSeconds is then
  // the expected driving time, by which the events are scheduled.
  double destinationMetres = -1.0;
};

enum class FixKind { None, Valid, Invalid };  // no RMC sentence this second, status A, status V

struct DriveSecond {
  double speedKmh = 0.0;  // the car's speed in whole hundredths of km/h, as the camera measures it
  double latitude = 0.0;  // the receiver's position in degrees, with its noise
  double longitude = 0.0;
  double course = 0.0;
  double gpsKnots = 0.0;  // the receiver's own speed, with its noise
  FixKind fix = FixKind::None;
};

// Where the configured events ended up, in seconds from power on.
struct DriveEvents {
  std::vector<int> suddenBrakings;  // the second that reached the lower speed
  int suddenAcceleration = -1;      // the second that reached the higher speed
  int overSpeedFirst = -1;          // first and last second above 80 km/h
  int overSpeedLast = -1;
  int parkingFirst = -1;  // first and last second of the long stop
  int parkingLast = -1;
};

struct SimulatedDrive {
  std::vector<DriveSecond> seconds;  // durationSeconds + 1 entries (a drive to a destination: as many as it took)
  DriveEvents events;
};

SimulatedDrive SimulateDrive(const DriveSpec& drive, std::uint64_t seed);

}  // namespace logsim

}  // namespace quorvan
