// The measurement parameters: their dialog (start model, samples per run, reset, delays, channel
// synchronisation, excitation output modes) and the summary box beside the measure menu.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// Samples per channel a run may ask for: the configuration file keeps no more than this.
constexpr int32_t kMaxSamplesPerRun = 200000;


void measurementParametersDialog();
// The box at columns 40..79 from row 3; it stays on the screen until the menu redraws it.
void measurementSummaryBox();

// The words the dialog and the box show.
std::string startModeWord(int mode);
std::string daOutputModeWord(uint8_t mode);

}  // namespace merak
