/*
 * Supplies the program's time and its waiting, from either a real or a virtual clock held in one
 * replaceable slot. The delay functions loop on idle, which may return early. The real clock
 * passes the wait to the display; the virtual one jumps to the next timer tick, feeder hold or
 * deadline. Both give a scripted feeder its turn when a key was asked for and none was queued.
 * Dates follow the same clock, so virtual runs repeat exactly.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen_readback.h"
#include "platform/timer_tick.h"

namespace plat {
namespace {

// Not owned: whoever sets it must clear it before the feeder is destroyed.
InputFeeder* gFeeder = nullptr;

// Starved input: give the feeder its turn. Returns true when a key is now queued.
bool feedIfStarved() {
  if (!keyboard().takeAskedWhileEmpty() || !gFeeder) return false;
  gFeeder->starved();
  return keyboard().queued() > 0;
}

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  bool isVirtual() const override { return false; }

  uint64_t now() override {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - start_)
                  .count();
    // The 128-bit product is needed because nanoseconds times 1193181 would pass the signed 64-bit
    // range after about two hours.
    return static_cast<uint64_t>(static_cast<__int128>(ns) * kPitHz / 1000000000);
  }

  void idle(uint64_t until) override {
    if (feedIfStarved()) return;
    int timeoutMs = -1;
    if (until != kForever) {
      uint64_t t = now();
      if (until <= t) {
        display().pump(0);
        return;
      }
      // Rounds down, so the wait does not overshoot: 11932 counts left make 10 ms. The cap of 100
      // ms brings the caller back to its own condition regularly.
      uint64_t ms = (until - t) * 1000 / kPitHz;
      timeoutMs = static_cast<int>(std::min<uint64_t>(ms, 100));
    } else {
      timeoutMs = 100;
    }
    display().pump(timeoutMs);
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
 public:
  bool isVirtual() const override { return true; }
  uint64_t now() override { return now_; }

  void idle(uint64_t until) override {
    // Shows changes and collects keys without spending real time.
    display().pump(0);
    if (gFeeder) {
      if (feedIfStarved()) return;
    } else if (display().name() == "headless") {
      failIfNoKeyCanCome(until);
    }
    uint64_t target = until;
    if (gFeeder) {
      uint64_t hold = gFeeder->holdUntil();
      // Time may not jump past the end of a scripted pause, or the feeder would get its turn late.
      if (hold > now_) target = std::min(target, hold);
    }
    uint64_t tick = timerTick().nextDue();
    // A tick due exactly at the target goes first. Time stops at the tick and the caller gets
    // control back, since the tick may have changed what it waits for; max keeps an overdue tick
    // from turning time back.
    if (tick <= target) {
      now_ = std::max(now_, tick);
      timerTick().deliverDue(now_);
      return;
    }
    if (target == kForever) {
      std::fprintf(stderr, "merak: the program waits for input that can never come\n");
      std::abort();
    }
    now_ = std::max(now_, target);
  }

 private:
  // Headless and without a feeder only keys typed ahead can answer: a blocking wait fails at
  // once, a polling loop once it has gone unanswered for longer than any run of the program.
  void failIfNoKeyCanCome(uint64_t until) {
    if (!keyboard().takeAskedWhileEmpty()) {
      // A wait during which no key was asked for ends the unanswered stretch, so the hour counts
      // only uninterrupted polling.
      unansweredSince_ = kForever;
      return;
    }
    if (until == kForever) throw InputNeverComes(shownScreenText());
    if (unansweredSince_ == kForever) unansweredSince_ = now_;
    if (now_ - unansweredSince_ > kLongestUnansweredPoll) throw InputNeverComes(shownScreenText());
  }

  uint64_t now_ = 0;
  uint64_t unansweredSince_ = kForever;
};

std::unique_ptr<Clock>& clockSlot() {
  // Built on first use, with real time as the default.
  static std::unique_ptr<Clock> c = std::make_unique<RealClock>();
  return c;
}

}  // namespace

InputNeverComes::InputNeverComes(const std::string& screen)
    : std::runtime_error("the program waits for a key that can never come, on this screen:\n" +
                         screen) {}

// The reference is valid only until useRealClock or useVirtualClock replaces the clock.
Clock& clock() { return *clockSlot(); }
void useRealClock() { clockSlot() = std::make_unique<RealClock>(); }
void useVirtualClock() { clockSlot() = std::make_unique<VirtualClock>(); }

void setInputFeeder(InputFeeder* feeder) { gFeeder = feeder; }
InputFeeder* inputFeeder() { return gFeeder; }

void delayPit(uint64_t pitCounts) {
  // Fixed once, so early returns from idle do not lengthen the delay.
  uint64_t deadline = clock().now() + pitCounts;
  while (clock().now() < deadline) clock().idle(deadline);
}

void delayMs(uint32_t ms) { delayPit(msToPit(ms)); }

void idleQuantum() { clock().idle(clock().now() + msToPit(1)); }

DateTime localDateTime() {
  std::time_t t;
  int hundredths = 0;
  if (clock().isVirtual()) {
    // A fixed epoch (Wednesday 9 October 1996, 08:00:00 local) plus the virtual time, so
    // scripted runs show the same dates every time.
    uint64_t centis = clock().now() * 100 / kPitHz;
    std::tm base{};
    base.tm_year = 96;
    base.tm_mon = 9;
    base.tm_mday = 9;
    base.tm_hour = 8;
    // Lets the library decide on daylight saving for that date.
    base.tm_isdst = -1;
    // After 90.25 virtual seconds centis is 9025: 90 seconds are added and hundredths is 25.
    t = std::mktime(&base) + static_cast<std::time_t>(centis / 100);
    hundredths = static_cast<int>(centis % 100);
  } else {
    auto now = std::chrono::system_clock::now();
    t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    hundredths = static_cast<int>((ms % 1000) / 10);
  }
  std::tm lt{};
  localtime_r(&t, &lt);
  return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
          hundredths, lt.tm_wday};
}

double secondOfDay() {
  // One reading for all fields, so they cannot straddle a change of minute. 08:01:30.25 gives
  // 28890.25.
  DateTime d = localDateTime();
  return d.hour * 3600.0 + d.minute * 60.0 + d.second + d.hundredths / 100.0;
}

}  // namespace plat
