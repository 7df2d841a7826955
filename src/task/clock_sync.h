// The real-time clock as the file writers and timing screens use it.
#pragma once

#include <cstdint>

namespace merak {

// Called before task, settings, export and protocol files are written. The operating system
// keeps its own clock right, so nothing is copied or set; the call stays as the hook.
void syncClock();
// Whole seconds since local midnight (never -1: every machine has the clock).
int32_t clockSeconds();

}  // namespace merak
