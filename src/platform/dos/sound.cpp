#include "platform/dos/sound.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/display.h"

namespace plat {

void sound(uint32_t hz) {
  // Beyond hearing a speaker gives nothing either; the cap keeps the backend's int sane.
  display().sound(static_cast<int>(std::min<uint32_t>(hz, 1193181)));
}

void noSound() { display().sound(0); }

void delay(uint32_t ms) { delayMs(ms); }

void beep(uint32_t hz, uint32_t ms) {
  sound(hz);
  delay(ms);
  noSound();
}

}  // namespace plat
