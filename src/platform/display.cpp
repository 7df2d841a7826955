/*
 * Holds the one installed display backend and chooses it by name. The slot starts with a headless
 * display, so display() works before any choice. selectDisplay builds the new backend first and
 * hands it to setDisplay only on success, so a failed choice leaves the current one installed.
 */
#include "platform/display.h"

#include <time.h>
#include <unistd.h>

namespace plat {
namespace {

class HeadlessDisplay final : public Display {
 public:
  std::string_view name() const override { return "headless"; }
  void pump(int timeoutMs) override {
    // There is no input to wait for, so an unlimited wait (-1) returns at once too.
    if (timeoutMs <= 0) return;
    timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
};

std::unique_ptr<Display>& displaySlot() {
  static std::unique_ptr<Display> d = makeHeadlessDisplay();
  return d;
}

bool graphicalSessionAvailable() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

std::unique_ptr<Display> makeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

Display& display() { return *displaySlot(); }

void setDisplay(std::unique_ptr<Display> d) {
  // The old backend gives back its terminal or window before it is destroyed.
  if (displaySlot()) displaySlot()->shutdown();
  displaySlot() = d ? std::move(d) : makeHeadlessDisplay();
  // Must follow the replacement, so that the video state matches the new display.
  video().adapter = displaySlot()->adapter();
}

std::string selectDisplay(std::string_view name) {
  std::string error;
  std::unique_ptr<Display> d;
  if (name == "headless") {
    d = makeHeadlessDisplay();
  } else if (name == "sdl") {
    d = makeSdlDisplay(&error);
  } else if (name == "tty") {
    d = makeTtyDisplay(&error);
  } else if (name == "auto") {
    if (graphicalSessionAvailable()) d = makeSdlDisplay(&error);
    // The terminal is tried only when both input and output are one.
    if (!d && isatty(0) && isatty(1)) d = makeTtyDisplay(&error);
    if (!d && error.empty()) error = "no window and no terminal to show the screen in";
  } else {
    return "unknown display '" + std::string(name) + "' (sdl, tty, headless or auto)";
  }
  if (!d) return error.empty() ? "the " + std::string(name) + " display cannot be opened" : error;
  setDisplay(std::move(d));
  return "";
}

}  // namespace plat
