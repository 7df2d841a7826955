// The loudspeaker: a square wave through the display backend (silence when headless); the
// waits go through the clock, so they never last longer than asked and take no real time in
// virtual time.
#pragma once

#include <cstdint>

namespace plat {

// A tone of hz until noSound; 0 is silence.
void sound(uint32_t hz);
void noSound();
void delay(uint32_t ms);
// A tone for ms, then silence.
void beep(uint32_t hz, uint32_t ms);

}  // namespace plat
