// The processing's remembered state back to what the program starts with.
#pragma once

namespace merak {

// Filter, spectrum, listing and statistics-log settings, the last results, where the data
// views and the spectrum screen's readout stood.
void resetProcessingState();

}  // namespace merak
