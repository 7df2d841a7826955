// The task's standard protocol device as a name, and where it came from: the dialog that
// chooses and opens it is task_dialogs/output_device.h.
#pragma once

#include <string>

namespace merak {

// Blanks trimmed at both ends. A device name (" prn " or "lpt1:") is upper-cased; a file name
// keeps its case, since Linux names differ by case.
std::string normaliseDeviceName(const std::string& name);

// The standard device came from a task file, not from the user: before it is first opened
// without the dialog, a file (not a device) must be confirmed. The task reader calls this;
// choosing or confirming the standard in the dialog clears it.
void protocolDeviceFromFile();
bool protocolDeviceNeedsConfirmation();
// The user set the standard device himself (the settings file, a new task).
void protocolDeviceFromUser();

// Where the standard came from, back to the user (the start of a program).
void resetProtocolDeviceOrigin();

}  // namespace merak
