// The one output device every text protocol is written to: the standard device of the task, the
// printer, a disk file (new or appended) or another device; the dialog that chooses and opens
// it, the matching close, and the configuration protocol of the System menu.
#pragma once

#include <string>

#include "platform/dos/dos_file.h"

namespace merak {

// Open modes of chooseOutputDevice.
namespace outputMode {
constexpr int dialog = 0;
constexpr int rewrite = 1;  // create or truncate
constexpr int append = 2;   // append; a file not there is created
}  // namespace outputMode

// Blanks trimmed at both ends. A device name (" prn " or "lpt1:") is upper-cased; a file name
// keeps its case, since Linux names differ by case.
std::string normaliseDeviceName(const std::string& name);

// deviceName is the proposed standard (callers pass protocolDevice); it comes back normalised,
// and changed when the user chose "Zmena standard.". Mode 0 shows the dialog; modes 1 and 2
// open deviceName without asking. error: 0 the file is open for writing, -1 cancelled, else the
// I/O result (nothing is open then).
void chooseOutputDevice(plat::TextFile& file, std::string& deviceName, int mode, int& error);
void closeOutputDevice(plat::TextFile& file, int& error);
// The name chooseOutputDevice last opened (the standard, "PRN", a file or a device).
const std::string& lastOutputDeviceName();

// The standard device came from a task file, not from the user: before it is first opened
// without the dialog, a file (not a device) must be confirmed. The task reader calls this;
// choosing or confirming the standard in the dialog clears it.
void protocolDeviceFromFile();
bool protocolDeviceNeedsConfirmation();
// The user set the standard device himself (the settings file, a new task).
void protocolDeviceFromUser();

// The disk-file mask remembered for the run ("all files of the current directory" at first).
const std::string& outputDeviceMask();
// What the device remembers back to a fresh program's: the mask, the last name opened, and a
// standard device that needs no confirmation.
void resetOutputDevice();

// The System menu's "Protokol konfigur.".
void writeConfigurationProtocol();
// The text of the protocol up to the channels (for the protocol and its tests).
std::string configurationProtocolHead();
// The lines of one channel: its number and hardware line, then the details.
std::string configurationProtocolChannel(int ch);

}  // namespace merak
