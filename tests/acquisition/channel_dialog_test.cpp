// The calibration arithmetic of the channel dialog, its form shape and the levels taken by
// measurement, apart from the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "acquisition/channel_dialog.h"
#include "task/task.h"

namespace merak {
namespace {

// Gives each test an empty task with four measured channels and the trigger off. No dialog is
// opened; the functions work directly on channel records.
class ChannelDialogLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(reserveSamplePool(std::size_t{1} << 20));
    resetTask();
    task.adChannelCount = 4;
    task.triggerMode = 0;
    task.triggerChannel = 1;
    task.taskModified = false;
  }
  void TearDown() override {
    resetTask();
  }
};

// The sensitivity is (p2 - p1) / (c2 - c1) and the zero is c1 - p1 / sensitivity. For 1000 = 0 and
// 3000 = 5 that gives 5 / 2000 = 0.0025 and zero 1000. With equal levels the old sensitivity
// serves: 2000 - 1 / 0.5 = 1998.
TEST_F(ChannelDialogLogic, TwoPointCalibration) {
  struct Case {
    int32_t c1, c2;
    double p1, p2;
    double sensitivityBefore;
    double sensitivity;
    int32_t zero;
    int failures;
  };
  const Case cases[] = {
      {0, 4096, 0.0, 10.0, 1.0, 10.0 / 4096, 0, 0},
      {1000, 3000, 0.0, 5.0, 1.0, 0.0025, 1000, 0},
      // a falling characteristic: the zero lies at the top level
      {0, 4096, 10.0, 0.0, 1.0, -10.0 / 4096, 4096, 0},
      // equal levels keep the sensitivity; the zero still follows C1
      {2000, 2000, 1.0, 3.0, 0.5, 0.5, 1998, calibration::equalLevels},
      // equal physical values leave the neutral calibration
      {0, 4096, 5.0, 5.0, 1.0, 1.0, 0, calibration::equalPhysical},
      // both at once: a sensitivity of 0 cannot be kept either
      {100, 100, 2.0, 2.0, 0.0, 1.0, 0, calibration::equalLevels | calibration::equalPhysical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c1 << " = " << c.p1 << ", " << c.c2 << " = " << c.p2);
    ChannelRecord rec;
    rec.cal1Level = c.c1;
    rec.cal2Level = c.c2;
    rec.sensitivity = c.sensitivityBefore;
    // A marker that no case expects, so the zero must really be written, even when the solution
    // fails.
    rec.zeroLevel = 77;
    EXPECT_EQ(solveCalibration(rec, c.p1, c.p2), c.failures);
    EXPECT_DOUBLE_EQ(rec.sensitivity, c.sensitivity);
    EXPECT_EQ(rec.zeroLevel, c.zero);
    // A solved calibration must pass through both points; after a failure the line cannot meet
    // both, so the check is left out.
    if (c.failures == 0) {
      EXPECT_NEAR(linearPhysical(rec, c.c1), c.p1, 1e-9);
      EXPECT_NEAR(linearPhysical(rec, c.c2), c.p2, 1e-9);
    }
  }
}

TEST_F(ChannelDialogLogic, ZeroFarOutsideTheLevelsSaturates) {
  ChannelRecord rec;
  rec.cal1Level = 0;
  rec.cal2Level = 99999;
  // two neighbouring reals near 1e30: a tiny sensitivity puts the zero ~1e21 levels away
  const double p1 = 1e30, p2 = std::nextafter(1e30, 2e30);
  EXPECT_EQ(solveCalibration(rec, p1, p2), 0);
  EXPECT_GT(rec.sensitivity, 0.0);
  // The distant zero is held at the lowest int32_t, as converting so large a real to an integer is
  // undefined in C++. It does not count as a failure.
  EXPECT_EQ(rec.zeroLevel, std::numeric_limits<int32_t>::min());
}

// Channels from 0 downwards are excitation outputs, numbered as the output count plus the channel:
// with 8 outputs, -1 is DA 7 and 0 is DA 8.
TEST_F(ChannelDialogLogic, TitlesNameTheChannelAsTheUserCountsIt) {
  task.daChannelCount = 8;
  EXPECT_EQ(channelDialogTitle(3), " Vstupni kanal AD 3 ");
  EXPECT_EQ(channelDialogTitle(-1), " Budici kanal DA 7 ");
  EXPECT_EQ(channelDialogTitle(-7), " Budici kanal DA 1 ");
  EXPECT_EQ(channelDialogTitle(0), " Budici kanal DA 8 ");
}

TEST_F(ChannelDialogLogic, TriggerFieldsOnlyOnTheTriggerChannelWithABand) {
  task.daChannelCount = 2;
  struct Case {
    int ch, triggerChannel, triggerMode, fields;
  };
  // The four extra fields need a measured channel, the trigger set on it and mode 1 or 2. The last
  // two rows show that an excitation channel never has them, even as the trigger channel.
  const Case cases[] = {
      {2, 2, 1, 20}, {2, 2, 2, 20}, {2, 2, 0, 16}, {3, 2, 1, 16}, {0, 0, 1, 16}, {-1, -1, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.ch << " trigger " << c.triggerChannel
                                    << " mode " << c.triggerMode);
    task.triggerChannel = static_cast<int16_t>(c.triggerChannel);
    task.triggerMode = static_cast<int16_t>(c.triggerMode);
    EXPECT_EQ(channelDialogFieldCount(c.ch), c.fields);
    EXPECT_EQ(hasTriggerFields(c.ch), c.fields == 20);
  }
}

