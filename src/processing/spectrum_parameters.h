// The dialog of the frequency-analysis parameters.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// Row of the dialog last used (1..12), kept for the run.
extern int16_t spectrumDialogRow;

void editSpectrumSettings();

// The value text the dialog shows on row 1..12.
std::string spectrumSettingText(int row);

}  // namespace merak
