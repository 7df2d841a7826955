// The measure menu: the measurement run, the oscilloscope, discarding the samples, the
// measurement parameters, the converter settings and the meter.
#pragma once

namespace merak {

extern const char* const kMeasureMenuItems;

// Runs until Esc.
void measureMenu();

}  // namespace merak
