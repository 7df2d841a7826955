/*
 * Turns local time into seconds of the day: 01:01:01 gives 3661, and the value starts again from 0
 * at midnight.
 */
#include "task/clock_sync.h"

#include "platform/clock.h"

namespace merak {

void syncClock() {}

int32_t clockSeconds() {
  const plat::DateTime t = plat::localDateTime();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace merak
