#include "excitation/excitation_output.h"

#include <algorithm>
#include <span>

#include "acquisition/card_driver.h"
#include "acquisition/emulation.h"
#include "platform/timer_tick.h"

namespace merak {

std::array<std::atomic<uint8_t>, kMaxDaChannels> daOutputMode{};
std::array<std::atomic<int32_t>, kMaxDaChannels> daPosition{};

int32_t daLastValue(int output) { return lastExcitationValue(output); }

namespace {

// The next value of output j when it plays, advancing its position; false when it is off or
// has nothing to play.
bool nextOutputValue(int j, int16_t& value) {
  auto slot = static_cast<std::size_t>(j);
  if ((daOutputMode[slot].load(std::memory_order_relaxed) & 1) == 0) return false;
  int ch = excitationChannelOfOutput(j);
  std::span<int16_t> buffer = channelSamples(ch);
  // The foreground may have just shortened the buffer (a new size, a deletion): a position
  // at or past the defined count wraps before it is read, never reads past the buffer.
  int32_t count = std::min<int32_t>(task.channelTable[ch].definedCount,
                                    static_cast<int32_t>(buffer.size()));
  if (count < 1) return false;
  int32_t pos = daPosition[slot].load(std::memory_order_relaxed);
  if (pos < 0 || pos >= count) pos = 0;
  // The generator may be writing the same buffer: each sample is read whole.
  value = std::atomic_ref<int16_t>(buffer[static_cast<std::size_t>(pos)]).load(std::memory_order_relaxed);
  ++pos;
  daPosition[slot].store(pos >= count ? 0 : pos, std::memory_order_relaxed);
  return true;
}

}  // namespace

void playExcitationOutputs() {
  int outputs = std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels);
  for (int j = 0; j < outputs; ++j) {
    int16_t value = 0;
    // Without a card writeDa only notes the value for the emulation's loop-back.
    if (nextOutputValue(j, value)) writeDa(j, value);
  }
}

void nextExcitationFrame(std::span<int16_t> frame) {
  int outputs = std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels);
  for (std::size_t j = 0; j < frame.size(); ++j) {
    int16_t value = 0;
    frame[j] = static_cast<int>(j) < outputs && nextOutputValue(static_cast<int>(j), value) ? value : int16_t{0};
  }
}

void restartExcitation() {
  plat::InterruptGuard guard;
  for (auto& p : daPosition) p.store(0, std::memory_order_relaxed);
}

void resetExcitationOutputs() {
  plat::InterruptGuard guard;
  for (auto& m : daOutputMode) m.store(0, std::memory_order_relaxed);
  for (auto& p : daPosition) p.store(0, std::memory_order_relaxed);
}

}  // namespace merak
