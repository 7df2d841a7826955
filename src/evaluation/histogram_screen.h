// The histogram screen of the current channel: the outline of the counts over value and count
// axes, a class cursor with its readout, rubber-band zoom, smoothing on a key, hardcopy, the
// printed cursor line and the protocol listings; and the histogram parameter dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

namespace merak {

// The histogram of currentChannel over samples start..end on the graphics screen; back in text
// mode afterwards. Nothing is shown when the channel holds no samples or the block is too short.
void runHistogram(int32_t start, int32_t end);

// " Parametry histogramu ".
void histogramParameterDialog();

// The protocol header of the histogram of `channel` over start..end (as `histogram` holds it).
std::vector<std::string> histogramHeaderLines(int channel, int32_t start, int32_t end);
// Writes the header; the I/O result of the first failing line (0 when all went out).
int writeHistogramHeader(plat::TextFile& file, int channel, int32_t start, int32_t end);

// The listings of the protocol menu, each on a device chosen by the user.
void listHistogramFixed(int channel, int32_t start, int32_t end);
void listHistogramSelected(int channel, int32_t start, int32_t end);
void listHistogramHeaderOnly(int channel, int32_t start, int32_t end);

}  // namespace merak
