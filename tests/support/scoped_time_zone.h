#pragma once
// Sets TZ for the life of the object and puts the old value back afterwards.
#include <ctime>

#include "tests/support/scoped_environment.h"

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : zone_("TZ", zone) { tzset(); }

 private:
  // Members go in reverse order: TZ is back before the zone is read again.
  struct ReadZoneOnExit {
    ~ReadZoneOnExit() { tzset(); }
  } readZoneOnExit_;
  ScopedEnvironment zone_;
};
