/*
 * Checks the Czech status texts that describe sample blocks, lengths and channel ranges. Sample
 * numbers are divided by a rate to give seconds, and converter levels are scaled by the channel's
 * zero level and sensitivity. The inputs are the globals task and converterFacts, which the
 * fixture fills before each test.
 */
#include "ui/task_texts.h"

#include <gtest/gtest.h>

#include "task/task.h"

namespace merak {
namespace {

class TaskTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetTask();
    converterFacts.adLevelMin = 0;
    converterFacts.adLevelMax = 4096;
    converterFacts.daLevelMin = -2048;
    converterFacts.daLevelMax = 2047;
    // Level 0 gives (0 - 2048) * 10 / 2048 = -10 V and level 4096 gives +10 V.
    ChannelRecord& ch = task.channelTable[1];
    ch.zeroLevel = 2048;
    ch.sensitivity = 10.0 / 2048;
    ch.unit = "V";
    ch.name = "Sila";
  }
  void TearDown() override { resetTask(); }
};

TEST_F(TaskTextsTest, BlockAndLength) {
  EXPECT_EQ(blockText(10, 20, 1000), "Usek 10 .. 20 vzorku = 0.01 .. 0.02 sec.");
  EXPECT_EQ(blockText(0, 999, 3), "Usek 0 .. 999 vzorku = 0 .. 333 sec.");
  EXPECT_EQ(lengthText(100, 1000), "Delka  100 vzorku = 0.1 sec.");
  // 5 / 1e-9 = 5e9 seconds is too long for fixed notation.
  EXPECT_EQ(lengthText(5, 1e-9), "Delka  5 vzorku = 5.000E+09 sec.");
}

TEST_F(TaskTextsTest, ChannelTitleUsesTheCurrentBlockAndViewRate) {
  task.blockStart = 100;
  task.blockEnd = 200;
  task.viewRate = 100;
  EXPECT_EQ(channelBlockTitle(1), channelLabel(1) + "  Usek 100 .. 200 vzorku = 1 .. 2 sec.");
}

TEST_F(TaskTextsTest, RangeOfTheConverterLevels) {
  EXPECT_EQ(channelRangeText(1, false), "-10/10 V");
  // The flag only adds blanks around the slash.
  EXPECT_EQ(channelRangeText(1, true), "-10 / 10 V");
  task.channelTable[1].decibels = 1;
  // The upper end, 10 V, equals the reference, hence 0 dB.
  task.channelTable[1].dbReference = 10;
  // the lowest level is below zero volts: the dB form takes a tiny positive value
  EXPECT_EQ(channelRangeText(1, false), "-140/0 dB");
  // Channel 0 takes the DA levels instead: -2048 * 0.5 = -1024 and 2047 * 0.5 = 1023.5.
  task.channelTable[0].zeroLevel = 0;
  task.channelTable[0].sensitivity = 0.5;
  task.channelTable[0].unit = "mm";
  EXPECT_EQ(channelRangeText(0, false), "-1024/1023.5 mm");
}

}  // namespace
}  // namespace merak
