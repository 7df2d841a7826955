#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scripted_run.h"
#include "platform/text_screen.h"
#include "platform/timer_tick.h"

namespace plat {
namespace {

class VirtualTime : public ::testing::Test {
 protected:
  void SetUp() override { resetPlatformForScript(); }
  void TearDown() override { timerTick().reset(); }
};

TEST_F(VirtualTime, DelayAdvancesExactlyTheAskedTime) {
  uint64_t t0 = clock().now();
  delayMs(250);
  EXPECT_EQ(clock().now() - t0, msToPit(250));
  delayPit(7);
  EXPECT_EQ(clock().now() - t0, msToPit(250) + 7);
  delayMs(0);
  EXPECT_EQ(clock().now() - t0, msToPit(250) + 7);
}

// Waits that nothing can answer, with a timer running or not: each ends at once with the text of
// the screen that waited, instead of spinning for ever.
TEST_F(VirtualTime, AKeyNothingCanGiveFailsWithTheScreenThatWaited) {
  struct Case {
    const char* name;
    bool ticking;
    std::function<void()> wait;
  };
  const std::vector<Case> cases = {
      {"blocking read", false, [] { keyboard().readKey(); }},
      {"blocking read while ticking", true, [] { keyboard().readKey(); }},
      {"polling loop", false, [] { while (!keyboard().keyWaiting()) idleQuantum(); }},
      {"polling loop while ticking", true, [] { while (!keyboard().keyWaiting()) idleQuantum(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetPlatformForScript();
    const std::string title = "Cekani na klavesu";
    for (size_t i = 0; i < title.size(); ++i)
      textScreen().put(static_cast<int>(10 + i), 5, {static_cast<uint8_t>(title[i]), 0x07});
    if (c.ticking) {
      timerTick().program(11932);  // about 100 Hz
      timerTick().install([] {});
    }
    try {
      c.wait();
      ADD_FAILURE() << "the wait ended";
    } catch (const InputNeverComes& e) {
      EXPECT_NE(std::string(e.what()).find(title), std::string::npos) << e.what();
    }
    if (c.ticking) timerTick().remove();
  }
}

// A key typed ahead answers the wait; only the next one fails.
TEST_F(VirtualTime, KeysTypedAheadAreReadBeforeTheWaitFails) {
  keyboard().press({'a', 0x1E});
  EXPECT_EQ(keyboard().readKey().ch, 'a');
  EXPECT_THROW(keyboard().readKey(), InputNeverComes);
}

TEST_F(VirtualTime, TicksArriveInOrderAtTheProgrammedRate) {
  std::vector<uint64_t> times;
  timerTick().program(1193);  // about 1 kHz
  timerTick().install([&] { times.push_back(clock().now()); });
  delayMs(10);
  timerTick().remove();
  ASSERT_EQ(times.size(), msToPit(10) / 1193);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], 1193 * (i + 1));
  // a delay in progress is not lengthened by the ticks
  EXPECT_EQ(clock().now(), msToPit(10));
}

// Ticks that come a period or more after their time: caught up silently, or (real ports)
// counted as collisions each, the record going on.
TEST_F(VirtualTime, LateTicksCatchUpOrCollide) {
  for (bool collide : {false, true}) {
    SCOPED_TRACE(collide);
    timerTick().reset();
    int ticks = 0, collisions = 0;
    timerTick().program(100);
    timerTick().setCollisionHandler([&] { ++collisions; });
    timerTick().setLateTicksCollide(collide);
    timerTick().install([&] { ++ticks; });
    const uint64_t due = timerTick().nextDue();
    timerTick().deliverDue(due + 350);  // ticks at +0, +100, +200, +300: 350, 250, 150, 50 late
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(collisions, collide ? 3 : 0);
    EXPECT_EQ(timerTick().collisions(), collide ? 3u : 0u);
    timerTick().deliverDue(due + 400);  // on time
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(collisions, collide ? 3 : 0);
    timerTick().remove();
  }
}

// The real tick thread: a handler whose work outlasts the period once falls behind and catches
// up; one that outlasts it on two ticks in a row cannot keep up, which is a collision.
TEST(RealTimeTick, AHandlerCollidesOnlyWhenItOutlastsThePeriodTwiceInARow) {
  struct Case {
    const char* name;
    std::vector<int> longTicks;  // 1-based tick numbers whose work outlasts the period
    uint64_t collisions;
  };
  const std::vector<Case> cases = {
      {"never", {}, 0},
      {"once", {3}, 0},
      {"apart", {3, 5}, 0},
      {"twice in a row", {3, 4}, 1},
  };
  constexpr uint16_t kDivisor = 23864;  // 20 ms
  const uint64_t periodNs = uint64_t{kDivisor} * 1000000000ull / kPitHz;
  auto threadCpuNs = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetPlatformForScript();
    useRealClock();
    std::atomic<int> ticks{0};
    timerTick().program(kDivisor);
    timerTick().install([&] {
      const int n = ++ticks;
      if (std::find(c.longTicks.begin(), c.longTicks.end(), n) == c.longTicks.end()) return;
      // a little over one period of the thread's own work
      const uint64_t until = threadCpuNs() + periodNs + periodNs / 10;
      while (threadCpuNs() < until) {
      }
    });
    while (ticks < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    timerTick().remove();
    EXPECT_EQ(timerTick().collisions(), c.collisions);
  }
  resetPlatformForScript();
}

TEST_F(VirtualTime, ReprogrammingTakesEffectAtTheNextTick) {
  std::vector<uint64_t> times;
  timerTick().program(100);
  timerTick().install([&] {
    times.push_back(clock().now());
    if (times.size() == 2) timerTick().program(1000);
  });
  delayPit(1300);
  timerTick().remove();
  EXPECT_EQ(times, (std::vector<uint64_t>{100, 200, 1200}));
}

TEST_F(VirtualTime, PollingLoopEndsWhenTheTickClearsItsFlag) {
  int ticks = 0;
  bool running = true;
  timerTick().program(0);  // 65536 clocks, 18.2 Hz
  timerTick().install([&] {
    if (++ticks == 5) running = false;
  });
  while (running) idleQuantum();
  timerTick().remove();
  EXPECT_EQ(clock().now(), 5 * 65536u);
}

TEST_F(VirtualTime, DateStartsAtAFixedEpochAndFollowsTheClock) {
  DateTime a = localDateTime();
  EXPECT_EQ(a.year, 1996);
  EXPECT_EQ(a.month, 10);
  EXPECT_EQ(a.day, 9);
  delayMs(61500);
  DateTime b = localDateTime();
  EXPECT_EQ(b.hour * 3600 + b.minute * 60 + b.second - (a.hour * 3600 + a.minute * 60 + a.second), 61);
  EXPECT_EQ(b.hundredths, 50);
  EXPECT_EQ(toBcd(59), 0x59);
  EXPECT_EQ(fromBcd(0x47), 47);
}

}  // namespace
}  // namespace plat
