/*
 * Checks speaker timing by logging each tone change with the clock reading at that moment. The
 * display is swapped for a logging one, so beep, sound and noSound can be compared with exact
 * times.
 */
#include "platform/dos/sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/scripted_run.h"

namespace plat {
namespace {

class SpeakerDisplay final : public Display {
 public:
  // The log belongs to the test and must outlive this display, so the test installs another
  // display before the log goes away.
  explicit SpeakerDisplay(std::vector<std::pair<int, uint64_t>>* log) : log_(log) {}
  std::string_view name() const override { return "speaker"; }
  void pump(int) override {}
  void sound(int hz) override { log_->push_back({hz, clock().now()}); }

 private:
  std::vector<std::pair<int, uint64_t>>* log_;
};

TEST(Sound, TonesLastExactlyTheAskedTime) {
  resetPlatformForScript();
  std::vector<std::pair<int, uint64_t>> log;
  setDisplay(std::make_unique<SpeakerDisplay>(&log));
  uint64_t t0 = clock().now();
  beep(660, 200);
  beep(440, 100);
  sound(5000000);
  noSound();
  delay(0);
  setDisplay(makeHeadlessDisplay());
  // Each beep ends with a 0 entry, where the next starts without a gap. The request for 5000000
  // comes out limited to 1193181.
  std::vector<std::pair<int, uint64_t>> expected = {
      {660, t0},
      {0, t0 + msToPit(200)},
      {440, t0 + msToPit(200)},
      {0, t0 + msToPit(200) + msToPit(100)},
      {1193181, t0 + msToPit(200) + msToPit(100)},
      {0, t0 + msToPit(200) + msToPit(100)},
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace plat
