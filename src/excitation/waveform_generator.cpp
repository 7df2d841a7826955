/*
 * Computes a test signal sample by sample and merges it into a channel's stored levels.
 * generateBlock seeds the noise and hands the block to fillBlock, which turns each index into a
 * time and a block fraction, gets a physical value from waveformValue and passes it to
 * combineSample for conversion and storage. The settings are read from the shared generator record
 * at every sample, so they must be in place before the fill starts.
 */
#include "excitation/waveform_generator.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <span>

#include "platform/clock.h"
#include "task/task.h"
#include "ui/messages.h"

namespace merak {
namespace {

// splitmix64: tiny, fast, and the same sequence on every platform.
uint64_t gNoiseState = 0x2545F4914F6CDD1Dull;

uint64_t nextNoiseBits() {
  uint64_t z = (gNoiseState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

GeneratorParameters generator;

// Seeding with 0 puts the noise state back to its start value, because seedNoise xors the seed
// with that same constant.
void resetGenerator() {
  generator = GeneratorParameters{};
  seedNoise(0);
}

void seedNoise(uint64_t seed) { gNoiseState = seed ^ 0x2545F4914F6CDD1Dull; }

// The top 53 bits fit a double's mantissa exactly, so the largest result is 1 - 2^-53 and 1 itself
// is not reached.
double nextNoise() { return static_cast<double>(nextNoiseBits() >> 11) * 0x1.0p-53; }

void seedNoiseFromClock() {
  uint64_t seed = plat::clock().now();
  if (!plat::clock().isVirtual())
    seed ^= static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
  seedNoise(seed);
}

double waveformValue(double t, double c) {
  const GeneratorParameters& g = generator;
  // The half makes the phase the integral of the swept frequency: from 10 to 20 Hz over 2 s, at t
  // = 1 and c = 0.5 the phase is 12.5 periods and its slope is 15 Hz.
  const double u = (g.frequencyFrom + (g.frequencyTo - g.frequencyFrom) * c / 2) * t + g.phaseShift;
  const double f = u - std::floor(u);
  double w;
  switch (g.waveform) {
    case kSquare: w = f < 0.5 ? 1.0 : 0.0; break;
    case kRisingSaw: w = f; break;
    case kFallingSaw: w = 1.0 - f; break;
    case kTriangle: w = f < 0.5 ? 2 * f : 2 * (1 - f); break;
    case kExponential: w = std::exp(g.expCoefficient * t + g.expConstant); break;
    case kWhiteNoise: w = nextNoise() - 0.5; break;
    default: w = std::sin(2 * std::numbers::pi * u); break;
  }
  const double amplitude = g.amplitudeFrom + c * (g.amplitudeTo - g.amplitudeFrom);
  const double offset = g.offsetFrom + c * (g.offsetTo - g.offsetFrom);
  // An overflowing exponential times a zero amplitude is no number; zero times anything is 0.
  if (amplitude == 0) return offset;
  return amplitude * w + offset;
}

void combineSample(int ch, int32_t index, double value) {
  if (!ChannelTable::valid(ch)) return;
  std::span<int16_t> samples = channelSamples(ch);
  if (index < 0 || static_cast<std::size_t>(index) >= samples.size()) return;
  ChannelRecord& rec = task.channelTable[ch];
  const int16_t decibels = rec.decibels;
  rec.decibels = 0;
  // The tick may be playing this buffer: the sample is read and stored whole.
  std::atomic_ref<int16_t> cell(samples[static_cast<std::size_t>(index)]);
  const double s = levelToPhysical(rec, cell.load(std::memory_order_relaxed));
  double v;
  switch (generator.combineMode) {
    case kAdd: v = s + value; break;
    case kSubtract: v = s - value; break;
    case kMultiply: v = s * value; break;
    // A zero divisor gives a huge value, which the conversion to a level then brings to the end of
    // the range.
    case kDivide: v = value != 0 ? s / value : (s > 0 ? 1e30 : -1e30); break;
    default: v = value; break;
  }
  cell.store(physicalToLevel(rec, v), std::memory_order_relaxed);
  rec.decibels = decibels;
}

void fillBlock(int ch, int32_t first, int32_t last, double rate) {
  const int64_t n = static_cast<int64_t>(last) - first;
  const double step = n <= 0 ? 1.0 : 1.0 / static_cast<double>(n);
  // Without a usable rate the time runs in samples.
  if (!(rate > 0) || !std::isfinite(rate)) rate = 1.0;
  // The counter has 64 bits because last may be INT32_MAX, where ++k on an int32_t would overflow.
  for (int64_t k = first; k <= last; ++k) {
    const double i = static_cast<double>(k - first);
    combineSample(ch, static_cast<int32_t>(k), waveformValue(i / rate, i * step));
  }
}

void generateBlock() {
  seedNoiseFromClock();
  if (0.5 * task.viewRate < generator.frequencyFrom)
    errorBox("Frekvence signalu je vysoka! Objevi se aliasing.");
  statusLine(" Vypocet funkcniho prubehu...");
  fillBlock(task.currentChannel, task.blockStart, task.blockEnd, task.viewRate);
  task.taskModified = true;
}

}  // namespace merak
