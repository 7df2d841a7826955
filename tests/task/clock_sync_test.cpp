#include "task/clock_sync.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace merak {
namespace {

TEST(ClockSync, SecondsSinceMidnightFollowTheLocalClock) {
  const plat::DateTime before = plat::localDateTime();
  syncClock();  // sets nothing: the local clock must read the same afterwards
  const int32_t s = clockSeconds();
  const plat::DateTime after = plat::localDateTime();
  ASSERT_GE(s, 0);
  ASSERT_LT(s, 86400);
  const int32_t lo = before.hour * 3600 + before.minute * 60 + before.second;
  const int32_t hi = after.hour * 3600 + after.minute * 60 + after.second;
  if (lo <= hi) {  // not across midnight
    EXPECT_GE(s, lo);
    EXPECT_LE(s, hi);
  }
}

}  // namespace
}  // namespace merak
