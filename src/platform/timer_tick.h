// Counter 0 of the interval timer and the handler on its interrupt.
//
// In real time a dedicated thread calls the handler at absolute deadlines of
// divisor / 1193181 s; in virtual time the clock's idle call delivers the ticks. The foreground
// holds an InterruptGuard around whatever a tick must not cut in two (a card's port sequence,
// the run's shared counters); the handler runs under the same lock.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace plat {

// A recursive lock that lends its holder the priority of a real-time thread waiting for it, so
// that the tick never waits behind a foreground thread that the machine's load has preempted.
class InterruptLock {
 public:
  InterruptLock();
  ~InterruptLock();
  InterruptLock(const InterruptLock&) = delete;
  InterruptLock& operator=(const InterruptLock&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

 private:
  pthread_mutex_t mutex_;
};

// Whether this process may run a thread under SCHED_FIFO (root, or CAP_SYS_NICE): then the tick
// thread runs there with its memory locked. Found out once.
bool realTimeScheduling();
// Empty with real-time scheduling; else the note, once for the run, that the tick's timing is
// best-effort.
std::string tickTimingNote();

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

  // Called (from the tick context) when the ticks cannot keep up: the handler still ran when
  // the next tick fell due, on two ticks in a row.
  void setCollisionHandler(Handler handler);
  // A tick that runs one period or more after its time is a collision too. Real ports want
  // this: the card sampled at the wrong moment (or overran). Emulated and simulated cards
  // catch up instead, which keeps their records whole.
  void setLateTicksCollide(bool collide);
  bool lateTicksCollide() const;
  uint64_t ticksDelivered() const;
  uint64_t collisions() const;

  // Virtual time: the time of the next tick, or kForever; deliver every tick due at `now`.
  uint64_t nextDue() const;
  void deliverDue(uint64_t now);

  // The lock that stands for "interrupts disabled".
  InterruptLock& interruptLock() { return lock_; }

  void reset();

 private:
  friend class TickThread;
  void stopThread();
  mutable InterruptLock lock_;
  Handler handler_;
  Handler collisionHandler_;
  uint32_t period_ = 65536;
  uint64_t nextDue_ = UINT64_MAX;
  uint64_t delivered_ = 0;
  uint64_t collisions_ = 0;
  bool installed_ = false;
  bool lateTicksCollide_ = false;
};

TimerTick& timerTick();

class InterruptGuard {
 public:
  InterruptGuard() : lock_(timerTick().interruptLock()) {}

 private:
  std::lock_guard<InterruptLock> lock_;
};

}  // namespace plat
