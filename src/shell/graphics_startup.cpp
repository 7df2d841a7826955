#include "shell/graphics_startup.h"

#include "platform/video.h"

namespace merak {

int graphicsMaxColour = 0;
bool graphicsAvailable = false;

// The graphics library is built in and every display provides an adapter, so registration and
// detection go through the adapter the platform reports.
namespace {

int highestColour(plat::Adapter adapter) {
  switch (adapter) {
    case plat::Adapter::cga: return 1;  // 640 x 200 in two colours
    case plat::Adapter::herc: return 1;
    case plat::Adapter::ega:
    case plat::Adapter::vga: return 15;
  }
  return 0;
}

}  // namespace

bool registerGraphics(std::string& failedName, std::string& error) {
  failedName.clear();
  error.clear();
  return true;
}

bool probeGraphics(std::string& error) {
  error.clear();
  return true;
}

bool testGraphics() {
  graphicsMaxColour = highestColour(plat::video().adapter);
  graphicsAvailable = true;
  plat::video().mode = plat::VideoMode::text;
  return true;
}

void closeGraphicsIfOpen() {
  if (plat::video().mode != plat::VideoMode::text) {
    plat::video().mode = plat::VideoMode::text;
    plat::video().touch();
  }
}

}  // namespace merak
