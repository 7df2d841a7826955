// The statistics of the block on the screen and as a protocol, and the protocol header the
// stationarity test shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

namespace merak {

// The analysis-menu entry: currentChannel and the block; a block of fewer than three samples
// shows nothing.
void showStatistics();

// The header lines of a protocol over samples left..right of channel ch.
std::vector<std::string> protocolHeaderLines(int ch, int32_t left, int32_t right);

// Chooses the device and asks whether the header goes first. Returns -1 when nothing is open
// (cancelled, or an opening error that has been reported), otherwise the I/O result of writing
// the header (0 when the caller may go on), with the device open.
int writeProtocolHeader(int ch, int32_t left, int32_t right, plat::TextFile& file);

// Closes the device and reports the first error of the protocol (code, or the close).
void finishProtocol(plat::TextFile& file, int code);

// The protocol of the last computeStatistics.
void writeStatisticsProtocol(int ch, int32_t left, int32_t right);

}  // namespace merak
