// A known state for the generator and the excitation outputs: virtual time, a small pool, two
// excitation channels of 64 samples, one measured channel, default generator settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "acquisition/converter.h"
#include "acquisition/emulation.h"
#include "excitation/excitation_output.h"
#include "excitation/waveform_generator.h"
#include "platform/scripted_run.h"
#include "platform/timer_tick.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {

class ExcitationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(std::size_t{1} << 20));
    resetTask();
    task.daChannelCount = 2;
    layoutSampleStore();
    resetEmulation();
    resetExcitationOutputs();
    resetGenerator();
    for (int ch = -1; ch <= 0; ++ch) {
      task.channelTable[ch].bufferCapacity = 64;
      task.channelTable[ch].definedCount = 1;
    }
    layoutSampleStore();
    task.taskModified = false;
  }
  void TearDown() override {
    resetExcitationOutputs();
    resetEmulation();
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    resetTask();
  }
  static std::span<int16_t> samples(int ch) { return channelSamples(ch); }
  static int16_t at(int ch, int32_t i) { return channelSamples(ch)[static_cast<std::size_t>(i)]; }
  // Measured channel 1 with n samples of the given level.
  static void measured(int32_t n, int16_t level) {
    for (int32_t i = 0; i < n; ++i) channelSamples(1)[static_cast<std::size_t>(i)] = level;
    task.sampleCount = n;
    task.dataValid = 1;
  }
};

}  // namespace merak
