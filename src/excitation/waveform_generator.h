// Synthetic signals written into the samples of a channel: the waveforms with their linear
// sweeps of amplitude, offset and frequency, and the ways a generated value meets the sample
// already there.
#pragma once

#include <cstdint>

namespace merak {

enum Waveform : int16_t {
  kSine = 1, kSquare = 2, kRisingSaw = 3, kFallingSaw = 4, kTriangle = 5, kExponential = 6,
  kWhiteNoise = 7,
};
enum CombineMode : int16_t { kReplace = 1, kAdd = 2, kSubtract = 3, kMultiply = 4, kDivide = 5 };

// The generator's settings; they live for the program run.
struct GeneratorParameters {
  int16_t waveform = kSine;
  int16_t combineMode = kReplace;
  double amplitudeFrom = 1.0, amplitudeTo = 1.0;
  double offsetFrom = 0.0, offsetTo = 0.0;
  double frequencyFrom = 1.0, frequencyTo = 1.0;  // Hz, swept linearly across the block
  double phaseShift = 0.0;                        // periods, 0..1
  double expCoefficient = 0.0, expConstant = 1.0;  // e^(k t + q)
};
extern GeneratorParameters generator;
void resetGenerator();

// The white noise: a small seedable generator, so a run in virtual time repeats exactly.
void seedNoise(uint64_t seed);
// Uniform in [0, 1).
double nextNoise();
// Seeds from the program's clock (virtual time gives the same seed for the same script).
void seedNoiseFromClock();

// The value at t seconds from the start of the block, c the fraction of the block (0 at its
// first sample, 1 at its last), for the current settings.
double waveformValue(double t, double c);

// value meets the sample ch[index] by generator.combineMode, in physical units with the dB
// presentation off; the result saturates at the converter's range. Indexes outside the samples
// the channel holds are left alone.
void combineSample(int ch, int32_t index, double value);

// Fills the block of currentChannel. Shows the aliasing warning and the progress help line.
void generateBlock();
// The same without any screen output (the calculation alone).
void fillBlock(int ch, int32_t first, int32_t last, double rate);

}  // namespace merak
