// Playing the excitation buffers: which outputs play, the fixed pairing of outputs and buffers,
// wrapping at the defined count (also when it shrinks under the tick), restart, insertion.
#include "excitation/excitation_output.h"

#include <vector>

#include "acquisition/card_catalogue.h"
#include "acquisition/tick.h"
#include "excitation/generator_screen.h"
#include "excitation_fixture.h"

namespace merak {
namespace {

using ExcitationOutputs = ExcitationTest;

// Buffer of channel ch: value base + i at i, defined for count samples.
void fillBuffer(int ch, int16_t base, int32_t count) {
  for (int32_t i = 0; i < count; ++i) channelSamples(ch)[static_cast<size_t>(i)] = static_cast<int16_t>(base + i);
  task.channelTable[ch].definedCount = count;
}

TEST_F(ExcitationOutputs, PlayedOutputsWrapAtTheirDefinedCount) {
  fillBuffer(-1, 100, 3);  // output 0
  fillBuffer(0, 200, 2);   // output 1
  daOutputMode[0] = 1;
  daOutputMode[1] = 1;
  std::vector<int32_t> out0, out1;
  for (int i = 0; i < 7; ++i) {
    playExcitationOutputs();
    out0.push_back(daLastValue(0));
    out1.push_back(daLastValue(1));
  }
  EXPECT_EQ(out0, (std::vector<int32_t>{100, 101, 102, 100, 101, 102, 100}));
  EXPECT_EQ(out1, (std::vector<int32_t>{200, 201, 200, 201, 200, 201, 200}));
  EXPECT_EQ(daPosition[0], 1);
  EXPECT_EQ(daPosition[1], 1);
}

TEST_F(ExcitationOutputs, OutputsOffOrAutomatOutsideARunKeepTheirLastValue) {
  fillBuffer(-1, 100, 3);
  fillBuffer(0, 200, 3);
  for (uint8_t mode : {uint8_t{0}, uint8_t{2}}) {
    noteExcitationValue(0, 77);
    daOutputMode[0] = mode;
    daOutputMode[1] = 1;
    daPosition[0] = 0;
    playExcitationOutputs();
    playExcitationOutputs();
    EXPECT_EQ(daLastValue(0), 77) << "mode " << int{mode};
    EXPECT_EQ(daPosition[0], 0);
    // The output that plays still takes its own buffer, not the first one.
    EXPECT_GE(daLastValue(1), 200);
  }
  // An Automat output switched on by a run plays.
  daOutputMode[0] = 2 | 1;
  playExcitationOutputs();
  EXPECT_EQ(daLastValue(0), 100);
}

TEST_F(ExcitationOutputs, ACountLoweredUnderThePlayerWrapsAtTheNextStep) {
  fillBuffer(-1, 100, 10);
  daOutputMode[0] = 1;
  for (int i = 0; i < 6; ++i) playExcitationOutputs();
  ASSERT_EQ(daPosition[0], 6);
  task.channelTable[-1].definedCount = 2;
  playExcitationOutputs();
  EXPECT_EQ(daLastValue(0), 100);
  playExcitationOutputs();
  EXPECT_EQ(daLastValue(0), 101);
  // A count beyond the buffer, or none at all, reads nothing outside it.
  task.channelTable[-1].definedCount = 1 << 30;
  daPosition[0] = 63;
  playExcitationOutputs();
  EXPECT_EQ(daPosition[0], 0);
  noteExcitationValue(0, 55);
  task.channelTable[-1].definedCount = 0;
  playExcitationOutputs();
  EXPECT_EQ(daLastValue(0), 55);
}

TEST_F(ExcitationOutputs, TheTickPlaysThemAndRestartGoesBackToTheStart) {
  fillBuffer(-1, 100, 5);
  daOutputMode[0] = 1;
  // Other tests bind their own step; the program's binding is this one.
  excitationStep = playExcitationOutputs;
  resetRunState();
  converter.tickDivider = 2;
  std::vector<int32_t> seen;
  for (int i = 0; i < 6; ++i) {
    tickHandler();
    seen.push_back(daLastValue(0));
  }
  // One step every second interrupt.
  EXPECT_EQ(seen, (std::vector<int32_t>{100, 100, 101, 101, 102, 102}));
  restartExcitation();
  EXPECT_EQ(daPosition[0], 0);
  EXPECT_EQ(daPosition[1], 0);
  converter.tickDivider = 1;
  tickHandler();
  EXPECT_EQ(daLastValue(0), 100);
}

TEST_F(ExcitationOutputs, InsertingIntoASingleSampleBufferFillsTheWholeBuffer) {
  task.channelTable[0].bufferCapacity = 1024;
  layoutSampleStore();
  task.channelTable[0].sensitivity = 1;
  task.channelTable[0].zeroLevel = 0;
  task.channelTable[0].definedCount = 1;
  channelSamples(0)[0] = 999;
  generator.waveform = kSquare;
  generator.amplitudeFrom = generator.amplitudeTo = 50;
  generator.combineMode = kAdd;  // insertion always writes the values as they are
  task.excitationRate = 1000;
  task.currentChannel = 0;
  selectViewChannel(0);
  task.blockStart = task.blockEnd = 0;
  ASSERT_TRUE(insertIntoBuffer(0));
  EXPECT_EQ(task.channelTable[0].definedCount, 1024);
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 1023);
  EXPECT_EQ(generator.combineMode, kAdd);
  EXPECT_EQ(at(0, 0), 50);     // 1 Hz square: high for the first half second
  EXPECT_EQ(at(0, 499), 50);
  EXPECT_EQ(at(0, 500), 0);
  EXPECT_EQ(at(0, 1023), 50);  // the next period began at 1000
  // Full: nothing more to insert.
  EXPECT_FALSE(insertIntoBuffer(0));
}

TEST_F(ExcitationOutputs, InsertingMovesTheRestOfTheBufferUp) {
  fillBuffer(0, 100, 10);  // capacity 64: 54 free places
  task.channelTable[0].sensitivity = 1;
  task.channelTable[0].zeroLevel = 0;
  generator.waveform = kSquare;
  generator.amplitudeFrom = generator.amplitudeTo = 7;
  task.currentChannel = 0;
  selectViewChannel(0);
  task.blockStart = 4;
  task.blockEnd = 6;
  ASSERT_TRUE(insertIntoBuffer(0));
  EXPECT_EQ(task.channelTable[0].definedCount, 64);
  EXPECT_EQ(task.blockStart, 4);
  EXPECT_EQ(task.blockEnd, 4 + 54 - 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(0, i), 100 + i);
  EXPECT_EQ(at(0, 4), 7);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(at(0, i + 54), 100 + i) << i;
  EXPECT_TRUE(task.taskModified);
}

TEST_F(ExcitationOutputs, FormConversions) {
  EXPECT_EQ(amplitudeLevels(1.0, 0.5), 2);
  EXPECT_EQ(amplitudeLevels(1.0, -0.5), 2);
  EXPECT_EQ(offsetLevels(1.0, -0.5), -2);
  EXPECT_EQ(amplitudeLevels(1e9, 1), 32000);
  EXPECT_EQ(offsetLevels(-1e9, 1), -32000);
  EXPECT_EQ(amplitudeLevels(5, 0), 0);  // no sensitivity: no levels to divide into
  EXPECT_EQ(periodSamples(1, 100), 100);
  EXPECT_EQ(periodSamples(1e9, 100), 1);
  EXPECT_EQ(shiftSamples(0.25, 1, 100), 25);
  EXPECT_EQ(shiftSamples(0.25, 0, 100), 0);
  EXPECT_EQ(waveformWord(kTriangle), " Trojuhelnik ");
  EXPECT_EQ(combineModeWord(kDivide), " Deleni   ");
}

}  // namespace
}  // namespace merak
