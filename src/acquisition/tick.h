// The timer tick's contract: the run state it shares with the foreground, the clock accumulator,
// and the handler initConverter installs on counter 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace merak {

struct RunState {
  std::atomic<bool> runFlag{false};
  std::atomic<bool> samplingActive{false};
  std::atomic<int> runStatus{0};  // 3 after a tick collision
  std::atomic<int32_t> runCount{0};
  std::atomic<int32_t> targetCount{0};
  std::atomic<int32_t> preStartCountdown{0};
  std::atomic<bool> tickBusy{false};
  uint16_t tickCountdown = 1;
  // First sample index the run stores at (the channels' sampleCount when it started).
  int32_t storeStart = 0;
};
extern RunState runState;

constexpr int kRunStatusCollision = 3;

// The clock in units of 1/32768 s. It counts the exact timer clocks of every tick (plus the
// emulated samples of a burst), so it never freezes at short divisors nor drifts at long ones.
uint32_t clockAccumulator();
// Rychly emulation: one 1/32768 s unit per emulated sample.
void advanceClockAccumulator(uint32_t units);
void resetClockAccumulator();

// The work of one tick after the countdown: the excitation step, then sampleStep. The excitation
// output binds its step here.
extern std::function<void()> excitationStep;
void sampleStep();

// The handler on counter 0.
void tickHandler();
// A tick fell due while the previous one still ran: the run stops with the collision status.
void tickCollision();

void resetRunState();

}  // namespace merak
