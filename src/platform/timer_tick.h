// Counter 0 of the interval timer and the handler on its interrupt.
//
// In real time a dedicated thread calls the handler at absolute deadlines of
// divisor / 1193181 s; in virtual time the clock's idle call delivers the ticks. The foreground
// holds an InterruptGuard around whatever a tick must not cut in two (a card's port sequence,
// the run's shared counters); the handler runs under the same lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace plat {

class TimerTick {
 public:
  using Handler = std::function<void()>;

  // Installs the handler and starts ticking at the programmed rate.
  void install(Handler handler);
  // Stops ticking and removes the handler (never from inside the handler); the BIOS rate (divisor 0) is programmed again.
  void remove();
  bool installed() const;

  // Counter 0 divisor; 0 means 65536 as on the chip.
  void program(uint16_t divisor);
  uint32_t period() const;  // in timer input clocks

  // Called (from the tick context) when a tick fell due while the previous one still ran.
  void setCollisionHandler(Handler handler);
  uint64_t ticksDelivered() const;
  uint64_t collisions() const;

  // Virtual time: the time of the next tick, or kForever; deliver every tick due at `now`.
  uint64_t nextDue() const;
  void deliverDue(uint64_t now);

  // The lock that stands for "interrupts disabled".
  std::recursive_mutex& interruptLock() { return lock_; }

  void reset();

 private:
  friend class TickThread;
  void stopThread();
  mutable std::recursive_mutex lock_;
  Handler handler_;
  Handler collisionHandler_;
  uint32_t period_ = 65536;
  uint64_t nextDue_ = UINT64_MAX;
  uint64_t delivered_ = 0;
  uint64_t collisions_ = 0;
  bool installed_ = false;
};

TimerTick& timerTick();

class InterruptGuard {
 public:
  InterruptGuard() : lock_(timerTick().interruptLock()) {}

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

}  // namespace plat
