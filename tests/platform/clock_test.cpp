#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scripted_run.h"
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
