/*
 * Resets the generator, the excitation outputs and the generator screen, in that order.
 */
#include "excitation/excitation_reset.h"

#include "excitation/excitation_output.h"
#include "excitation/generator_screen.h"
#include "excitation/waveform_generator.h"

namespace merak {

void resetExcitationState() {
  resetGenerator();
  resetExcitationOutputs();
  resetGeneratorScreen();
}

}  // namespace merak
