/*
 * Computes each level on demand from the clock and the input number, without a stored waveform.
 * The state kept is the last value of each excitation output, in atomics, and a noise generator
 * behind a mutex. An output reads back as 0 until noteExcitationValue() has stored a value for it.
 */
#include "acquisition/emulation.h"

#include <array>
#include <mutex>
#include <random>

#include "acquisition/card_catalogue.h"
#include "acquisition/tick.h"
#include "task/task.h"

namespace merak {
namespace {

std::array<std::atomic<int32_t>, 8> gLastDa{};
std::mt19937 gNoise{1};
std::mutex gNoiseLock;

int16_t squareWave(int phase) { return phase < 1024 ? 3072 : 1024; }

}  // namespace

void noteExcitationValue(int output, int32_t value) {
  if (output >= 0 && output < static_cast<int>(gLastDa.size()))
    gLastDa[static_cast<std::size_t>(output)].store(value, std::memory_order_relaxed);
}

int32_t lastExcitationValue(int output) {
  if (output < 0 || output >= static_cast<int>(gLastDa.size())) return 0;
  return gLastDa[static_cast<std::size_t>(output)].load(std::memory_order_relaxed);
}

void seedEmulationNoise(uint32_t seed) {
  std::lock_guard lock(gNoiseLock);
  gNoise.seed(seed);
}

void resetEmulation() {
  for (auto& v : gLastDa) v.store(0);
  seedEmulationNoise(1);
}

int16_t emulateSample(uint8_t input) {
  if (!converter.emulation) return 0;
  // Gives a phase of 0..2047, so input 0 rises from 1024 to 3071 and starts again.
  int c = static_cast<int>((clockAccumulator() & 0x7FFF) / 16);
  int a = input & 0x3F;
  int outputs = task.daChannelCount + 7;
  // Inputs past the last signal repeat the list with noise: with 2 DA channels there are 9
  // signals, and input 10 gives signal 1, which is 2048 plus or minus 150.
  int m = a % outputs;
  int level;
  switch (m) {
    case 0: level = c + 1024; break;
    case 1: level = 2048; break;
    case 2: level = ((c << 1) & 0x7FF) + 1024; break;
    case 3: level = ((c << 3) & 0x7FF) + 1024; break;
    case 4: level = squareWave(c); break;
    case 5: level = squareWave((c << 2) & 0x7FF); break;
    case 6: level = squareWave((c << 3) & 0x7FF); break;
    case 7:
    case 8:
    case 9:
    case 10: level = lastExcitationValue(m - 7); break;
    default: level = c; break;
  }
  if (a >= outputs) {
    std::lock_guard lock(gNoiseLock);
    level += std::uniform_int_distribution<int>(-150, 150)(gNoise);
  }
  return static_cast<int16_t>(level);
}

}  // namespace merak
