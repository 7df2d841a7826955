#include "platform/display.h"

namespace plat {
std::unique_ptr<Display> makeTtyDisplay(std::string* error) {
  if (error) *error = "the terminal display is not available yet";
  return nullptr;
}
}  // namespace plat
