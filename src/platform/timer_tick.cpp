#include "platform/timer_tick.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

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

void raisePriority() {
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);  // best effort; needs a privilege
}

}  // namespace

// Real-time delivery: absolute deadlines, so lateness never accumulates. A wake-up that comes
// late delivers every tick that fell due meanwhile, in order, so no sample is skipped. A
// collision is a tick whose handler work outlasted one period (the next tick would have found
// it still running), or a tick so late (a stall of the whole machine) that its time no longer
// means anything; then the schedule starts again from now.
class TickThread {
 public:
  static constexpr uint64_t kStallNs = 10000000;  // 10 ms

  static void run(std::stop_token stop, TimerTick* t) {
    raisePriority();
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake at the deadline, not up to 50 us later
    uint64_t deadline = monotonicNs();
    while (!stop.stop_requested()) {
      uint64_t periodNs = static_cast<uint64_t>(t->period()) * 1000000000ull / kPitHz;
      deadline += periodNs;
      uint64_t now = monotonicNs();
      if (now < deadline) {
        timespec ts = toTimespec(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
      }
      if (stop.stop_requested()) break;
      uint64_t start = monotonicNs();
      bool collided = false;
      {
        std::lock_guard lock(t->lock_);
        if (!t->installed_) break;
        if (t->handler_) t->handler_();
        ++t->delivered_;
        uint64_t end = monotonicNs();
        const uint64_t late = start - deadline;
        collided = end - start >= periodNs || late >= kStallNs || (t->lateTicksCollide_ && late >= periodNs);
        if (collided) {
          ++t->collisions_;
          if (t->collisionHandler_) t->collisionHandler_();
        }
      }
      if (collided) deadline = monotonicNs();
    }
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
