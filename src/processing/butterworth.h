// Recursive Butterworth filters: design of the second-order sections and the cascade that runs
// them in place over a block of levels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "processing/sample_levels.h"

namespace merak {

constexpr int kMaxButterworthOrder = 20;
constexpr int kMaxSections = 10;

// Sections 1..sectionCount (index 0 unused, as the section rows hold the filter input there).
// An all-pole design runs each section as G * input - a1 * y1 - a2 * y2; the others use the
// numerators b0, b1, b2 on the section inputs.
struct ButterworthDesign {
  int sectionCount = 0;
  bool allPole = true;
  double gain = 1.0;
  std::array<double, kMaxSections + 1> a1{}, a2{}, b0{}, b1{}, b2{};
};

// Power gain of one section at f (relative to fs) in dB: 10 log10(|N|^2 / |Q|^2 + 1E-30).
double sectionResponse(double b0, double b1, double b2, double a1, double a2, double f);

// Orders outside 1..20 are brought into that range. fc and the band edges are in Hz; the callers
// make sure 0 < fc < fs / 2 and that the band is not empty.
//   |H|^2 = 1 / (1 + (sin(pi f / fs) / sin(pi fc / fs))^(2 order))        (all-pole)
ButterworthDesign designLowPass(int order, double fc, double fs);
//   |H|^2 = 1 / (1 + (tan(pi fc / fs) / tan(pi f / fs))^(2 order))        (zeros at 0 Hz)
ButterworthDesign designHighPass(int order, double fc, double fs);
// Unity at arccos(cos(pi (f2 - f1)) cos(pi (f2 + f1))) / 2 pi, -3 dB at the band edges.
ButterworthDesign designBandPass(int order, double centre, double halfWidth, double fs);
// Unity at 0 Hz, a notch inside the band.
ButterworthDesign designBandStop(int order, double centre, double halfWidth, double fs);

// Runs the cascade from a zero state over `values`, writing each output in place.
void runCascade(const ButterworthDesign& design, std::span<double> values,
                const ProgressFn& progress = {});

enum class FilterOutcome {
  done,
  refusedFrequency,  // cut-off or centre frequency not above 0
  refusedBand,       // the band between the edges is empty
};

// The filter operations over one channel's block (samples = the block, in place). A cut-off
// above 0.49 fs is first lowered to 0.49 fs in `frequency` itself, which is the task setting.
FilterOutcome butterworthLowPass(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                 double& frequency, int order, const ProgressFn& progress = {});
FilterOutcome butterworthHighPass(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                  double& frequency, int order, const ProgressFn& progress = {});
FilterOutcome butterworthBandPass(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                  double& frequency, double halfWidth, int order,
                                  const ProgressFn& progress = {});
FilterOutcome butterworthBandStop(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                  double& frequency, double halfWidth, int order,
                                  const ProgressFn& progress = {});

}  // namespace merak
