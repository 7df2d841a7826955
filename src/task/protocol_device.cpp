/*
 * Brings protocol device names to one spelling and keeps a single flag, set for a standard taken
 * from a task file and cleared once it counts as the user's own.
 */
#include "task/protocol_device.h"

#include <algorithm>
#include <cctype>

#include "platform/dos/devices.h"
#include "text/number_text.h"

namespace merak {
namespace {

bool gStandardFromFile = false;

}  // namespace

std::string normaliseDeviceName(const std::string& name) {
  std::string t = trimBlanks(name);
  // Tested on the trimmed text, so blanks around a device name cannot hide it.
  if (plat::isDeviceName(t))
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return t;
}

void protocolDeviceFromFile() { gStandardFromFile = true; }
bool protocolDeviceNeedsConfirmation() { return gStandardFromFile; }
void protocolDeviceFromUser() { gStandardFromFile = false; }
void resetProtocolDeviceOrigin() { gStandardFromFile = false; }

}  // namespace merak
