/*
 * Does the work of a timer tick: tickHandler adds the tick to a scaled clock and, when its
 * countdown runs out, calls excitationStep and then sampleStep, which stores one scan of the A/D
 * channels. A run is steered through the shared runState: its counts and storeStart have to be set
 * before runFlag and samplingActive are raised, and both flags drop when the run ends or a tick
 * collides.
 */
#include "acquisition/tick.h"

#include <algorithm>
#include <array>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "acquisition/emulation.h"
#include "excitation/excitation_output.h"
#include "platform/clock.h"
#include "task/task.h"

namespace merak {
namespace {

// Timer clocks times 32768: a tick adds its divisor × 32768, an emulated burst sample adds
// 1193181 (1/32768 s). The accumulator is this divided by 1193181.
std::atomic<uint64_t> gScaledClock{0};

}  // namespace

RunState runState;
// The excitation buffers are played out from here.
std::function<void()> excitationStep = playExcitationOutputs;

uint32_t clockAccumulator() {
  // The fraction is dropped only from the returned value, not from the stored sum: a divisor of
  // 65536 adds about 1799.8 units per tick, so five ticks read 8998 and not 5 × 1799 = 8995.
  return static_cast<uint32_t>(gScaledClock.load(std::memory_order_relaxed) / plat::kPitHz);
}

void advanceClockAccumulator(uint32_t units) {
  gScaledClock.fetch_add(uint64_t{units} * plat::kPitHz, std::memory_order_relaxed);
}

void resetClockAccumulator() { gScaledClock.store(0); }

void resetRunState() {
  runState.runFlag = false;
  runState.samplingActive = false;
  runState.runStatus = 0;
  runState.runCount = 0;
  runState.targetCount = 0;
  runState.preStartCountdown = 0;
  runState.tickBusy = false;
  runState.tickCountdown = 1;
  runState.storeStart = 0;
}

void sampleStep() {
  if (!runState.runFlag) return;
  if (runState.preStartCountdown > 0) {
    --runState.preStartCountdown;
    return;
  }
  if (!runState.samplingActive) return;
  int32_t cell = runState.storeStart + runState.runCount;
  int count = std::clamp<int>(task.adChannelCount, 0, kMaxAdChannels);
  auto store = [&](int ch, int16_t level) {
    std::span<int16_t> samples = channelSamples(ch);
    if (cell >= 0 && static_cast<std::size_t>(cell) < samples.size())
      samples[static_cast<std::size_t>(cell)] = level;
  };
  driver.conversionTimedOut = false;
  if (!converter.cardValid) {
    for (int ch = 1; ch <= count; ++ch)
      store(ch, emulateSample(static_cast<uint8_t>(task.channelTable[ch].controlWord)));
  } else if (family == kFamilyPca1226) {
    std::array<int16_t, kMaxAdChannels> words{};
    finishScan(std::span<int16_t>(words).first(static_cast<std::size_t>(count)), true);
    // Channels are numbered from 1, the scanned words from 0.
    for (int ch = 1; ch <= count; ++ch) store(ch, words[static_cast<std::size_t>(ch - 1)]);
  } else {
    for (int ch = 1; ch <= count; ++ch) {
      const ChannelRecord& rec = task.channelTable[ch];
      driver.settlingCount = static_cast<uint16_t>(settlingConstant(rec.controlWord));
      writeDigitalOut(static_cast<uint8_t>(rec.digitalOut));
      store(ch, convertOne(rec.controlWord));
    }
  }
  int32_t done = ++runState.runCount;
  // A lost conversion or a full store ends the run short, which the run reports.
  bool full = cell + 1 >= task.maxSamplesPerChannel;
  // With room for 1000 samples and storeStart 990, the scan stored at cell 999 ends the run after
  // 10 scans, even if targetCount is 50.
  if (done >= runState.targetCount || driver.conversionTimedOut || full) {
    runState.runFlag = false;
    runState.samplingActive = false;
  }
}

void tickHandler() {
  if (runState.tickBusy.exchange(true)) {
    tickCollision();
    runState.tickBusy = false;
    return;
  }
  // The timer chip counts a loaded 0 as 65536 clocks.
  uint32_t divisor = converter.pitDivisor == 0 ? 65536u : converter.pitDivisor;
  gScaledClock.fetch_add(uint64_t{divisor} * 32768, std::memory_order_relaxed);
  // With a divider of 4 the steps below run on every fourth uncollided tick, while the clock has
  // already advanced for this one.
  if (runState.tickCountdown > 1) {
    --runState.tickCountdown;
  } else {
    runState.tickCountdown = std::max<uint16_t>(converter.tickDivider, 1);
    excitationStep();
    sampleStep();
  }
  runState.tickBusy = false;
}

void tickCollision() {
  runState.runFlag = false;
  runState.samplingActive = false;
  runState.runStatus = kRunStatusCollision;
}

}  // namespace merak
