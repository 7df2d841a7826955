// A known state for the acquisition tests: virtual time, a fresh task, default converter
// settings, and whatever bus the test attaches.
#pragma once

#include <gtest/gtest.h>

#include "acquisition/card_catalogue.h"
#include "acquisition/converter.h"
#include "platform/io_bus/io_bus.h"
#include "platform/scripted_run.h"
#include "platform/timer_tick.h"
#include "task/task.h"

namespace merak {

class AcquisitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    ASSERT_TRUE(reserveSamplePool(std::size_t{1} << 20));
    resetTask();
    resetAcquisition();
  }
  void TearDown() override {
    plat::borrowIoBus(nullptr);
    plat::setIoBus(nullptr);
    plat::timerTick().reset();
    resetAcquisition();
    resetTask();
  }
  void selectCard(int type) {
    converter.cardType = static_cast<int16_t>(type);
    applyCardType();
  }
};

}  // namespace merak
