// The acquisition's remembered state back to what the program starts with.
#pragma once

namespace merak {

// No timer handler and no key stop; the default converter, its run state and emulation; the
// meter's and the live views' settings.
void resetAcquisitionState();

}  // namespace merak
