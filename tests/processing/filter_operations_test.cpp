/*
 * Takes filter sessions through opening, running and closing on synthetic records held in the
 * shared task. Opening limits the settings and the block, a run changes samples, calibration or
 * rates in place, and closing widens the stored extremes, so tests copy the levels they compare
 * before running anything. Because settings, channel table and samples are global, several tests
 * call SetUp again midway to start over from identical data. A run takes its cut-off and
 * half-width from the task and not from the session, which lets a test alter them after opening.
 */
#include "processing/filter_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/services.h"
#include "task/task.h"

namespace merak {
namespace {

using Levels = std::vector<int16_t>;

// Three measured channels of 1000 samples at 1000 Hz and one excitation buffer.
class FilterOperations : public ::testing::Test {
 protected:
  // Also called directly between cases to rebuild the same data. The pool is reserved and the
  // channel counts are set before layoutSampleStore, and samples are written after it. Spans
  // fetched before another call must not be used afterwards, because the pool is reserved anew.
  void SetUp() override {
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(64 * 1024 * 16));
    resetTask();
    task.daChannelCount = 1;
    task.adChannelCount = 3;
    layoutSampleStore();
    task.sampleRate = task.excitationRate = 1000;
    task.sampleCount = 1000;
    task.dataValid = 1;
    filterAllChannels = 0;
    task.bandHalfWidth = 10;
    for (int ch = 1; ch <= 3; ++ch) {
      task.channelTable[ch].zeroLevel = 100 * ch;
      task.channelTable[ch].sensitivity = 0.5;
      std::span<int16_t> s = channelSamples(ch);
      // The pattern repeats every 11 samples and lies 1000 to 1370 levels above the channel's zero
      // level; channel 2, with zero level 200, therefore runs from 1200 to 1570.
      for (int i = 0; i < 1000; ++i) s[i] = static_cast<int16_t>(100 * ch + 1000 + 37 * (i % 11));
    }
    // The excitation record has its own length, so a block on channel 0 ends at 499 at the latest,
    // not at 999.
    task.channelTable[0].definedCount = 500;
    for (int i = 0; i < 500; ++i) channelSamples(0)[i] = static_cast<int16_t>(2000 + 13 * (i % 7));
    // Cleared last, so that a true value seen later comes from the operation under test and not
    // from this preparation.
    task.taskModified = false;
  }
  // Returns a copy, not a view, so a record taken before a run stays valid as the reference after
  // the store is changed or rebuilt. Channel 0 needs n = 500.
  static Levels record(int ch, int n = 1000) {
    std::span<int16_t> s = channelSamples(ch);
    return Levels(s.begin(), s.begin() + n);
  }
};

TEST_F(FilterOperations, OpeningLimitsTheSettingsAndBringsTheBlockIntoTheRecord) {
  struct Case {
    double frequency, halfWidth;
    double wantFrequency, wantHalfWidth;
    bool frequencyLimited, bandLimited;
  };
  // At 1000 Hz the cut-off may reach 490 (0.49 fs) and the half-width 240, the latter whatever the
  // cut-off is. Values exactly on a limit raise no flag, and neither do negative ones, which
  // become 0. Opening writes the limited values back into the task, so each case sets both again.
  for (const Case& c : std::vector<Case>{{600, 300, 490, 240, true, true},
                                         {490, 240, 490, 240, false, false},
                                         {-5, -1, 0, 0, false, false},
                                         {100, 250, 100, 240, false, true}}) {
    task.filterFrequency = c.frequency;
    task.bandHalfWidth = c.halfWidth;
    FilterSession s = openFilterSession(1, 10, 20);
    EXPECT_DOUBLE_EQ(task.filterFrequency, c.wantFrequency) << c.frequency;
    EXPECT_DOUBLE_EQ(task.bandHalfWidth, c.wantHalfWidth) << c.halfWidth;
    EXPECT_EQ(s.frequencyLimited, c.frequencyLimited) << c.frequency;
    EXPECT_EQ(s.bandLimited, c.bandLimited) << c.halfWidth;
  }

  struct Bounds {
    int ch;
    int32_t left, right, wantLeft, wantRight;
    double wantFs;
    bool usable;
  };
  // Differs from the 1000 Hz sampling rate so that the fs check shows which of the two rates a
  // session took.
  task.excitationRate = 250;
  // An end beyond the record is cut to its last sample and a negative start becomes 0, while a
  // reversed pair such as 50..20 selects the whole record. The block 5..6 is kept as given but is
  // too short to be usable.
  for (const Bounds& b : std::vector<Bounds>{{1, 10, 5000, 10, 999, 1000, true},
                                             {1, 50, 20, 0, 999, 1000, true},
                                             {1, -7, 30, 0, 30, 1000, true},
                                             {1, 5, 6, 5, 6, 1000, false},
                                             {0, 100, 800, 100, 499, 250, true}}) {
    FilterSession s = openFilterSession(b.ch, b.left, b.right);
    EXPECT_EQ(s.left, b.wantLeft) << b.left << ".." << b.right;
    EXPECT_EQ(s.right, b.wantRight) << b.left << ".." << b.right;
    EXPECT_DOUBLE_EQ(s.fs, b.wantFs);
    EXPECT_EQ(s.usable(), b.usable) << b.left << ".." << b.right;
  }
}

TEST_F(FilterOperations, OneChannelOrAllMeasuredChannelsOverTheSameBlock) {
  // Stays a valid reference after the SetUp calls below, since they recreate exactly these levels.
  const Levels before[4] = {record(0, 500), record(1), record(2), record(3)};
  for (int all : {0, 1}) {
    SetUp();
    filterAllChannels = static_cast<int16_t>(all);
    FilterSession s = openFilterSession(2, 100, 299);
    std::vector<int> seen;
    ASSERT_EQ(runFilterOperation(s, FilterOperation::centre, [&](int p) { seen.push_back(p); }),
              FilterStatus::done);
    EXPECT_TRUE(task.taskModified);
    for (int ch = 1; ch <= 3; ++ch) {
      const Levels now = record(ch);
      const bool changed = all == 1 || ch == 2;
      double mean = 0;
      for (int i = 100; i <= 299; ++i) mean += now[i] - task.channelTable[ch].zeroLevel;
      if (changed) {
        // Centring moves the block mean to the zero level. Each result is rounded to a whole
        // level, an error of at most half a level, so the mean over the 200 samples can be off by
        // no more than that.
        EXPECT_NEAR(mean / 200, 0.0, 0.5) << "channel " << ch;
      }
      for (int i = 0; i < 1000; ++i) {
        if (!changed || i < 100 || i > 299) {
          ASSERT_EQ(now[i], before[ch][i]) << ch << " " << i;
        }
      }
    }
    EXPECT_EQ(record(0, 500), before[0]);
    // The percentage runs from 0 to 100 once per channel.
    const int channels = all == 1 ? 3 : 1;
    ASSERT_EQ(seen.size(), 101u * channels);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // Start of the last channel's pass: index 202 when three channels run, index 0 when there is
    // one.
    EXPECT_EQ(seen[101 * (channels - 1)], 0);
  }

  // Opened for the excitation channel, "Komplet" keeps to it: its block and rate are its own.
  SetUp();
  filterAllChannels = 1;
  FilterSession s = openFilterSession(0, 0, 499);
  runFilterOperation(s, FilterOperation::centre);
  EXPECT_NE(record(0, 500), before[0]);
  for (int ch = 1; ch <= 3; ++ch) EXPECT_EQ(record(ch), before[ch]) << ch;
}

TEST_F(FilterOperations, RefusedSettingsChangeNothing) {
  const Levels before = record(1);
  struct Case {
    FilterOperation op;
    double frequency, halfWidth;
    FilterStatus want;
  };
  for (const Case& c : std::vector<Case>{{FilterOperation::butterworthLowPass, 0, 10, FilterStatus::refusedFrequency},
                                         {FilterOperation::butterworthHighPass, 0, 10, FilterStatus::refusedFrequency},
                                         {FilterOperation::butterworthBandPass, 100, 0, FilterStatus::refusedBand},
                                         {FilterOperation::butterworthBandStop, 100, 0, FilterStatus::refusedBand}}) {
    filterAllChannels = 1;
    FilterSession s = openFilterSession(1, 0, 999);
    // Set after opening, so it is the run itself that has to refuse them. With all channels
    // selected, a refusal must come before the first channel is touched.
    task.filterFrequency = c.frequency;
    task.bandHalfWidth = c.halfWidth;
    EXPECT_EQ(runFilterOperation(s, c.op), c.want);
    EXPECT_FALSE(filterStatusText(c.want).empty());
    EXPECT_EQ(record(1), before);
    EXPECT_FALSE(task.taskModified);
  }
  // A cut-off raised above 0.49 fs after opening is lowered by the run and stays lowered.
  FilterSession s = openFilterSession(1, 0, 999);
  // The half-width is still 0 from the last refused case; the low-pass does not need it and runs
  // all the same.
  task.filterFrequency = 700;
  EXPECT_EQ(runFilterOperation(s, FilterOperation::butterworthLowPass), FilterStatus::done);
  EXPECT_DOUBLE_EQ(task.filterFrequency, 490);
  EXPECT_TRUE(task.taskModified);
}

TEST_F(FilterOperations, FlatChannelIsLeftUnchangedByIntegrationAndTheOthersAreRescaled) {
  // Channel 3 holds its zero level throughout: integral and differences are 0.
  const ChannelRecord cal3 = task.channelTable[3];
  for (FilterOperation op : {FilterOperation::integrate, FilterOperation::differentiate}) {
    SetUp();  // a new pool: take the channel's samples afresh
    std::span<int16_t> flat = channelSamples(3);
    std::fill(flat.begin(), flat.begin() + 1000, int16_t{300});
    const Levels before3 = record(3);
    const double sensitivity1 = task.channelTable[1].sensitivity;
    filterAllChannels = 1;
    FilterSession s = openFilterSession(1, 0, 999);
    // One flat channel is enough for this status, although the run went on to rescale the others,
    // as the changed sensitivity of channel 1 shows. A caller must not read it as "nothing
    // changed".
    EXPECT_EQ(runFilterOperation(s, op), FilterStatus::zeroRange);
    EXPECT_FALSE(filterStatusText(FilterStatus::zeroRange).empty());
    EXPECT_EQ(record(3), before3);
    EXPECT_EQ(task.channelTable[3].zeroLevel, cal3.zeroLevel);
    EXPECT_EQ(task.channelTable[3].sensitivity, cal3.sensitivity);
    EXPECT_NE(task.channelTable[1].sensitivity, sensitivity1);
    // The new calibration spans about 4000 levels.
    const Levels now = record(1);
    auto [lo, hi] = std::minmax_element(now.begin(), now.end());
    EXPECT_NEAR(*hi - *lo, 4000, 60);
  }
}

TEST_F(FilterOperations, DecimationShortensEveryRecordAndDividesTheRates) {
  auto ramps = [] {
    for (int ch = 1; ch <= 3; ++ch) {
      std::span<int16_t> s = channelSamples(ch);
      for (int i = 0; i < 1000; ++i) s[i] = static_cast<int16_t>(100 * ch + i);
      // With groups of four, samples 500 to 503 form group 125 (503 / 4 = 125), so the peak moves
      // to index 125 while its old position lies beyond the new end at 249.
      s[503] = 30000;  // in group 125
      task.channelTable[ch].dataMax = 1000;
      task.channelTable[ch].dataMin = 900;
    }
  };
  struct Case {
    double excitation;
    double wantExcitation;
  };
  // An excitation rate equal to the sampling rate is divided along with it, 1000 to 250; a
  // different one, here 500, stays as it is.
  for (const Case& c : std::vector<Case>{{1000, 250}, {500, 500}}) {
    SetUp();
    ramps();
    task.excitationRate = c.excitation;
    task.summationWidth = 4;
    // Block and channel choice do not restrict decimation: all 1000 samples are grouped, and
    // channels 1 and 3 are shortened although channel 2 was opened.
    FilterSession s = openFilterSession(2, 100, 899);
    ASSERT_EQ(runFilterOperation(s, FilterOperation::decimateByMaximum), FilterStatus::done);
    EXPECT_EQ(task.sampleCount, 250);
    EXPECT_DOUBLE_EQ(task.sampleRate, 250);
    EXPECT_DOUBLE_EQ(task.viewRate, 250);
    EXPECT_DOUBLE_EQ(s.fs, 250);
    EXPECT_DOUBLE_EQ(task.excitationRate, c.wantExcitation);
    // The old end 899 lies outside the 250 remaining samples, so the session's block is cut to the
    // last of them.
    EXPECT_EQ(s.right, 249);
    EXPECT_TRUE(task.taskModified);
    // The maximum of group g is its last level, 4 g + 3 above the zero level.
    EXPECT_EQ(channelSamples(1)[10], 100 + 43);
    EXPECT_EQ(channelSamples(3)[125], 30000);
  }
  // Leaving the menu widens the extremes from the block inside the shortened record: the
  // decimated peak counts, the stale samples after the record (30000 at 503) do not.
  SetUp();
  ramps();
  FilterSession s = openFilterSession(2, 100, 899);
  task.summationWidth = 4;
  runFilterOperation(s, FilterOperation::decimateByMaximum);
  closeFilterSession(s);
  EXPECT_EQ(task.channelTable[1].dataMax, 30000);
  // The block still starts at 100, and group 100 has its maximum at sample 4 * 100 + 3 = 403, the
  // lowest level from there on.
  EXPECT_EQ(task.channelTable[1].dataMin, 100 + 403);
  // Replaces the peak by the value group 125 would have without it. The largest level left in the
  // block is then that of group 249, 100 + 999 = 1099, so a maximum of 30000 could only come from
  // beyond the record.
  channelSamples(1)[125] = 100 + 503;
  task.channelTable[1].dataMax = 1000;
  closeFilterSession(s);
  EXPECT_EQ(task.channelTable[1].dataMax, 1000 + 99);

  // A factor below 2 does nothing.
  SetUp();
  task.summationWidth = 1;
  s = openFilterSession(1, 0, 999);
  EXPECT_EQ(runFilterOperation(s, FilterOperation::decimateByMean), FilterStatus::done);
  EXPECT_EQ(task.sampleCount, 1000);
  EXPECT_FALSE(task.taskModified);
}

TEST_F(FilterOperations, LeavingWidensTheExtremesOfTheChangedChannelsOnly) {
  // Each starting value lies inside its channel's levels, so a wrongly included channel would
  // show: channel 1 spans 1100 to 1470 and would raise its 1200, channel 3 starts at 1300 and
  // would lower its 1400.
  for (int ch = 1; ch <= 3; ++ch) {
    task.channelTable[ch].dataMax = 1100 + 100 * ch;
    task.channelTable[ch].dataMin = 1100 + 100 * ch;
  }
  filterAllChannels = 0;
  FilterSession s = openFilterSession(2, 0, 999);
  runFilterOperation(s, FilterOperation::removeDrift);
  closeFilterSession(s);
  const Levels now = record(2);
  // Closing only widens: the old extreme of 1300 stays unless the filtered block goes past it.
  EXPECT_EQ(task.channelTable[2].dataMax, std::max(1300, int{*std::max_element(now.begin(), now.end())}));
  EXPECT_EQ(task.channelTable[2].dataMin, std::min(1300, int{*std::min_element(now.begin(), now.end())}));
  EXPECT_EQ(task.channelTable[1].dataMax, 1200);
  EXPECT_EQ(task.channelTable[3].dataMin, 1400);
}

}  // namespace
}  // namespace merak
