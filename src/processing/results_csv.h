// Numeric results of the processing screens as CSV tables with their units: they compute with
// the task's settings exactly as the screens do, so the screen and the command line agree.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// Lines of the spectrum of samples start..end of channel ch (frequency, value, and the phase of
// a single segment). Returns the I/O result; 100 when the block is too short for a spectrum.
int writeSpectrumCsv(int ch, int32_t start, int32_t end, const std::string& path);
// The spectrum as it is now (smoothed on the screen, say), computed before over start..end.
int writeSpectrumResultCsv(int ch, int32_t start, int32_t end, const std::string& path);
// The statistical parameters of the block. 100 when it holds fewer than 3 samples.
int writeStatisticsCsv(int ch, int32_t start, int32_t end, const std::string& path);

}  // namespace merak
