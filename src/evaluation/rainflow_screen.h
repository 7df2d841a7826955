// The rainflow screens of a channel: the menu with the parameter table below it, the
// two-parameter, amplitude and maxima/minima tables, their protocols, and the shared protocol
// header the fatigue-life protocol uses too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

namespace merak {

// The rainflow menu of `channel` over samples start..end; returns at once for 25 samples or fewer.
void rainflowMenu(int channel, int32_t start, int32_t end);

// The parameter and material table in the lower window; edits the channel's record.
void rainflowParameterTable(int channel);
// Its rows as shown.
std::vector<std::string> rainflowParameterRows(int channel);

// Chooses the device and writes the header of the counted block (a question decides whether).
// status: 0 the device is open for the protocol, -1 cancelled, else the I/O result (reported).
void writeRainflowHeader(plat::TextFile& file, int& status);
std::vector<std::string> rainflowHeaderLines(int channel, int32_t first, int32_t last, double rate);

// The protocol bodies over the tables of the last count.
std::string halfLevelWidthText(const std::string& unit);
std::vector<std::string> maximaMinimaProtocolLines(const std::string& unit);
std::vector<std::string> amplitudeProtocolLines(const std::string& unit);
std::vector<std::string> twoParameterProtocolLines(const std::string& unit);
// Writes lines, stopping at the first I/O error; closes the device and reports a failure.
void finishRainflowProtocol(plat::TextFile& file, const std::vector<std::string>& lines);

// The channel whose block the rainflow screens work on.
extern int rainflowChannel;

}  // namespace merak
