// The graphics spectrum screen: the amplitude (and phase) plot of the block's spectrum with its
// cursor, zoom, scaling keys, smoothing, print line, hardcopy and text protocols.
#pragma once

#include <cstdint>

namespace merak {

// Screen position of the cursor readout box.
extern int16_t readoutBoxX, readoutBoxY;

// The analysis-menu entry: from text mode to graphics and back.
void openSpectrum(int32_t left, int32_t right);
// For currentChannel, in graphics mode (the channel graph calls it directly).
void runSpectrumScreen(int32_t left, int32_t right);

}  // namespace merak
