// Line spectrum of a block of one channel: segments of N samples (a power of two, 64..4096),
// optional centring, a window, a 16-bit fixed-point real FFT, averaging over the segments,
// smoothing, sound-level weighting and the phase of single spectra; and how a line amplitude is
// turned into the value the spectrum screens show.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "task/analysis_settings.h"

namespace merak {

struct SpectrumResult {
  int16_t segmentLength = 0;  // N
  int16_t lineCount = 0;      // N / 2; line k lies at k fs / N
  std::vector<float> lineAmplitude;  // physical units; the mean for line 0
  std::vector<float> linePhase;      // degrees, only for a single segment
  // linePhase in double, which the smoothing works on: a difference of neighbours within a
  // float's rounding of +-180 would otherwise land on the wrong side of the seam.
  std::vector<double> exactPhase;
  // 32 bits: one segment per sample of the longest block the pool holds still fits.
  int32_t segmentCount = 0;
  int32_t smoothingDone = 0;
  double maxAmplitude = 0;
  double sampleScale = 1;  // physical units per FFT unit of the current segment
  double rmsFactor = 1;
};
extern SpectrumResult spectrumResult;

// Everything a computation reads, so it can run without a task.
struct SpectrumInput {
  SpectrumSettings settings;
  int16_t window = 0;
  bool gainCorrection = false;
  int16_t weighting = 0;  // 0 none, 1 A, 2 B, 3 C
  bool rms = false;
  int32_t zeroLevel = 0;
  double sensitivity = 1.0;
  double fs = 500.0;
};

// Progress texts for the top-left corner of the graphics screen.
using SpectrumStatusFn = std::function<void(const std::string& text)>;

// Segment length for a block of L samples: the nearest power of two on a log scale for the
// automatic choice, else 2^(choice + 6); always 64..4096.
int spectrumSegmentLength(int segmentLengthChoice, int64_t blockLength);

// The spectrum of samples[left..right] (right - left >= 20, inside the record) into `out`.
void computeSpectrumOf(std::span<const int16_t> samples, int32_t left, int32_t right,
                       const SpectrumInput& input, SpectrumResult& out,
                       const SpectrumStatusFn& status = {});

// The same spectrum by the plain window and transform, one value at a time: the definition the
// fast path of computeSpectrumOf is checked against, bit for bit.
void computeSpectrumPlainOf(std::span<const int16_t> samples, int32_t left, int32_t right,
                            const SpectrumInput& input, SpectrumResult& out);

// One smoothing pass (the phase too, for a single segment); counts in smoothingDone and keeps
// maxAmplitude the largest line.
void smoothSpectrumOf(SpectrumResult& r);

// Fixed-point real FFT of x (N = x.size(), a power of two 64..4096), in place, for inputs within
// 16 bits. On return x[2k], x[2k+1] hold line k (k < N/2) as 2 X_k / N, line 0 as X_0 / N,
// X_k = sum x_n e^(-j 2 pi k n / N). Every stage halves; sums and products are formed in 32 bits,
// so nothing wraps, and wherever 16-bit arithmetic would not have wrapped the results are its own.
void realFft(std::span<int32_t> x);
// The same transform, bit for bit, for any 16-bit input: the stages go in pairs over
// separate real and imaginary rows, so that the butterflies run in vector registers. The
// spectrum uses this one; realFft above is the plain form it is checked against.
void realFftRadix4(std::span<int32_t> x);

// Weighting curve in dB at f Hz (filter 1 A, 2 B, 3 C), interpolated from the one-third-octave
// table.
double weightingDecibels(int filter, double f);

// Line spectrum values as shown: amplitude (RMS), power or density, linear or in decibels.
struct SpectrumValueContext {
  int16_t spectrumKind = 0;
  int16_t amplitudeAxis = 0;  // 0 linear, 1 logarithmic, 2 decibels
  double rmsFactor = 1;
  double sensitivity = 1;
  double dbReference = 1;
  double dbAtReference = 0;
  double fs = 500;
  int segmentLength = 1024;
};
double spectrumValueOf(double amplitude, const SpectrumValueContext& c);
std::string spectrumUnitTextOf(const std::string& unit, int16_t spectrumKind, int16_t amplitudeAxis);

inline double lineFrequencyOf(int k, int segmentLength, double fs) {
  return static_cast<double>(k) / segmentLength * fs;
}
int lineOfFrequencyOf(double f, int segmentLength, double fs);

}  // namespace merak
