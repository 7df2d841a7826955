#include "ui/progress_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_run.h"

namespace merak {
namespace {

// In virtual time the clock stands still while the work runs: a thousand texts within one frame
// draw the first and, at the end, the last.
TEST(ProgressPacer, DrawsAtMostOncePerFrameAndAlwaysTheLastText) {
  plat::resetPlatformForScript();
  std::vector<std::string> drawn;
  {
    ProgressPacer pacer([&](const std::string& t) { drawn.push_back(t); });
    for (int i = 0; i < 1000; ++i) pacer.show("segment " + std::to_string(i));
    EXPECT_EQ(drawn, std::vector<std::string>{"segment 0"});
    plat::delayMs(15);
    pacer.show("early");
    EXPECT_EQ(drawn.size(), 1u) << "15 ms is within the frame";
    plat::delayMs(1);
    pacer.show("a frame later");
    pacer.show("waiting");
    pacer.flush();
    pacer.flush();
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"segment 0", "a frame later", "waiting"}));

  // The end of the pacer draws what still waits.
  drawn.clear();
  {
    ProgressPacer pacer([&](const std::string& t) { drawn.push_back(t); });
    pacer.show("first");
    pacer.show("last");
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"first", "last"}));
}

}  // namespace
}  // namespace merak
