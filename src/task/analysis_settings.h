// The histogram and spectrum settings kept with the task: the task file stores them, the
// histogram and spectrum computations read them.
#pragma once

#include <cstdint>

namespace merak {

struct HistogramSettings {
  int16_t histAxesUser = 0;    // 0 automatic interval, 1 user limits
  int16_t histSmoothing = 0;   // passes after counting, 0..99
  int16_t histBarCount = 100;  // n, 10..1024; n + 1 classes
  double histLowerLimit = -100.0;
  double histUpperLimit = 100.0;
  // The "Vyber hodnot" listing and the screen, kept until the program ends.
  double histListFrom = -20000.0;
  double histListTo = 20000.0;
  double histListCountAbove = 0.0;
  int16_t histProtocolChoice = 1;
  int16_t histBoxX = 494, histBoxY = 14;
};
extern HistogramSettings histogramSettings;
void resetHistogramSettings();

inline constexpr int kMinHistBars = 10;
inline constexpr int kMaxHistBars = 1024;

// The spectrum options that live in the task file and for the run (the others are task
// parameters: spectrumWindow, amplitudeAxis, rmsSpectrum, windowGainCorrection, weightingFilter).
struct SpectrumSettings {
  int16_t spectrumKind = 0;         // 0 amplitude, 1 power, 2 power spectral density
  int16_t segmentLengthChoice = 4;  // 1 automatic, 2..6: N = 256 .. 4096
  int16_t segmentStep = 512;        // start-to-start distance of averaged segments
  int16_t centreSegments = 1;       // 1 no, 2 yes
  int16_t smoothingPasses = 0;
  uint8_t averaged = 1;
  uint8_t showPhase = 1;
};
extern SpectrumSettings spectrumSettings;
void initSpectrumSettings();

}  // namespace merak
