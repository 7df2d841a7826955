/*
 * Runs each part's own reset in turn, then sets excitationStep back to playExcitationOutputs,
 * whatever step was installed before.
 */
#include "acquisition/acquisition_reset.h"

#include "acquisition/converter.h"
#include "acquisition/digital_meter.h"
#include "acquisition/oscilloscope.h"
#include "acquisition/tick.h"
#include "excitation/excitation_output.h"

namespace merak {

void resetAcquisitionState() {
  removeKeyStop();
  resetAcquisition();
  resetDigitalMeter();
  resetScopeSettings();
  excitationStep = playExcitationOutputs;
}

}  // namespace merak
