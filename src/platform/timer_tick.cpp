#include "platform/timer_tick.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace plat {
namespace {

std::jthread gTickThread;

timespec toTimespec(uint64_t ns) {
  return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

uint64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint64_t threadCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Above every ordinary thread, below the kernel's interrupt threads.
int tickPriority() { return std::min(40, sched_get_priority_max(SCHED_FIFO)); }

bool raisePriority() {
  sched_param p{};
  p.sched_priority = tickPriority();
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

bool probeRealTime() {
  bool allowed = false;
  std::thread([&allowed] { allowed = raisePriority(); }).join();
  return allowed;
}

// The tick must not wait for a page: everything mapped now and later is locked and faulted in
// (the sample pool included). Not under AddressSanitizer, whose shadow mappings are vast.
void lockMemoryOnce() {
#if !defined(__SANITIZE_ADDRESS__)
  static std::once_flag once;
  std::call_once(once, [] { mlockall(MCL_CURRENT | MCL_FUTURE); });  // best effort
#endif
}

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

InterruptLock::InterruptLock() {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&mutex_, &a);
  pthread_mutexattr_destroy(&a);
}

InterruptLock::~InterruptLock() { pthread_mutex_destroy(&mutex_); }

bool realTimeScheduling() {
  static const bool allowed = probeRealTime();
  return allowed;
}

std::string tickTimingNote() {
  if (realTimeScheduling()) return {};
  return "merak: no real-time scheduling for the timer tick (it needs root or CAP_SYS_NICE, e.g. "
         "setcap cap_sys_nice+ep merak): its timing is best-effort; under load ticks may come late, "
         "and every tick that cannot keep up is reported as a collision";
}

// Real-time delivery: absolute deadlines, so lateness never accumulates. The thread sleeps until
// shortly before a deadline and spins the rest: the stretch follows how late the sleeps wake
// (at once upwards, slowly downwards), within 2 us .. 1/1024 of a period (at most 200 us), so that
// spinning never costs more than 0.1 % of a core above 2 us a tick. A wake-up that
// comes late delivers every tick that fell due meanwhile, in order, so no sample is skipped. A
// collision is a handler that cannot keep up: its work outlasted one period on two ticks in a
// row, so the ticks would pile up behind it. One long tick alone is not: this kernel charges
// the interrupt work done on the thread's processor to the thread (it keeps no interrupt time
// apart), and on a virtual machine such a stretch of 50-300 us comes now and then whatever
// the handler does; the ticks it delays are delivered late, in order. A tick so late (a stall
// of the whole machine) that its time no longer means anything is a collision too, and so,
// with a real card, is any tick a period late. After a collision the schedule starts again
// from now.
class TickThread {
 public:
  static constexpr uint64_t kStallNs = 10000000;  // 10 ms
  static constexpr uint64_t kMinSpinNs = 2000, kMaxSpinNs = 200000;

  static void run(std::stop_token stop, TimerTick* t) {
    if (raisePriority()) lockMemoryOnce();
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake at the deadline, not up to 50 us later
    uint64_t deadline = monotonicNs();
    uint64_t spinNs = 20000;
    bool overran = false;  // the last tick's work outlasted its period
    while (!stop.stop_requested()) {
      const uint64_t periodNs = static_cast<uint64_t>(t->period()) * 1000000000ull / kPitHz;
      deadline += periodNs;
      const uint64_t longest = std::clamp(periodNs / 1024, kMinSpinNs, kMaxSpinNs);
      waitUntil(deadline, std::clamp(spinNs, kMinSpinNs, longest), spinNs);
      if (stop.stop_requested()) break;
      if (!deliver(t, deadline, periodNs, overran)) break;
    }
  }

 private:
  // Sleeps until spin before the deadline, then spins to it; spinNs learns from the sleep.
  static void waitUntil(uint64_t deadline, uint64_t spin, uint64_t& spinNs) {
    if (monotonicNs() + spin < deadline) {
      const uint64_t wake = deadline - spin;
      const timespec ts = toTimespec(wake);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
      const uint64_t woke = monotonicNs();
      const uint64_t late = woke > wake ? woke - wake : 0;
      spinNs = std::min(std::max(late + late / 2, spinNs - spinNs / 64), kMaxSpinNs);
    }
    while (monotonicNs() < deadline) cpuRelax();
  }

  // One tick; false once the tick is removed. A collision restarts the schedule. The handler's
  // work is measured both as elapsed and as its thread's processor time, so that time the
  // machine gave to others meanwhile (another guest, another thread) is lateness, which the
  // schedule absorbs. `overran` carries the last tick's verdict to the next.
  static bool deliver(TimerTick* t, uint64_t& deadline, uint64_t periodNs, bool& overran) {
    const uint64_t start = monotonicNs(), startWork = threadCpuNs();
    bool collided = false;
    {
      std::lock_guard lock(t->lock_);
      if (!t->installed_) return false;
      if (t->handler_) t->handler_();
      ++t->delivered_;
      const uint64_t end = monotonicNs();
      const uint64_t late = start - deadline;
      const bool overranNow = end - start >= periodNs && threadCpuNs() - startWork >= periodNs;
      // with a real card a tick later than one period has sampled at the wrong moment
      collided = (overranNow && overran) || late >= kStallNs || (t->lateTicksCollide_ && late >= periodNs);
      overran = overranNow && !collided;
      if (collided) {
        ++t->collisions_;
        if (t->collisionHandler_) t->collisionHandler_();
      }
    }
    if (collided) deadline = monotonicNs();
    return true;
  }
};

TimerTick& timerTick() {
  static TimerTick t;
  return t;
}

void TimerTick::install(Handler handler) {
  stopThread();
  {
    std::lock_guard lock(lock_);
    handler_ = std::move(handler);
    installed_ = true;
    nextDue_ = clock().now() + period_;
  }
  if (!clock().isVirtual()) gTickThread = std::jthread(&TickThread::run, this);
}

void TimerTick::stopThread() {
  {
    std::lock_guard lock(lock_);
    installed_ = false;
    nextDue_ = UINT64_MAX;
  }
  if (gTickThread.joinable()) {
    gTickThread.request_stop();
    gTickThread.join();
  }
}

void TimerTick::remove() {
  stopThread();
  std::lock_guard lock(lock_);
  handler_ = nullptr;
  period_ = 65536;
}

bool TimerTick::installed() const {
  std::lock_guard lock(lock_);
  return installed_;
}

void TimerTick::program(uint16_t divisor) {
  std::lock_guard lock(lock_);
  period_ = divisor == 0 ? 65536u : divisor;
  if (installed_) nextDue_ = clock().now() + period_;
}

uint32_t TimerTick::period() const {
  std::lock_guard lock(lock_);
  return period_;
}

void TimerTick::setCollisionHandler(Handler handler) {
  std::lock_guard lock(lock_);
  collisionHandler_ = std::move(handler);
}

uint64_t TimerTick::ticksDelivered() const {
  std::lock_guard lock(lock_);
  return delivered_;
}

uint64_t TimerTick::collisions() const {
  std::lock_guard lock(lock_);
  return collisions_;
}

uint64_t TimerTick::nextDue() const {
  std::lock_guard lock(lock_);
  return installed_ ? nextDue_ : UINT64_MAX;
}

void TimerTick::deliverDue(uint64_t now) {
  std::lock_guard lock(lock_);
  while (installed_ && nextDue_ <= now) {
    const bool late = lateTicksCollide_ && now - nextDue_ >= period_;
    nextDue_ += period_;
    ++delivered_;
    if (handler_) handler_();
    if (late) {
      ++collisions_;
      if (collisionHandler_) collisionHandler_();
    }
  }
}

void TimerTick::setLateTicksCollide(bool collide) {
  std::lock_guard lock(lock_);
  lateTicksCollide_ = collide;
}

bool TimerTick::lateTicksCollide() const {
  std::lock_guard lock(lock_);
  return lateTicksCollide_;
}

void TimerTick::reset() {
  remove();
  std::lock_guard lock(lock_);
  collisionHandler_ = nullptr;
  lateTicksCollide_ = false;
  delivered_ = 0;
  collisions_ = 0;
}

}  // namespace plat
