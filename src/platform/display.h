// The display backends: they show the text screen or the graphics framebuffer, and turn the
// user's keys into BIOS key codes for the keyboard queue.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace plat {

class Display {
 public:
  virtual ~Display() = default;
  virtual std::string_view name() const = 0;
  // The adapter this display stands for (the window and headless: VGA).
  virtual Adapter adapter() const { return Adapter::vga; }
  // Shows what changed since the last call, then waits up to timeoutMs (-1: without limit)
  // for input, feeding keys into the keyboard. Returns early when input arrived.
  virtual void pump(int timeoutMs) = 0;
  // Loudspeaker: a square wave of hz, 0 for silence.
  virtual void sound(int hz) { (void)hz; }
  // Gives the terminal or window back (normal and abnormal end). Safe to call twice.
  virtual void shutdown() {}
  // True when the user closed the window or the terminal went away.
  virtual bool closed() const { return false; }
};

Display& display();
// Installs a backend ("headless", "sdl", "tty" or "auto"); returns an error text or "".
std::string selectDisplay(std::string_view name);
void setDisplay(std::unique_ptr<Display> display);

std::unique_ptr<Display> makeHeadlessDisplay();
// Null when the program was built without SDL2 or no window can be opened.
std::unique_ptr<Display> makeSdlDisplay(std::string* error);
std::unique_ptr<Display> makeTtyDisplay(std::string* error);

}  // namespace plat
