// The one output device every text protocol is written to: the standard device of the task, the
// printer, a disk file (new or appended) or another device; the dialog that chooses and opens
// it, the matching close, and the configuration protocol of the System menu.
#pragma once

#include <string>

#include "platform/dos/dos_file.h"
#include "task/protocol_device.h"

namespace merak {

// Open modes of chooseOutputDevice.
namespace outputMode {
constexpr int dialog = 0;
constexpr int rewrite = 1;  // create or truncate
constexpr int append = 2;   // append; a file not there is created
}  // namespace outputMode

// deviceName is the proposed standard (callers pass protocolDevice); it comes back normalised,
// and changed when the user chose "Zmena standard.". Mode 0 shows the dialog; modes 1 and 2
// open deviceName without asking. error: 0 the file is open for writing, -1 cancelled, else the
// I/O result (nothing is open then).
void chooseOutputDevice(plat::TextFile& file, std::string& deviceName, int mode, int& error);
void closeOutputDevice(plat::TextFile& file, int& error);
// The name chooseOutputDevice last opened (the standard, "PRN", a file or a device).
const std::string& lastOutputDeviceName();

// The disk-file mask remembered for the run ("all files of the current directory" at first).
const std::string& outputDeviceMask();
// What the dialog remembers back to a fresh program's: the mask and the last name opened
// (where the standard came from is the task's, reset with it).
void resetOutputDevice();

// The System menu's "Protokol konfigur.".
void writeConfigurationProtocol();
// The text of the protocol up to the channels (for the protocol and its tests).
std::string configurationProtocolHead();
// The lines of one channel: its number and hardware line, then the details.
std::string configurationProtocolChannel(int ch);

}  // namespace merak
