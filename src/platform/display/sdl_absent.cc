// Built without SDL2: the window display is not available.
#include "platform/display.h"

namespace plat {
std::unique_ptr<Display> makeSdlDisplay(std::string* error) {
  if (error) *error = "this merak was built without SDL2; use --display tty";
  return nullptr;
}
}  // namespace plat
