// Words for the DOS I/O result codes every file and device operation returns, and the box that
// shows them.
#pragma once

#include <cstdint>
#include <string>

#include "ui/screen.h"

namespace merak {

// The Czech text for an I/O result code (0 = success); unknown codes get a general text.
std::string ioErrorText(int code);
// "IO Error " + code + ": " + ioErrorText(code).
std::string ioErrorMessage(int code);
// The message in an error box of the given attribute; waits for a key.
void showIoError(int code, uint8_t attribute = attr::error);
// How many I/O errors showIoError has shown in this run (a failed save, read or export).
int ioErrorsShown();

}  // namespace merak
