// The BIOS printer service (status, initialise, print one byte) over the device map: printer
// 0..2 is LPT1..LPT3 (see devices.h for where each goes).
//
// The status check opens the printer's target when it is not open yet (for a print command
// that starts the job); every byte is handed on at once, so a file target is never behind.
// A target that cannot be opened reads as not selected with an I/O error; a write that fails
// (a full disk, a print command that ended or failed, a device that stays busy longer than the
// device time-out) gives a time-out, and every later byte too, until the next status check
// opens the target anew. A print job ends with printerEndJob (the command then gets the end
// of its input); the jobs still open end when the program ends.
#pragma once

#include <cstdint>

namespace plat {

namespace lpt {
constexpr uint8_t kTimeOut = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kOutOfPaper = 0x20;
constexpr uint8_t kAcknowledge = 0x40;
constexpr uint8_t kNotBusy = 0x80;
}  // namespace lpt

// BIOS function 2.
uint8_t printerStatus(int port);
// BIOS function 1: ends a job in progress, then reports the status.
uint8_t printerInitialise(int port);
// BIOS function 0.
uint8_t printerPrintByte(int port, uint8_t byte);
// Ends the job in progress; 0, or the I/O code of the failure (160 for a failed command).
int printerEndJob(int port);
void closePrinters();

}  // namespace plat
