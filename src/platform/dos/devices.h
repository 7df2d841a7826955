// The DOS devices and where they go on Linux.
//
// PRN (= LPT1), LPT1..LPT3, COM1, COM2, AUX (= COM1), NUL and CON are recognised by their bare
// name in any case, with or without a trailing ":" and surrounding blanks, wherever a file
// name is accepted. A name with a directory or an extension ("LPT1.TXT", "./PRN") is a file.
//
// The device map (command line: --lpt1 TARGET ... --com2 TARGET):
// - a target "|words..." runs that command for every job (fork and execvp of the words; never a
//   shell), the job's bytes on its standard input, its output discarded; a command that cannot
//   be started gives 152, one that fails gives 160 (text files) or a time-out (printer service);
// - any other target is a path. Printers always append to it (a printout never erases an
//   earlier one) and create it; serial targets must exist (a character device or a file).
// Defaults: LPTn appends to "LPTn.PRN" in the current directory, so nothing printed is lost;
// COM1 and COM2 are /dev/ttyS0 and /dev/ttyS1; NUL is /dev/null.
// CON: the screen and keyboard belong to the display, so output to CON is dropped and input
// from it is empty.
// Opening a printer for reading succeeds (DOS allowed it) and reads nothing; it starts no job.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class Device { none, lpt1, lpt2, lpt3, com1, com2, nul, con };

Device deviceFromName(std::string_view name);
bool isDeviceName(std::string_view name);
// "LPT1", "COM2", "NUL", "CON" ("" for none).
std::string_view deviceName(Device device);
// 0..2 for LPT1..LPT3, -1 otherwise.
int printerIndex(Device device);
Device printerDevice(int index);

struct DeviceTarget {
  bool pipe = false;
  std::string path;                // the file or device (pipe == false)
  std::vector<std::string> words;  // the command (pipe == true)
};

// Sets where a device goes. `device` names LPT1..3, COM1, COM2 (PRN and AUX too); a path is made
// absolute against the current directory now. Returns an error text, or "" when it was set.
std::string setDeviceTarget(std::string_view device, std::string_view target);
// Back to the defaults (for tests).
void resetDeviceMap();
// Whether the command line gave the device a target (otherwise the default is in force).
bool deviceTargetGiven(Device device);
// The target in force; printers' default path is resolved in the current directory.
DeviceTarget deviceTarget(Device device);

// The words of a command: separated by blanks or tabs; '...' and "..." group words, a backslash
// outside single quotes takes the next character literally. Nothing is expanded.
std::optional<std::vector<std::string>> splitCommandWords(std::string_view text,
                                                          std::string* error);

// How long a device may keep a write (or a print command its end) waiting before the
// operation fails; real time, since the other side is outside the program.
void setDeviceTimeoutMs(int ms);
int deviceTimeoutMs();

}  // namespace plat