TEST_F(ChannelDialogLogic, MeasuredLevelGoesIntoTheFieldsLevel) {
  task.triggerChannel = 2;
  task.triggerMode = 1;
  struct Case {
    int ch, field;
    double level;
    bool taken;
  };
  // Levels are rounded first and must then fit 16 bits: both limits are taken, but 32767.6 becomes
  // 32768 and is refused. A half goes to the even neighbour, so 3500.5 is stored as 3500.
  const Case cases[] = {
      {2, 8, 1500.4, true},   {2, 9, 1200.0, true},   {2, 11, 1200.0, true},
      {2, 10, 3500.5, true},  {2, 12, 3600.0, true},  {2, 17, -32768.0, true},
      {2, 19, 2500.0, true},  {2, 18, 32767.0, true}, {2, 20, 3000.0, true},
      {2, 9, -1e10, false},   {2, 9, 32767.6, false}, {2, 9, std::nan(""), false},
      {1, 17, 2000.0, false},  // no trigger fields on this channel
      {2, 7, 2000.0, false},   // the sensitivity is no level
      {2, 13, 2000.0, false},  {0, 8, 2000.0, false},  // an excitation channel is not measured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.ch << " field " << c.field << " level "
                                    << c.level);
    // Starts every case from a fresh task with the modified flag down. It also resets the trigger
    // settings, so they have to be set again after it.
    SetUp();
    task.daChannelCount = 1;
    task.triggerChannel = 2;
    task.triggerMode = 1;
    ChannelRecord& rec = task.channelTable[c.ch];
    rec.zeroLevel = 1000;
    rec.sensitivity = 0.0025;
    rec.cal1Level = 1000;
    rec.cal2Level = 3000;
    rec.trigger0Level = 1100;
    rec.trigger1Level = 2900;
    const ChannelRecord before = rec;
    // The physical values of both points before the change, here 0 and 5. Moving point 1 to 1200
    // must keep them, which makes the sensitivity 5 / (3000 - 1200).
    const double p1 = linearPhysical(before, before.cal1Level);
    const double p2 = linearPhysical(before, before.cal2Level);
    // Starts at -1 so that the later 0 proves the call sets it, for a refused level as well.
    int failures = -1;
    const MeasuredLevel r = applyMeasuredLevel(c.ch, c.field, c.level, failures);
    EXPECT_EQ(r == MeasuredLevel::taken, c.taken);
    EXPECT_EQ(task.taskModified, c.taken);
    EXPECT_EQ(failures, 0);
    // A refused level is replaced by 0 because casting NaN or -1e10 to int32_t is undefined.
    const auto level = static_cast<int32_t>(std::nearbyint(c.taken ? c.level : 0.0));
    auto expect = before;
    if (c.taken) {
      // Two field numbers lead to each calibration and trigger level, so both must change the same
      // member and leave the others alone.
      switch (c.field) {
        case 8: expect.zeroLevel = level; break;
        case 9:
        case 11: expect.cal1Level = level; break;
        case 10:
        case 12: expect.cal2Level = level; break;
        case 17:
        case 19: expect.trigger0Level = static_cast<int16_t>(level); break;
        default: expect.trigger1Level = static_cast<int16_t>(level); break;
      }
    }
    EXPECT_EQ(rec.cal1Level, expect.cal1Level);
    EXPECT_EQ(rec.cal2Level, expect.cal2Level);
    EXPECT_EQ(rec.trigger0Level, expect.trigger0Level);
    EXPECT_EQ(rec.trigger1Level, expect.trigger1Level);
    if (c.taken && c.field >= 9 && c.field <= 12) {
      // the points keep their physical values and the calibration follows the levels
      EXPECT_NEAR(linearPhysical(rec, rec.cal1Level), p1, 1e-9);
      EXPECT_NEAR(linearPhysical(rec, rec.cal2Level), p2, 1e-9);
    } else {
      // Outside the calibration points nothing is solved again: a new zero or trigger level leaves
      // the sensitivity exactly as it was.
      EXPECT_EQ(rec.zeroLevel, expect.zeroLevel);
      EXPECT_EQ(rec.sensitivity, before.sensitivity);
    }
  }
}

TEST_F(ChannelDialogLogic, MeasuredLevelOnTheOtherPointReportsEqualLevels) {
  ChannelRecord& rec = task.channelTable[1];
  rec.cal1Level = 1000;
  rec.cal2Level = 3000;
  rec.sensitivity = 0.0025;
  rec.zeroLevel = 1000;
  int failures = 0;
  // Point 1 lands on point 2's level. The level is still taken, but no slope can be computed, so
  // the failure is reported and the old sensitivity remains.
  EXPECT_EQ(applyMeasuredLevel(1, 9, 3000.0, failures), MeasuredLevel::taken);
  EXPECT_EQ(failures, calibration::equalLevels);
  EXPECT_DOUBLE_EQ(rec.sensitivity, 0.0025);
}

}  // namespace
}  // namespace merak
