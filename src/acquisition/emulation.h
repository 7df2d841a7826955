// Signals measured without a card: sawtooth and square waves from the running clock, a loop-back
// of the excitation outputs, and noise on the inputs above them.
#pragma once

#include <cstdint>

namespace merak {

// The level of emulated input `input` (the low byte of a controlWord) now; 0 without emulation.
int16_t emulateSample(uint8_t input);
// What writeDa sent to excitation output `output` last (the loop-back reads it).
void noteExcitationValue(int output, int32_t value);
int32_t lastExcitationValue(int output);
// Seeds the noise, so tests see the same values every time.
void seedEmulationNoise(uint32_t seed);
void resetEmulation();

}  // namespace merak
