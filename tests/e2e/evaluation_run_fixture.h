// A fresh task with samples in channel 1, a protocol file in an empty directory and the
// platform ready for scripted runs of the load-cycle screens.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "evaluation/histogram.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "platform/graphics/graphics.h"
#include "platform/scripted_run.h"
#include "platform/video.h"
#include "shell/services.h"
#include "task/output_device.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak::testing {

// Gives a test a reset task, a temporary working directory and a protocol file inside it, and
// undoes all of this afterwards. The task, the tables, the sample pool and the hardcopy service
// are global, so TearDown has to put back what SetUp or a test replaced. A test normally calls
// setSamples, runs a screen and then reads the result through protocol or counts pixels in the
// framebuffer.
class EvaluationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    // Saved before the first assertion that can end SetUp early, since TearDown runs even then and
    // returns to this directory.
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/merak-eval-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    std::filesystem::current_path(dir_);
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(1u << 20));
    resetTask();
    resetHistogramSettings();
    resetLevelGrid();
    rainflowTables = RainflowTables{};
    task.sampleRate = task.viewRate = 100;
    task.protocolDevice = dir_ + "PROT.TXT";
    task.channelTable[1].unit = "MPa";
    task.channelTable[1].name = "tah";
  }
  void TearDown() override {
    if (plat::graphicsOpen()) plat::closeGraph();
    // The directory is left before it is removed, and the error code keeps a failed removal from
    // throwing.
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    resetTask();
    resetHistogramSettings();
    // A test may have installed a function that refers to its own objects, which must not be
    // called once they are gone.
    hardcopyService = [] {};
  }

  // Channel 1 holds these levels (sensitivity 1, zero level 0: levels are physical values).
  static void setSamples(const std::vector<int16_t>& levels) {
    std::span<int16_t> s = channelSamples(1);
    for (std::size_t i = 0; i < levels.size(); ++i) s[i] = levels[i];
    task.sampleCount = static_cast<int32_t>(levels.size());
    task.dataValid = 1;
    task.currentChannel = 1;
    task.channelTable[1].zeroLevel = 0;
    task.channelTable[1].cal1Level = 1;
    task.channelTable[1].sensitivity = 1;
    task.blockStart = 0;
    // The block's end is inclusive: five levels give the block 0 to 4, so the list must not be
    // empty.
    task.blockEnd = task.sampleCount - 1;
    selectViewChannel(1);
  }

  std::string protocol() const { return fileText(dir_ + "PROT.TXT"); }
  static std::string fileText(const std::string& path) {
    // Binary mode keeps the line ends as written. A file that does not exist reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  static int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" is found twice
    // in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // Pixels of colour c in the framebuffer rectangle (inclusive).
  static int pixelsOf(int c, int x1, int y1, int x2, int y2) {
    const plat::Framebuffer& fb = plat::video().framebuffer;
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (fb.at(x, y) == c) ++n;
    return n;
  }

  std::filesystem::path old_;
  std::string dir_;
};

}  // namespace merak::testing
