/*
 * Checks the rules of the shared measurement task: text limits, defaults, level conversion,
 * division of the sample pool, channel insertion and deletion, block limits, recalibration,
 * extremes, time stamps and the pool size option. The code under test works on the globals task
 * and converterFacts, so the fixture reserves a pool and then resets the task before each of its
 * tests. Most tests walk a table of cases: they put the globals into a known state, make one call,
 * then compare the fields it leaves. Order matters in that preparation, because layoutSampleStore
 * clears the sample count and so has to run before samples are pretended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "shell/services.h"
#include "task/output_device.h"
#include "task/task.h"

namespace merak {
namespace {

// One pool unit is 16 bytes, which holds 8 samples of 16 bits. This is why the tests below
// multiply units by 8 to get samples.
constexpr std::size_t kUnitBytes = 16;

// A fresh task on a small pool, with no card chosen.
class TaskModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The services are bound before the recorder is installed, so that the recorder is the last
    // thing set. The pool is reserved before the reset, which keeps the pool and works out the
    // samples per channel from it.
    actions.clear();
    bindIdleAcquisitionServices();
    acquisitionServices().converterAction = [this](int kind) { actions.push_back(kind); };
    ASSERT_TRUE(reserveSamplePool(4096 * kUnitBytes));
    resetTask();
  }
  void TearDown() override {
    // The recorder captures this fixture by pointer, so the services are bound anew while the
    // fixture still exists.
    bindIdleAcquisitionServices();
    resetTask();
  }
  // Pretends a measurement of n samples per AD channel has been taken.
  void holdSamples(int32_t n) {
    // Only the count and the flag are set. The sample contents stay as they were, so a test that
    // reads samples must write them itself.
    task.sampleCount = n;
    task.dataValid = 1;
  }
  // Kinds passed to converterAction, in call order. Tests compare the whole list, so an extra call
  // fails as surely as a missing one.
  std::vector<int> actions;
};

TEST(BoundedTextTest, CutsOnConstructionAssignmentAndAppend) {
  BoundedText<5> t = "abcdefgh";
  EXPECT_EQ(t, "abcde");
  t = std::string("xy");
  EXPECT_EQ(t, "xy");
  // "xy" and "1234" make six characters, so the append keeps what fits and drops only the 4.
  t += "1234";
  EXPECT_EQ(t, "xy123");
  t += 'z';
  EXPECT_EQ(t, "xy123");
  // Joining with plain strings is not bound by the limit: the result has seven characters.
  EXPECT_EQ("<" + t + ">", "<xy123>");
  ChannelRecord rec;
  rec.name = std::string(40, 'n');
  // Ten characters are given and nine are kept, so a unit loses its tail without any error.
  rec.unit = "[kN/mm2]xx";
  EXPECT_EQ(rec.name.size(), kNameLength);
  EXPECT_EQ(rec.unit, "[kN/mm2]x");
}

TEST_F(TaskModel, InitialiseSetsDefaultsAndKeepsDaCountAndProtocolDevice) {
  // Every field is first given a value unlike its default, so that a field which initialiseTask
  // leaves alone can be told from one it sets.
  task.daChannelCount = 2;
  task.adChannelCount = 7;
  task.taskName = "Zkouska";
  task.sampleRate = 1234.0;
  task.taskModified = true;
  task.protocolDevice = "LPT2";
  task.channelTable[-9].name = "stary";
  task.channelTable[32].zeroLevel = 77;
  initialiseTask();
  EXPECT_EQ(task.daChannelCount, 2);
  EXPECT_EQ(task.adChannelCount, 1);
  EXPECT_EQ(task.taskName, "Initial set");
  EXPECT_EQ(task.taskFileName, "BASICKON");
  EXPECT_DOUBLE_EQ(task.sampleRate, 500.0);
  EXPECT_DOUBLE_EQ(task.excitationRate, 500.0);
  EXPECT_DOUBLE_EQ(task.filterFrequency, 100.0);
  EXPECT_EQ(task.butterworthOrder, 6);
  EXPECT_EQ(task.stationarityDivisions, 10);
  EXPECT_FALSE(task.taskModified);
  EXPECT_EQ(task.protocolDevice, "LPT2");
  ASSERT_FALSE(task.taskDir.empty());
  EXPECT_EQ(task.taskDir.back(), '/');
  EXPECT_EQ(task.taskDir.front(), '/');
  // The indices take in both ends of the channel table, -9 and 32, and both sides of the border
  // between DA channels (0 and below) and AD channels (1 and up).
  for (int i : {-9, 0, 1, 32}) {
    EXPECT_TRUE(task.channelTable[i].name.empty()) << i;
    EXPECT_EQ(task.channelTable[i].zeroLevel, 0) << i;
    EXPECT_EQ(task.channelTable[i].cal1Level, 2048) << i;
    EXPECT_EQ(task.channelTable[i].cal2Level, 4096) << i;
    EXPECT_EQ(task.channelTable[i].trigger0Level, 2048) << i;
    EXPECT_EQ(task.channelTable[i].unit, "[-]") << i;
    EXPECT_EQ(task.channelTable[i].controlWord, 0x0800) << i;
  }
  // A device already chosen survives, as LPT2 did above; only an empty one is replaced by PRN.
  task.protocolDevice.clear();
  initialiseTask();
  EXPECT_EQ(task.protocolDevice, "PRN");
}

// What outlives a task (the converter, the settings, the band width, the protocol device) stays
// with a new task; the reset to a fresh program drops it too, and keeps the pool.
TEST_F(TaskModel, ANewTaskKeepsWhatOutlivesATaskAndTheResetDropsIt) {
  // Run before each of the two calls, so that the new task and the full reset start from the same
  // altered state.
  auto change = [] {
    task.daChannelCount = 2;
    task.bandHalfWidth = 12.5;
    task.protocolDevice = "LPT2";
    task.seriesFileName = "serie";
    task.meterAveraging = 16;
    task.graphTopMargin = 5;
    task.sampleRate = 1234.0;
    converterFacts.adLevelMin = -2048;
    converterFacts.templateControlWord = 0x05C0;
  };
  change();
  initialiseTask();
  EXPECT_EQ(task.daChannelCount, 2);
  EXPECT_DOUBLE_EQ(task.bandHalfWidth, 12.5);
  EXPECT_EQ(task.protocolDevice, "LPT2");
  EXPECT_EQ(task.seriesFileName, "serie");
  EXPECT_EQ(task.meterAveraging, 16);
  EXPECT_EQ(task.graphTopMargin, 5);
  EXPECT_DOUBLE_EQ(task.sampleRate, 500.0);
  // The control word and the calibration levels come from converterFacts, which a new task keeps.
  // The channel records are therefore rebuilt with the changed template, not with the fresh
  // program's values.
  EXPECT_EQ(task.channelTable[1].controlWord, 0x05C0);
  EXPECT_EQ(task.channelTable[1].cal1Level, 1024);  // the middle of -2048..4096

  change();
  // Called before the reset so that the check of protocolDeviceNeedsConfirmation below also covers
  // what this call leaves behind.
  protocolDeviceFromFile();
  const uint32_t units = task.sampleStore.poolParagraphs;
  resetTask();
  EXPECT_EQ(task.daChannelCount, 0);
  EXPECT_DOUBLE_EQ(task.bandHalfWidth, 0.0);
  EXPECT_EQ(task.protocolDevice, "PRN");
  EXPECT_FALSE(protocolDeviceNeedsConfirmation());
  EXPECT_EQ(task.seriesFileName, "AUTO");
  EXPECT_EQ(task.meterAveraging, 1);
  EXPECT_EQ(task.graphTopMargin, 0);
  EXPECT_DOUBLE_EQ(task.sampleRate, 500.0);
  EXPECT_EQ(task.taskName, "Initial set");
  EXPECT_EQ(converterFacts.adLevelMin, 0);
  EXPECT_EQ(task.channelTable[1].controlWord, 0x0800);
  EXPECT_EQ(task.channelTable[1].cal1Level, 2048);
  EXPECT_EQ(task.sampleStore.poolParagraphs, units);
  // With no DA channels and a single AD channel the whole pool goes to that channel: 4096 units
  // times 8 gives 32768 samples.
  EXPECT_EQ(task.maxSamplesPerChannel, static_cast<int32_t>(units * 8));
}

TEST_F(TaskModel, TemplateCalibrationLiesInsideRangesThatStartBelowZero) {
  converterFacts.adLevelMin = -4096;
  converterFacts.adLevelMax = 4096;
  converterFacts.templateControlWord = 0x05C0;
  // The template is built from converterFacts, so it has to be rebuilt after they change. The
  // first calibration level is the middle of the range, (-4096 + 4096) / 2 = 0, and the second is
  // its top.
  buildChannelTemplate();
  const ChannelRecord& t = channelTemplate();
  EXPECT_EQ(t.cal1Level, 0);
  EXPECT_EQ(t.cal2Level, 4096);
  // Two equal calibration levels would leave no scale between them, and recalibrate refuses such a
  // channel.
  EXPECT_NE(t.cal1Level, t.cal2Level);
  EXPECT_EQ(t.trigger0Level, 0);
  EXPECT_EQ(t.dataMin, -4096);
  EXPECT_EQ(t.viewLow, -4096);
  EXPECT_EQ(t.scopeHigh, 4096);
  EXPECT_EQ(t.controlWord, 0x05C0);
}

TEST(PhysicalToLevelTest, RoundsAndSaturatesAtPlusMinus32767) {
  struct Case {
    double zero, sensitivity, value;
    int expected, overflow;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The level is zero + value / sensitivity, so 100 + 10 / 0.5 = 120 and 100 + 10 / -0.5 = 80.
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding comes before the limit
  // check: 32767.4 fits, while 32767.6 becomes 32768, is cut to 32767 and sets the overflow to 1.
  // The range is symmetric, so even -32768 is cut to -32767 with overflow -1.
  const Case cases[] = {
      {0, 1.0, -32767.4, -32767, 0},
      {0, 1.0, -32767.6, -32767, -1},
      {0, 1.0, 32767.4, 32767, 0},
      {0, 1.0, 32767.6, 32767, 1},
      {0, 1.0, 1e12, 32767, 1},
      {0, 1.0, -1e12, -32767, -1},
      {0, 1.0, -32768.0, -32767, -1},
      {0, 1.0, 2.5, 2, 0},
      {0, 1.0, 3.5, 4, 0},
      {0, 1.0, -2.5, -2, 0},
      {100, 0.5, 10.0, 120, 0},
      {100, -0.5, 10.0, 80, 0},
      {0, 1.0, inf, 32767, 1},
      {0, 1.0, -inf, -32767, -1},
      {0, 0.0, 0.0, 0, 1},  // 0/0: no level at all, reported as an overflow
  };
  for (const Case& c : cases) {
    ChannelRecord rec;
    rec.zeroLevel = static_cast<int32_t>(c.zero);
    rec.sensitivity = c.sensitivity;
    // 99 is no valid result, so the check below proves that each call writes the flag, including
    // the 0 for a value that fits.
    task.levelOverflow = 99;
    EXPECT_EQ(physicalToLevel(rec, c.value), c.expected) << c.value << " s=" << c.sensitivity;
    EXPECT_EQ(task.levelOverflow, c.overflow) << c.value << " s=" << c.sensitivity;
  }
}

TEST(LevelToPhysicalTest, DecibelsAtAndAroundZeroLevel) {
  ChannelRecord rec;
  rec.zeroLevel = 100;
  rec.sensitivity = 0.01;
  rec.decibels = 1;
  struct Case {
    double dbReference, dbAtReference, level, expected;
  };
  // The value v = (level - zero) * sensitivity gives dbAtReference + 20 * log10(v / dbReference).
  // Level 1100 is 10 units, hence 20 dB. Level 300 is 2 units, equal to its reference, which
  // leaves just the 1 dB offset. With v raised to 0.000001 and a reference of 10, the ratio is
  // 1e-7, so -140 + 3 = -137.
  const Case cases[] = {
      {1.0, 0.0, 100, -120.0},  // v = 0 is taken as 0.000001
      {1.0, 6.0, 100, -114.0}, {10.0, 3.0, 100, -137.0},
      {1.0, 0.0, 50, -120.0},  // below zero as well
      {1.0, 0.0, 1100, 20.0},  {2.0, 1.0, 300, 1.0},
  };
  for (const Case& c : cases) {
    rec.dbReference = c.dbReference;
    rec.dbAtReference = c.dbAtReference;
    EXPECT_NEAR(levelToPhysical(rec, c.level), c.expected, 1e-9)
        << c.level << " ref " << c.dbReference;
  }
  // The last case left other reference values in the record. With these, the way back is 20 dB to
  // 10 units to level 100 + 10 / 0.01 = 1100.
  rec.dbReference = 1.0;
  rec.dbAtReference = 0.0;
  EXPECT_EQ(physicalToLevel(rec, 20.0), 1100);
  EXPECT_EQ(task.levelOverflow, 0);
  rec.decibels = 0;
  // Levels may be fractional on the way to physical values: (1100.5 - 100) * 0.01 = 10.005.
  EXPECT_NEAR(levelToPhysical(rec, 1100.5), 10.005, 1e-12);
}

TEST_F(TaskModel, UnitTextAndLabels) {
  task.channelTable[1].unit = "[N]";
  EXPECT_EQ(unitText(1), "[N]");
  // The decibel switch wins over the stored unit, which remains in the record.
  task.channelTable[1].decibels = 1;
  EXPECT_EQ(unitText(1), "dB");
  // DA channels are stored at 0 and below but labelled from 1, as index plus DA count: -1 + 2 = 1
  // and 0 + 2 = 2. Single-digit numbers are padded with a blank so that labels line up.
  task.daChannelCount = 2;
  task.channelTable[3].name = "Sila";
  task.channelTable[12].name = "x";
  task.channelTable[-1].name = "buzeni";
  task.channelTable[0].name = "B";
  EXPECT_EQ(channelLabel(3), "# 3: Sila");
  EXPECT_EQ(channelLabel(12), "#12: x");
  EXPECT_EQ(channelLabel(-1), "B 1: buzeni");
  EXPECT_EQ(channelLabel(0), "B 2: B");
}

TEST_F(TaskModel, PoolDivisionPutsDaBuffersFirstAndSharesTheRest) {
  task.daChannelCount = 10;
  struct Case {
    uint32_t poolUnits;
    int adChannels;
    int16_t tooSmall;
    uint32_t perChannel;
  };
  // Ten DA buffers of 128 units take 1280 units first. What is left must be at least 512 units in
  // total, not per channel: 32 channels may share 512 and get 16 each, while 511 is too small even
  // for one. The division rounds down, so 1000 units among 3 channels give 333 each and one unit
  // stays unused.
  const Case cases[] = {
      {1280 + 512, 1, 0, 512}, {1280 + 511, 1, 1, 0}, {1280 + 1000, 3, 0, 333},
      {1280 + 512, 32, 0, 16}, {1000, 1, 1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(reserveSamplePool(c.poolUnits * kUnitBytes));
    task.adChannelCount = static_cast<int16_t>(c.adChannels);
    // Samples are pretended so that the layout has something to clear. Moving the segments would
    // make held samples meaningless.
    holdSamples(10);
    layoutSampleStore();
    SCOPED_TRACE(c.poolUnits);
    EXPECT_EQ(task.sampleCount, 0);
    EXPECT_EQ(task.dataValid, 0);
    // Index -9 is the first of the ten DA channels and starts at unit 0; index 0 is the last and
    // starts at 9 * 128 = 1152.
    for (int i = -9; i <= 0; ++i)
      EXPECT_EQ(task.channelTable[i].sampleSegment, static_cast<uint32_t>((i + 9) * 128));
    EXPECT_EQ(task.memoryTooSmall, c.tooSmall);
    EXPECT_EQ(task.sampleStore.paragraphsPerAdChannel, c.perChannel);
    EXPECT_EQ(task.maxSamplesPerChannel, static_cast<int32_t>(c.perChannel * 8));
    if (c.tooSmall == 0) {
      EXPECT_EQ(task.sampleStore.adPoolSegment, 1280u);
      for (int j = 1; j <= c.adChannels; ++j)
        EXPECT_EQ(task.channelTable[j].sampleSegment,
                  1280 + c.perChannel * static_cast<uint32_t>(j - 1));
    }
    // Whatever the division, no channel reaches past the pool.
    auto pool = poolSamples();
    for (int ch = -9; ch <= c.adChannels; ++ch) {
      auto s = channelSamples(ch);
      // An empty span need not point into the pool, so its address is not compared.
      if (s.empty()) continue;
      EXPECT_GE(s.data(), pool.data());
      EXPECT_LE(s.data() + s.size(), pool.data() + pool.size()) << ch;
    }
  }
}

TEST_F(TaskModel, DaBuffersTakeWholeUnits) {
  task.daChannelCount = 3;
  // A buffer is rounded up to whole units of 8 samples, so 1001 samples need 126 units. The starts
  // add up to 0, 125 and 251, and the last buffer's 2 units put the AD area at 253. The capacity
  // still reports the 1001 samples asked for, not the 1008 that the units could hold.
  task.channelTable[-2].bufferCapacity = 1000;  // 125 units
  task.channelTable[-1].bufferCapacity = 1001;  // 126 units
  task.channelTable[0].bufferCapacity = 16;
  layoutSampleStore();
  EXPECT_EQ(task.channelTable[-2].sampleSegment, 0u);
  EXPECT_EQ(task.channelTable[-1].sampleSegment, 125u);
  EXPECT_EQ(task.channelTable[0].sampleSegment, 251u);
  EXPECT_EQ(task.sampleStore.adPoolSegment, 253u);
  EXPECT_EQ(channelCapacity(-1), 1001);
  EXPECT_EQ(channelCapacity(1), static_cast<int32_t>((4096 - 253) * 8));
}

TEST_F(TaskModel, DaBuffersLargerThanThePoolAreCutAtItsEnd) {
  ASSERT_TRUE(reserveSamplePool(100 * kUnitBytes));
  task.daChannelCount = 2;
  // The pool has 100 units, or 800 samples, so the first buffer is cut to 800. Channels that would
  // start behind it get capacity 0 and an empty span, not an address outside the pool.
  task.channelTable[-1].bufferCapacity = 16384;  // 2048 units, more than the pool
  layoutSampleStore();
  EXPECT_EQ(task.memoryTooSmall, 1);
  EXPECT_EQ(channelCapacity(-1), 800);
  EXPECT_EQ(channelCapacity(0), 0);
  EXPECT_EQ(channelCapacity(1), 0);
  EXPECT_TRUE(channelSamples(1).empty());
}

TEST_F(TaskModel, InsertChannelLimitsAndTriggerRenumbering) {
  struct Case {
    int count, position, triggerMode, triggerChannel;
    bool inserted;
    int expectedTrigger;
  };
  // Legal positions run from 1 to count + 1, and 32 channels is the most. A trigger channel at or
  // behind the position moves up by one, so the trigger stays with the same signal, but only while
  // the trigger mode is not 0. A refused insert changes nothing.
  const Case cases[] = {
      {5, 2, 1, 5, true, 6},   {5, 5, 2, 5, true, 6},   {5, 6, 1, 5, true, 5},  // appended after it
      {5, 2, 0, 5, true, 5},   {5, 0, 1, 5, false, 5},  {5, 7, 1, 5, false, 5},
      {32, 3, 1, 5, false, 5}, {31, 32, 1, 5, true, 5}, {1, 1, 1, 1, true, 2},
  };
  for (const Case& c : cases) {
    initialiseTask();
    task.adChannelCount = static_cast<int16_t>(c.count);
    // The layout clears the sample count, so it comes before holdSamples; otherwise a refused
    // insert could not be seen to keep its 100 samples.
    layoutSampleStore();
    for (int i = 1; i <= 32; ++i) task.channelTable[i].name = "k" + std::to_string(i);
    task.triggerMode = static_cast<int16_t>(c.triggerMode);
    task.triggerChannel = static_cast<int16_t>(c.triggerChannel);
    holdSamples(100);
    actions.clear();
    insertChannel(c.position);
    SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.position));
    EXPECT_EQ(task.adChannelCount, c.count + (c.inserted ? 1 : 0));
    EXPECT_EQ(task.triggerChannel, c.expectedTrigger);
    EXPECT_EQ(task.taskModified, c.inserted);
    // An accepted insert drops the samples held, unlike a deletion, which keeps them.
    EXPECT_EQ(task.sampleCount, c.inserted ? 0 : 100);
    EXPECT_EQ(task.dataValid, c.inserted ? 0 : 1);
    EXPECT_EQ(actions, c.inserted ? std::vector<int>{7} : std::vector<int>{});
    if (c.inserted) {
      // The new record is blank, and its neighbours show that only records from the position
      // onwards moved up.
      EXPECT_TRUE(task.channelTable[c.position].name.empty());
      if (c.position < 32) {
        EXPECT_EQ(task.channelTable[c.position + 1].name, "k" + std::to_string(c.position));
      }
      if (c.position > 1) {
        EXPECT_EQ(task.channelTable[c.position - 1].name, "k" + std::to_string(c.position - 1));
      }
    }
  }
}

TEST_F(TaskModel, InsertedChannelCountsInputsOnFromChannelOne) {
  // Low 4 bits carry the input number on this card.
  converterFacts.controlInputMask = 0xFFF0;
  // The mask keeps the upper bits, so 0x08C3 means input 3 with the settings 0x08C0. The new
  // channel n gets input 3 + (n - 1) with those same settings, which makes 4 for channel 2 and 5
  // for channel 3.
  task.channelTable[1].controlWord = 0x08C3;
  task.channelTable[1].digitalOut = 0x5A;
  // The base is remembered between inserts, so one left from earlier has to be dropped before
  // channel 1 is read afresh.
  forgetInsertBase();
  task.adChannelCount = 1;
  insertChannel(2);
  EXPECT_EQ(task.channelTable[2].controlWord, 0x08C4);
  EXPECT_EQ(task.channelTable[2].digitalOut, 0x5A);
  // Later inserts keep the remembered base even when channel 1 changes its range bits.
  task.channelTable[1].controlWord = 0x0A03;
  task.channelTable[1].digitalOut = 0;
  insertChannel(16);  // not legal: count is 2
  EXPECT_EQ(task.adChannelCount, 2);
  insertChannel(3);
  EXPECT_EQ(task.channelTable[3].controlWord, 0x08C5);
  EXPECT_EQ(task.channelTable[3].digitalOut, 0x5A);
  // The input number wraps within its field.
  task.adChannelCount = 15;
  insertChannel(15);
  EXPECT_EQ(task.channelTable[15].controlWord, 0x08C1);
  // Once forgotten, the base is taken from channel 1 as it is now, 0x0A03. An insert at position 1
  // adds nothing to the input number.
  forgetInsertBase();
  insertChannel(1);
  EXPECT_EQ(task.channelTable[1].controlWord, 0x0A03);
}

TEST_F(TaskModel, DeleteChannelKeepsSamplesAndTheTriggerOnItsChannel) {
  struct Case {
    int count, position, triggerMode, triggerChannel;
    bool deleted;
    int expectedMode, expectedTrigger;
  };
  // A trigger channel behind the deleted one moves down by one. Deleting the trigger channel
  // itself switches the mode to 0 and leaves its number alone. The last remaining channel cannot
  // be deleted.
  const Case cases[] = {
      {5, 2, 1, 5, true, 1, 4},  {5, 5, 1, 5, true, 0, 5},  // the trigger channel itself
      {5, 5, 2, 3, true, 2, 3},  {5, 3, 1, 3, true, 0, 3},  {5, 1, 1, 1, true, 0, 1},
      {1, 1, 1, 1, false, 1, 1}, {5, 0, 1, 5, false, 1, 5}, {5, 6, 1, 5, false, 1, 5},
      {5, 2, 0, 5, true, 0, 5},
  };
  for (const Case& c : cases) {
    initialiseTask();
    task.adChannelCount = static_cast<int16_t>(c.count);
    layoutSampleStore();
    for (int i = 1; i <= 32; ++i) task.channelTable[i].name = "k" + std::to_string(i);
    task.triggerMode = static_cast<int16_t>(c.triggerMode);
    task.triggerChannel = static_cast<int16_t>(c.triggerChannel);
    holdSamples(100);
    // Taken before the deletion, because afterwards this record stands one place lower.
    uint32_t lastSegment = task.channelTable[c.count].sampleSegment;
    actions.clear();
    deleteChannel(c.position);
    SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.position));
    EXPECT_EQ(task.adChannelCount, c.count - (c.deleted ? 1 : 0));
    EXPECT_EQ(task.triggerMode, c.expectedMode);
    EXPECT_EQ(task.triggerChannel, c.expectedTrigger);
    EXPECT_EQ(task.taskModified, c.deleted);
    EXPECT_EQ(task.sampleCount, 100);
    EXPECT_EQ(task.dataValid, 1);
    EXPECT_EQ(actions, c.deleted ? std::vector<int>{7} : std::vector<int>{});
    if (c.deleted) {
      // Records move down with their samples.
      EXPECT_EQ(task.channelTable[c.position].name, "k" + std::to_string(c.position + 1));
      // The moved record brings its old segment along, which keeps it pointing at its own samples.
      // The pool is not divided again while samples are held.
      if (c.position < c.count) {
        EXPECT_EQ(task.channelTable[c.count - 1].sampleSegment, lastSegment);
      }
    }
  }
}

TEST_F(TaskModel, DeleteWithoutSamplesSharesThePoolAgain) {
  task.adChannelCount = 4;
  layoutSampleStore();
  EXPECT_EQ(task.maxSamplesPerChannel, 1024 * 8);
  // No samples are held here, so the pool may be divided again: 4096 / 3 gives 1365 units each,
  // and channel 3 starts at 2730.
  deleteChannel(4);
  EXPECT_EQ(task.sampleStore.paragraphsPerAdChannel, 4096u / 3);
  EXPECT_EQ(task.channelTable[3].sampleSegment, 2 * (4096u / 3));
}

TEST_F(TaskModel, ClampBlockKeepsTheBlockInsideTheRecord) {
  struct Case {
    int32_t count, start, end, expectedStart, expectedEnd;
  };
  // Sample indices run from 0 to count - 1. An end outside the record becomes the last sample, a
  // negative start becomes 0, and a reversed block such as 50..20 becomes the whole record. With
  // no samples both limits are 0, never -1.
  const Case cases[] = {
      {100, 10, 20, 10, 20}, {100, 10, 100, 10, 99}, {100, 10, 5000, 10, 99},
      {100, 50, 20, 0, 99},  {100, 10, -1, 10, 99},  {100, -5, 20, 0, 20},
      {100, 99, 99, 99, 99}, {100, 150, 200, 0, 99}, {1, 0, 0, 0, 0},
      {0, 10, 20, 0, 0},     {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    task.sampleCount = c.count;
    task.blockStart = c.start;
    task.blockEnd = c.end;
    // The block is corrected as a side effect of choosing a channel to view, which is why no
    // separate call appears here.
    selectViewChannel(1);
    EXPECT_EQ(task.blockStart, c.expectedStart) << c.count << ": " << c.start << ".." << c.end;
    EXPECT_EQ(task.blockEnd, c.expectedEnd) << c.count << ": " << c.start << ".." << c.end;
  }
}

TEST_F(TaskModel, ViewingADaChannelRemembersTheAdBlock) {
  task.daChannelCount = 1;
  layoutSampleStore();
  task.sampleCount = 1000;
  task.sampleRate = 2000.0;
  task.excitationRate = 250.0;
  // A DA channel is viewed at the excitation rate and with its own defined count, not with the AD
  // sample count.
  task.channelTable[0].definedCount = 64;
  task.blockStart = 100;
  task.blockEnd = 700;
  selectViewChannel(1);
  EXPECT_DOUBLE_EQ(task.viewRate, 2000.0);
  EXPECT_EQ(task.viewSampleCount, 1000);
  selectViewChannel(0);
  EXPECT_DOUBLE_EQ(task.viewRate, 250.0);
  EXPECT_EQ(task.viewSampleCount, 64);
  EXPECT_EQ(task.blockStart, 0);  // the AD block does not fit: the whole buffer
  EXPECT_EQ(task.blockEnd, 63);
  // Going back to an AD channel restores 100..700 from adBlockStart and adBlockEnd, although the
  // DA view had cut the block to 0..63.
  selectViewChannel(1);
  EXPECT_EQ(task.blockStart, 100);
  EXPECT_EQ(task.blockEnd, 700);
  EXPECT_EQ(task.adBlockStart, 100);
  EXPECT_EQ(task.adBlockEnd, 700);
}

// The recalibrated channel of the tests below: zero 100, C1 1100 (10 units), C2 2100 (20 units),
// T0 600 (5 units), T1 1600 (15 units).
ChannelRecord& calibratedChannel() {
  // Refers to the record in the shared task, so each call also undoes what the previous case did
  // to these levels.
  ChannelRecord& r = task.channelTable[1];
  r.zeroLevel = 100;
  r.cal1Level = 1100;
  r.cal2Level = 2100;
  r.sensitivity = 0.01;
  r.trigger0Level = 600;
  r.trigger1Level = 1600;
  return r;
}

TEST_F(TaskModel, RecalibrateKeepsThePhysicalMeaningOfEveryLevel) {
  struct Case {
    int kind;
    int32_t level;
    int32_t zero, cal1, cal2;
    int16_t t0, t1;
    double sensitivity;
  };
  // A new zero shifts all levels equally. A new calibration level keeps both points' values and
  // refits the line: C1 at 1600 for 10 units and C2 at 2100 for 20 give 10 / 500 = 0.02, zero at
  // 1600 - 500 = 1100, and T0 (5 units) at 1350. With the negative scale, T1 (15 units) would land
  // at 1600 - 750 = 850, below T0, and is raised to 1350.
  const Case cases[] = {
      {kNewZero, 300, 300, 1300, 2300, 800, 1800, 0.01},
      {kNewZero, -50, -50, 950, 1950, 450, 1450, 0.01},
      {kNewCal1, 1600, 1100, 1600, 2100, 1350, 1850, 0.02},  // C1 now stands for 10 units
      {kNewCal2, 3100, -900, 1100, 3100, 100, 2100, 0.005},  // C2 now stands for 20 units
      {kNewCal2, 600, 1600, 1100, 600, 1350, 1350, -0.02},   // C2 below C1: negative scale
      {kNewTrigger0, 700, 100, 1100, 2100, 700, 1600, 0.01},
      {kNewTrigger0, 2000, 100, 1100, 2100, 2000, 2000, 0.01},   // T1 follows T0 up
      {kNewTrigger1, 300, 100, 1100, 2100, 600, 600, 0.01},      // T1 is kept not below T0
      {kNewTrigger1, 40000, 100, 1100, 2100, 600, 32767, 0.01},  // saturates in 16 bits
  };
  for (const Case& c : cases) {
    ChannelRecord& r = calibratedChannel();
    task.taskModified = false;
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " level " + std::to_string(c.level));
    // The result is false on success and true on refusal.
    EXPECT_FALSE(recalibrate(1, c.level, c.kind));
    EXPECT_TRUE(task.taskModified);
    EXPECT_EQ(r.zeroLevel, c.zero);
    EXPECT_EQ(r.cal1Level, c.cal1);
    EXPECT_EQ(r.cal2Level, c.cal2);
    EXPECT_EQ(r.trigger0Level, c.t0);
    EXPECT_EQ(r.trigger1Level, c.t1);
    EXPECT_NEAR(r.sensitivity, c.sensitivity, 1e-15);
    // Relies on the order of the kinds: zero and both calibration kinds come before the trigger
    // kinds. Trigger changes do not touch the scale.
    if (c.kind <= kNewCal2) {
      EXPECT_NEAR(levelToPhysical(1, r.cal1Level), 10.0, 1e-9);
      EXPECT_NEAR(levelToPhysical(1, r.cal2Level), 20.0, 1e-9);
    }
  }
}

TEST_F(TaskModel, RecalibrateRefusesConflictsAndDegenerateScales) {
  struct Case {
    int kind;
    int32_t level;
    int32_t cal1, cal2;
    double sensitivity;
  };
  const Case cases[] = {
      {kNewCal1, 2100, 1100, 2100, 0.01},  // onto C2
      {kNewCal2, 1100, 1100, 2100, 0.01},  // onto C1
      {kNewCal1, 500, 1100, 1100, 0.01},   // C1 = C2 already: both points mean the same value
      {kNewCal2, 500, 1100, 2100, 0.0},    // no scale to keep
  };
  for (const Case& c : cases) {
    ChannelRecord& r = calibratedChannel();
    r.cal1Level = c.cal1;
    r.cal2Level = c.cal2;
    r.sensitivity = c.sensitivity;
    // A copy, since r refers to the live record and would show any change on both sides of the
    // comparison.
    const ChannelRecord before = r;
    task.taskModified = false;
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " level " + std::to_string(c.level));
    EXPECT_TRUE(recalibrate(1, c.level, c.kind));
    EXPECT_FALSE(task.taskModified);
    EXPECT_EQ(r.zeroLevel, before.zeroLevel);
    EXPECT_EQ(r.cal1Level, before.cal1Level);
    EXPECT_EQ(r.cal2Level, before.cal2Level);
    // Compared exactly, without a tolerance: a refusal has to leave the scale untouched, not
    // compute it again.
    EXPECT_EQ(r.sensitivity, before.sensitivity);
    EXPECT_EQ(r.trigger0Level, before.trigger0Level);
  }
}

TEST_F(TaskModel, ExtremesCompareSamplesAsSignedLevels) {
  task.adChannelCount = 2;
  layoutSampleStore();
  task.sampleCount = 6;
  task.dataValid = 1;
  // Read as unsigned, -4096 would be 61440 and come out as the maximum.
  const int16_t values[] = {-4000, 12, 3000, -5, 7, -4096};
  auto s = channelSamples(2);
  ASSERT_GE(s.size(), 6u);
  for (int i = 0; i < 6; ++i) s[static_cast<std::size_t>(i)] = values[i];
  s[6] = 30000;  // beyond sampleCount: not a sample
  scanChannelExtremes(2);
  EXPECT_EQ(task.channelTable[2].dataMax, 3000);
  EXPECT_EQ(task.channelTable[2].dataMin, -4096);

  // Cleared so that the next checks prove that the range scan writes its result to the record as
  // well as to hi and lo.
  task.channelTable[2].dataMax = 0;
  task.channelTable[2].dataMin = 0;
  int32_t hi = 0, lo = 0;
  // Both ends of the range are included: samples 3 and 4 are -5 and 7.
  ASSERT_TRUE(scanRangeExtremes(2, 3, 4, hi, lo));
  EXPECT_EQ(hi, 7);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(task.channelTable[2].dataMax, 7);
  EXPECT_EQ(task.channelTable[2].dataMin, -5);
  ASSERT_TRUE(scanRangeExtremes(2, -10, 100, hi, lo));  // cut to the samples held
  EXPECT_EQ(hi, 3000);
  EXPECT_EQ(lo, -4096);
  // Six samples end at index 5, so a range starting at 6 holds none and the scan reports false.
  EXPECT_FALSE(scanRangeExtremes(2, 6, 9, hi, lo));

  // No samples: the last scan's values stay.
  task.sampleCount = 0;
  scanChannelExtremes(2);
  EXPECT_EQ(task.channelTable[2].dataMax, 3000);
}

TEST(TimeStampTest, StampReplacesTheFirstTwentyCharacters) {
  plat::DateTime t{};
  t.year = 1996;
  t.month = 10;
  t.day = 9;
  t.hour = 7;
  t.minute = 5;
  t.second = 3;
  // 20 + 42 + 1 = 63 characters, with a distinct last one to show that nothing is cut from the
  // end.
  const std::string full63 = std::string(20, '-') + std::string(42, 'r') + "Z";
  struct Case {
    std::string old, expected;
  };
  // The stamp is 19 characters with zero-padded fields, plus a blank. A remark shorter than 20
  // characters is replaced completely; a longer one keeps its text from the 21st character on.
  const Case cases[] = {
      {"", "1996.10.09-07:05:03 "},
      {"kratka", "1996.10.09-07:05:03 "},
      {"12345678901234567890zkouska 1", "1996.10.09-07:05:03 zkouska 1"},
      {full63, "1996.10.09-07:05:03 " + std::string(42, 'r') + "Z"},  // the last character stays
  };
  for (const Case& c : cases) EXPECT_EQ(timeStampedRemark(c.old, t), c.expected) << c.old;

  // Twenty filler characters stand where the stamp goes, so exactly the text behind them must
  // remain. The time is taken from task.measurementTime.
  task.taskRemarks[0] = "xxxxxxxxxxxxxxxxxxxxpuvodni";
  task.measurementTime = t;
  stampTaskRemark();
  EXPECT_EQ(std::string(task.taskRemarks[0]), "1996.10.09-07:05:03 puvodni");
}

TEST(PoolOptionTest, AcceptsWholeMebibytesInRange) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The range is 1 to 2048 inclusive, and the whole text has to be a plain number: a trailing
  // letter, a sign or an exponent is refused. The last case is too large for 32 bits and must not
  // wrap round to an accepted size.
  const Case cases[] = {{"64", true},    {"1", true},           {"2048", true}, {"0", false},
                        {"2049", false}, {"", false},           {"12x", false}, {"-5", false},
                        {"1e3", false},  {"99999999999", false}};
  for (const Case& c : cases) EXPECT_EQ(setPoolMiB(c.text), c.ok) << c.text;
  ASSERT_TRUE(setPoolMiB("3"));
  EXPECT_EQ(poolMiB(), 3);
  // The setting outlives this test, so it is not left at 3.
  ASSERT_TRUE(setPoolMiB("64"));
}

}  // namespace
}  // namespace merak
