// The real I/O ports of an x86 PC, reached through ioperm windows.
//
// Only the windows the driver opens are usable, and only bases the user allowed on the command
// line may be opened, so a base address typed in a dialog or read from a task file cannot reach
// the disk, serial or video ports. ioperm needs CAP_SYS_RAWIO (for example
// `setcap cap_sys_rawio+ep merak`); the program never needs to run as root. The kernel's
// windows for all allowed bases are opened while the command line is read, before any other
// thread starts (threads inherit them), and the capability is dropped right after.
#pragma once

#include "platform/io_bus/io_bus.h"

namespace plat {

// Makes a RawPortBus the program's bus, with the allowed bases (a list such as "0x220,0x378").
// Returns an error text, empty on success.
std::string useRawPorts(const std::string& allowedBases);

// The reason for an errno of ioperm.
PortRefusal portRefusalOf(int errorNumber);

// True where this build can reach real ports at all (x86 Linux).
bool rawPortsAvailable();

}  // namespace plat
