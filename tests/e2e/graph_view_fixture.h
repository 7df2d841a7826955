// A task of measured channels with known samples, a protocol file in an empty directory and
// the platform ready for scripted runs of the graph editor and the channel graph.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphs/channel_view.h"
#include "graphs/graph_editor.h"
#include "graphs/graph_screen_tools.h"
#include "platform/graphics/graphics.h"
#include "platform/picture.h"
#include "platform/scripted_run.h"
#include "platform/video.h"
#include "shell/services.h"
#include "task/output_device.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak::testing {

class GraphViewRun : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/merak-graph-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    std::filesystem::current_path(dir_);
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(std::size_t{1} << 22));
    resetTask();
    initGraphEditor();
    initChannelView();
    initGraphScreenTools();
    task.sampleRate = task.viewRate = 100;
    task.protocolDevice = dir_ + "PROT.TXT";
    hardcopies_ = 0;
    hardcopyService = [this] { ++hardcopies_; };
  }
  void TearDown() override {
    run_.reset();
    if (plat::graphicsOpen()) plat::closeGraph();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    resetTask();
    hardcopyService = [] {};
  }

  // `channels` measured channels of n samples each; sample i of channel ch is level(ch, i).
  // Sensitivity 1 and zero level 0, so levels are the physical values.
  static void setChannels(int channels, int32_t n, const std::function<int16_t(int, int32_t)>& level) {
    task.adChannelCount = static_cast<int16_t>(channels);
    layoutSampleStore();
    for (int ch = 1; ch <= channels; ++ch) {
      std::span<int16_t> s = channelSamples(ch);
      for (int32_t i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = level(ch, i);
      ChannelRecord& rec = task.channelTable[ch];
      rec.zeroLevel = 0;
      rec.cal1Level = 1;
      rec.sensitivity = 1;
      rec.colour = static_cast<int16_t>(8 + ch);
      rec.name = "k" + std::to_string(ch);
      rec.unit = "V";
    }
    task.sampleCount = n;
    task.dataValid = 1;
    task.currentChannel = 1;
    task.blockStart = 0;
    task.blockEnd = n - 1;
    for (int ch = 1; ch <= channels; ++ch) scanChannelExtremes(ch);
    selectViewChannel(1);
  }

  // One program at a time: the previous run ends first.
  void openEditor() {
    run_.reset();
    run_ = std::make_unique<plat::ScriptedRun>([] {
      runGraphEditor();
      return 0;
    });
  }
  void openView() {
    run_.reset();
    run_ = std::make_unique<plat::ScriptedRun>([] {
      openChannelView(false);
      return 0;
    });
  }
  plat::ScriptedRun& run() { return *run_; }
  // Keys typed with a pause before each, so none counts as a held key.
  void typeFresh(const std::string& keys) {
    for (const std::string& k : splitKeys(keys)) run().type("{Wait-300}" + k);
  }
  static std::vector<std::string> splitKeys(const std::string& keys) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '{') {
        std::size_t e = keys.find('}', i);
        out.push_back(keys.substr(i, e - i + 1));
        i = e;
      } else {
        out.push_back(keys.substr(i, 1));
      }
    }
    return out;
  }

  std::string protocol() const {
    std::ifstream in(dir_ + "PROT.TXT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Pixels of colour c in the framebuffer rectangle (inclusive, cut to the screen).
  static int pixelsOf(int c, int x1, int y1, int x2, int y2) {
    const plat::Framebuffer& fb = plat::video().framebuffer;
    int n = 0;
    for (int y = std::max(y1, 0); y <= std::min(y2, fb.height - 1); ++y)
      for (int x = std::max(x1, 0); x <= std::min(x2, fb.width - 1); ++x)
        if (fb.at(x, y) == c) ++n;
    return n;
  }
  static void savePicture(const std::string& name) {
    plat::writePng("/tmp/" + name + ".png", plat::renderPicture());
  }

  std::unique_ptr<plat::ScriptedRun> run_;
  std::filesystem::path old_;
  std::string dir_;
  int hardcopies_ = 0;
};

}  // namespace merak::testing
