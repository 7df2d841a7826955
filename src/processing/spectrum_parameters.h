// The dialog of the frequency-analysis parameters.
#pragma once

#include <cstdint>
#include <string>

namespace merak {


void editSpectrumSettings();

// The value text the dialog shows on row 1..12.
std::string spectrumSettingText(int row);

}  // namespace merak
