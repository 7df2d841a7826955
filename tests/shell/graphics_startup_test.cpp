/*
 * Takes four emulated adapters through registration, probe and test, and checks that the probe
 * leaves graphics closed and the test ends in text mode.
 */
#include "shell/graphics_startup.h"

#include <gtest/gtest.h>

#include "platform/graphics/graphics.h"
#include "platform/scripted_run.h"
#include "platform/video.h"

namespace merak {
namespace {

TEST(GraphicsStartup, TestUsesTheHighestModeOfTheDetectedAdapterAndReturnsToText) {
  struct Case {
    plat::Adapter adapter;
    int maxColour;  // of the adapter's highest mode
  };
  const Case cases[] = {{plat::Adapter::cga, 1}, {plat::Adapter::herc, 1},
                        {plat::Adapter::ega, 15}, {plat::Adapter::vga, 15}};
  for (const Case& c : cases) {
    // The platform state is shared, so each adapter starts from a reset one.
    plat::resetPlatformForScript();
    plat::setEmulatedAdapter(c.adapter);
    std::string failed, error;
    ASSERT_TRUE(registerGraphics(failed, error)) << failed << ": " << error;
    ASSERT_TRUE(probeGraphics(error)) << error;
    EXPECT_FALSE(plat::graphicsOpen());
    ASSERT_TRUE(testGraphics());
    EXPECT_EQ(graphicsMaxColour, c.maxColour);
    EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
    closeGraphicsIfOpen();
    EXPECT_FALSE(plat::graphicsOpen());
  }
  // Without this the last adapter would stay in force for later tests.
  plat::clearEmulatedAdapter();
}

}  // namespace
}  // namespace merak
