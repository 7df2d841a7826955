// The spectrum of a task channel's block, with the task's spectrum settings, and the values,
// units and line frequencies the spectrum screens show for it.
#pragma once

#include <cstdint>
#include <string>

#include "processing/fft_spectrum.h"

namespace merak {

// The channel and its sample rate (viewRate) of the last computeSpectrum; spectrumValue and
// the line frequencies refer to them.
extern int16_t spectrumChannel;
extern double spectrumRate;

// Fills spectrumResult from samples left..right of channel ch (the caller has clamped the block,
// right - left >= 20) with spectrumSettings, spectrumWindow, windowGainCorrection,
// weightingFilter and rmsSpectrum. While it works, the progress texts appear at the top-left
// corner of the graphics screen, when one is open, at most once per displayed frame; the last
// one always.
void computeSpectrum(int ch, int32_t left, int32_t right);

// The value shown for a line amplitude: spectrumKind, amplitudeAxis, the RMS factor and the
// channel's decibel reference.
double spectrumValue(double amplitude);
// The channel's unit, with "^2" for power and "^2/Hz" for density, or "dB" on the decibel axis.
std::string spectrumUnitText();

// k / N * fs, and back to the nearest line.
double lineFrequency(int k);
int lineOfFrequency(double f);

// One more smoothing pass over spectrumResult.
void smoothSpectrum();

}  // namespace merak
