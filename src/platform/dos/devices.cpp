/*
 * Turns DOS device names into ports, and ports into the host file or piped command that takes
 * their output. setDeviceTarget checks a setting and stores it in gMap; deviceTarget reads it
 * back, or builds a default when the slot is empty. The map and the timeout are state shared by
 * the whole process, and resetDeviceMap restores both.
 */
#include "platform/dos/devices.h"

#include <array>
#include <cctype>

#include "platform/dos/dos_path.h"

namespace plat {
namespace {

struct NamedDevice {
  std::string_view name;
  Device device;
};
// Names must be upper case, since equalsUpper folds only the text it is given. PRN and AUX share a
// Device with LPT1 and COM1, and so share their target too.
constexpr NamedDevice kNames[] = {
    {"PRN", Device::lpt1},  {"LPT1", Device::lpt1}, {"LPT2", Device::lpt2},
    {"LPT3", Device::lpt3}, {"COM1", Device::com1}, {"AUX", Device::com1},
    {"COM2", Device::com2}, {"NUL", Device::nul},   {"CON", Device::con},
};

constexpr size_t kMapped = 5;  // LPT1..3, COM1, COM2
std::array<std::optional<DeviceTarget>, kMapped> gMap;
int gTimeoutMs = 20000;

// Printers must keep slots 0 to 2, because printerIndex returns the slot itself as the index. A
// new slot also needs a larger kMapped.
int mapSlot(Device d) {
  switch (d) {
    case Device::lpt1: return 0;
    case Device::lpt2: return 1;
    case Device::lpt3: return 2;
    case Device::com1: return 3;
    case Device::com2: return 4;
    default: return -1;
  }
}

bool equalsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  // The cast matters: toupper is undefined for negative char values other than EOF.
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) return false;
  return true;
}

}  // namespace

// Blanks go first and then a single colon, so " lpt1: " matches LPT1, while "LPT1 :" keeps its
// inner blank and gives none.
Device deviceFromName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (const auto& n : kNames)
    if (equalsUpper(name, n.name)) return n.device;
  return Device::none;
}

bool isDeviceName(std::string_view name) { return deviceFromName(name) != Device::none; }

std::string_view deviceName(Device device) {
  switch (device) {
    case Device::lpt1: return "LPT1";
    case Device::lpt2: return "LPT2";
    case Device::lpt3: return "LPT3";
    case Device::com1: return "COM1";
    case Device::com2: return "COM2";
    case Device::nul: return "NUL";
    case Device::con: return "CON";
    case Device::none: break;
  }
  return "";
}

int printerIndex(Device device) {
  int slot = mapSlot(device);
  return slot >= 0 && slot < 3 ? slot : -1;
}

Device printerDevice(int index) {
  switch (index) {
    case 0: return Device::lpt1;
    case 1: return Device::lpt2;
    case 2: return Device::lpt3;
    default: return Device::none;
  }
}

// Splits much like a shell, without expanding anything: lp -d "my printer" gives the three words
// lp, -d and my printer. error may be null and is written only on failure.
std::optional<std::vector<std::string>> splitCommandWords(std::string_view text,
                                                          std::string* error) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being empty, so that a pair of quotes with nothing inside still yields an
  // empty word.
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Tested before the backslash, which is therefore an ordinary character within single quotes.
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word += c;
      continue;
    }
    // Tested before the double quote state, so \" inside double quotes adds a quote instead of
    // closing them.
    if (c == '\\') {
      if (i + 1 >= text.size()) {
        if (error) *error = "a backslash ends the command";
        return std::nullopt;
      }
      word += text[++i];
      inWord = true;
      continue;
    }
    if (quote == '"') {
      if (c == '"') quote = 0;
      else word += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      word.clear();
      inWord = false;
    } else if (c == '\0' || c == '\n' || c == '\r') {
      if (error) *error = "the command holds a control character";
      return std::nullopt;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote) {
    if (error) *error = "a quote is not closed";
    return std::nullopt;
  }
  if (inWord) words.push_back(std::move(word));
  if (words.empty()) {
    if (error) *error = "the command is empty";
    return std::nullopt;
  }
  return words;
}

// Returns an empty string on success, else the message. gMap is written only at the end, so a
// refused target leaves the earlier one in force.
std::string setDeviceTarget(std::string_view device, std::string_view target) {
  Device d = deviceFromName(device);
  int slot = mapSlot(d);
  if (slot < 0) return std::string(device) + " is not a printer or serial port";
  DeviceTarget t;
  // The bar must be the very first character: "|lp -s" becomes a pipe with the words lp and -s.
  if (!target.empty() && target.front() == '|') {
    std::string error;
    auto words = splitCommandWords(target.substr(1), &error);
    if (!words) return std::string(deviceName(d)) + ": " + error;
    t.pipe = true;
    t.words = std::move(*words);
  } else {
    std::string path;
    int code = linuxName(target, &path);
    // A device name is refused as a target, so one port cannot be redirected to another.
    if (code != 0 || isDeviceName(target))
      return std::string(deviceName(d)) + ": '" + std::string(target) + "' is not a file name";
    t.path = expandPath(path);
  }
  gMap[slot] = std::move(t);
  return "";
}

void resetDeviceMap() {
  for (auto& m : gMap) m.reset();
  gTimeoutMs = 20000;
}

bool deviceTargetGiven(Device device) {
  int slot = mapSlot(device);
  return slot >= 0 && gMap[slot].has_value();
}

// The default printer file is worked out on each call and follows the current directory. NUL and
// CON have no slot, so they always get /dev/null.
DeviceTarget deviceTarget(Device device) {
  int slot = mapSlot(device);
  if (slot >= 0 && gMap[slot]) return *gMap[slot];
  DeviceTarget t;
  switch (device) {
    case Device::lpt1:
    case Device::lpt2:
    case Device::lpt3: t.path = currentDir() + std::string(deviceName(device)) + ".PRN"; break;
    case Device::com1: t.path = "/dev/ttyS0"; break;
    case Device::com2: t.path = "/dev/ttyS1"; break;
    case Device::nul:
    case Device::con: t.path = "/dev/null"; break;
    case Device::none: break;
  }
  return t;
}

// Zero and negative values become 1, so the stored timeout is always positive.
void setDeviceTimeoutMs(int ms) { gTimeoutMs = ms < 1 ? 1 : ms; }
int deviceTimeoutMs() { return gTimeoutMs; }

}  // namespace plat
