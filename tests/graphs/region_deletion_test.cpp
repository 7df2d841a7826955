// Cutting sample regions: inside and outside the block on all measured channels, by the trigger
// band, on one excitation channel, and the dialog of the analysis menu.
#include "graphs/region_deletion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted_run.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {
namespace {

// Each test starts from a reset platform, screen, key state and task, since the deletions work on
// the global task and the shared sample pool rather than on arguments alone.
class RegionDeletion : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    bindIdleAcquisitionServices();
    // The pool is reserved before the store is laid out in it. One MiB holds the short records
    // used here; TearDown reserves the configured size again for the tests that follow.
    ASSERT_TRUE(reserveSamplePool(1u << 20));
    resetTask();
    task.daChannelCount = 1;
    layoutSampleStore();
  }
  void TearDown() override {
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    resetTask();
  }
  // Three measured channels of n samples; channel k's sample i is k * 10000 + i (channel 1 is
  // replaced by the trigger levels when given).
  static void fill(int32_t n, const std::vector<int16_t>& triggerLevels = {}) {
    // The channel count is set before the layout, so that channels 1 to 3 have storage when the
    // loop writes to them.
    task.adChannelCount = 3;
    layoutSampleStore();
    // The value names both the channel and the original index, so a misplaced sample shows where
    // it came from. The largest here is 3 * 10000 + 999 = 30999, which still fits in int16_t; on
    // channel 3 an index above 2767 would not.
    for (int k = 1; k <= 3; ++k)
      for (int32_t i = 0; i < n; ++i) channelSamples(k)[static_cast<size_t>(i)] = value(k, i);
    // The levels replace just the beginning of channel 1. With 10 levels and n = 15, samples 10 to
    // 14 keep 10010 to 10014.
    for (size_t i = 0; i < triggerLevels.size(); ++i) channelSamples(1)[i] = triggerLevels[i];
    task.sampleCount = n;
    task.dataValid = 1;
    // Cleared last, so that a flag found set afterwards comes from the deletion and not from the
    // filling.
    task.taskModified = false;
    // With a measured channel in view, viewSampleCount has to follow sampleCount after a cut.
    selectViewChannel(1);
  }
  static int16_t value(int k, int32_t i) { return static_cast<int16_t>(k * 10000 + i); }
  static int32_t at(int k, int32_t i) { return channelSamples(k)[static_cast<size_t>(i)]; }
};

// Both block limits are inclusive: 100 to 199 is 100 samples, so 900 of 1000 stay. Old sample 200
// moves down to 100 and old 999 to 899, at the same places on all three channels.
TEST_F(RegionDeletion, InsideAndOutsideTheBlockOnEveryMeasuredChannel) {
  fill(1000);
  task.blockStart = 100;
  task.blockEnd = 199;
  deleteInsideBlock(task.blockStart, task.blockEnd);
  EXPECT_EQ(task.sampleCount, 900);
  EXPECT_EQ(task.viewSampleCount, 900);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(at(k, 99), value(k, 99));
    EXPECT_EQ(at(k, 100), value(k, 200));
    EXPECT_EQ(at(k, 899), value(k, 999));
  }
  // The old block no longer means anything after the cut, so it becomes the whole remaining
  // record, 0 to 899.
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 899);
  EXPECT_TRUE(task.taskModified);

  fill(1000);
  // The limits come from the arguments: the task's own block is still 0 to 899 from the first half
  // of the test, yet samples 100 to 199 are the ones kept.
  deleteOutsideBlock(100, 199);
  EXPECT_EQ(task.sampleCount, 100);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(at(k, 0), value(k, 100));
    EXPECT_EQ(at(k, 99), value(k, 199));
  }
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 99);
  EXPECT_TRUE(task.taskModified);
}

// An emptied record also loses its validity flag, and the block becomes 0 to 0, not 0 to -1, so
// neither limit is ever negative.
TEST_F(RegionDeletion, DeletingTheWholeRecordLeavesNoData) {
  fill(50);
  deleteInsideBlock(0, 49);
  EXPECT_EQ(task.sampleCount, 0);
  EXPECT_EQ(task.dataValid, 0);
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 0);
}

TEST_F(RegionDeletion, AStaleBlockIsCutToTheRecord) {
  fill(20);
  // The end is cut from 400 to 19, so samples 15 to 19 go and 15 stay.
  deleteInsideBlock(15, 400);
  EXPECT_EQ(task.sampleCount, 15);
  fill(20);
  // The start is raised from -5 to 0 and the end stays at 4, which keeps five samples. Sample 0
  // must still be the old sample 0: the block is clipped, not shifted.
  deleteOutsideBlock(-5, 4);
  EXPECT_EQ(task.sampleCount, 5);
  EXPECT_EQ(at(2, 0), value(2, 0));
  fill(20);
  deleteInsideBlock(30, 40);  // wholly behind the record: nothing to cut
  EXPECT_EQ(task.sampleCount, 20);
  // A deletion that removes nothing must not mark the task as modified.
  EXPECT_FALSE(task.taskModified);
}

// Each sample in the block is judged by the trigger channel's level at the same index, and the
// verdict applies to all measured channels, which therefore stay synchronous.
TEST_F(RegionDeletion, TriggerBandDecidesSampleBySampleWithinTheBlock) {
  // 1000 and 3000 lie exactly on the limits and count as inside the band; 999 and 3001 are one
  // step outside. Inside are indices 1, 2, 4, 5 and 8, so mode 1 with matching deletion keeps 0,
  // 3, 6, 7 and 9.
  const std::vector<int16_t> levels = {500, 1500, 2500, 3500, 1000, 3000, 999, 3001, 2000, 0};
  struct Case {
    int16_t mode;
    bool matching;  // deleteTriggerMatching, else deleteTriggerNonMatching
    std::vector<int32_t> kept;
  };
  // The outer band is the strict complement of the inner one.
  for (const Case& c : {Case{1, true, {0, 3, 6, 7, 9}}, Case{1, false, {1, 2, 4, 5, 8}},
                        Case{2, true, {1, 2, 4, 5, 8}}, Case{2, false, {0, 3, 6, 7, 9}}}) {
    // The trace number joins both choices: 11 is mode 1 matching, 20 is mode 2 non-matching.
    SCOPED_TRACE(c.mode * 10 + c.matching);
    fill(15, levels);
    task.triggerMode = c.mode;
    task.triggerChannel = 1;
    task.channelTable[1].trigger0Level = 1000;
    task.channelTable[1].trigger1Level = 3000;
    task.blockStart = 0;
    task.blockEnd = 9;
    if (c.matching)
      deleteTriggerMatching(0, 9);
    else
      deleteTriggerNonMatching(0, 9);
    // Five samples survive within the block and the five behind it are never judged, which makes
    // 10 in all four cases.
    ASSERT_EQ(task.sampleCount, 10);
    for (size_t j = 0; j < c.kept.size(); ++j) {
      EXPECT_EQ(at(1, static_cast<int32_t>(j)), levels[static_cast<size_t>(c.kept[j])]);
      // Channel 3 holds no trigger levels, so its values prove that the cut follows the indices
      // chosen on channel 1.
      EXPECT_EQ(at(3, static_cast<int32_t>(j)), value(3, c.kept[j]));
    }
    // The samples behind the block follow unchanged.
    for (int32_t i = 10; i < 15; ++i) EXPECT_EQ(at(2, i - 5), value(2, i));
    // This is again the whole new record; it equals the block set before only because 10 samples
    // are left.
    EXPECT_EQ(task.blockStart, 0);
    EXPECT_EQ(task.blockEnd, 9);
    EXPECT_TRUE(task.taskModified);
  }
}

// All levels are 5, inside the band 0 to 10, so a usable trigger would let the matching deletion
// remove everything. An unchanged count shows that both calls refused.
TEST_F(RegionDeletion, TriggerDeletionsNeedAUsableTrigger) {
  for (int16_t channel : {int16_t{1}, int16_t{7}}) {
    fill(10, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    task.triggerMode = channel == 1 ? 0 : 1;  // no band, or a band on a channel that does not exist
    task.triggerChannel = channel;
    task.channelTable[1].trigger0Level = 0;
    task.channelTable[1].trigger1Level = 10;
    deleteTriggerMatching(0, 9);
    deleteTriggerNonMatching(0, 9);
    EXPECT_EQ(task.sampleCount, 10);
  }
}

// The band is -200 to 40, so -100 and 20 go while -3000 and 50 stay. Compared as unsigned 16-bit
// numbers, -200 would be 65336, above the upper limit, and no sample would match.
TEST_F(RegionDeletion, BipolarLevelsCompareBySign) {
  fill(4, {-100, -3000, 50, 20});
  task.triggerMode = 1;
  task.triggerChannel = 1;
  task.channelTable[1].trigger0Level = -200;
  task.channelTable[1].trigger1Level = 40;
  deleteTriggerMatching(0, 3);
  ASSERT_EQ(task.sampleCount, 2);
  EXPECT_EQ(at(1, 0), -3000);
  EXPECT_EQ(at(1, 1), 50);
}

// An excitation channel has its own length in definedCount, apart from the sampleCount shared by
// the measured channels, so cutting it must leave those as they are.
TEST_F(RegionDeletion, OneExcitationChannelIsCutOnItsOwn) {
  fill(30);
  ChannelRecord& da = task.channelTable[0];
  // Checked first because the loop below writes 1024 samples into the channel's storage.
  ASSERT_GE(channelCapacity(0), 1024);
  auto buffer = channelSamples(0);
  for (int32_t i = 0; i < 1024; ++i) buffer[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  da.definedCount = 1024;
  // With channel 0 in view, viewSampleCount follows definedCount instead of sampleCount.
  selectViewChannel(0);
  task.blockStart = 0;
  task.blockEnd = 99;
  deleteChannelInsideBlock(0, 0, 99);
  EXPECT_EQ(da.definedCount, 924);
  EXPECT_EQ(task.viewSampleCount, 924);
  EXPECT_EQ(buffer[0], 100);
  EXPECT_EQ(buffer[923], 1023);
  EXPECT_EQ(task.sampleCount, 30);
  EXPECT_EQ(at(1, 29), value(1, 29));

  // Positions count from the start of the already shortened channel, which now begins with 100, so
  // 10 to 19 hold the values 110 to 119.
  deleteChannelOutsideBlock(0, 10, 19);
  EXPECT_EQ(da.definedCount, 10);
  EXPECT_EQ(buffer[0], 110);
  EXPECT_EQ(task.blockEnd, 9);  // the block is brought into the new length

  // The player needs at least one sample: cutting everything leaves one.
  deleteChannelInsideBlock(0, 0, 9);
  EXPECT_EQ(da.definedCount, 1);
  EXPECT_EQ(task.sampleCount, 30);
}

// The dialog in a scripted run.
class RegionDeletionDialog : public RegionDeletion {
 protected:
  // Called once the test has prepared the task, because the dialog draws its first screen from the
  // task as soon as the run begins. The run then stands at the dialog's wait for a key, and the
  // test can read the screen.
  void start() {
    run_ = std::make_unique<plat::ScriptedRun>([] {
      regionDeletionDialog();
      return 0;
    });
  }
  plat::ScriptedRun& run() { return *run_; }
  void TearDown() override {
    // The run ends before the base class resets the task and the pool, as a dialog still open
    // would be working on both.
    run_.reset();
    RegionDeletion::TearDown();
  }
  std::unique_ptr<plat::ScriptedRun> run_;
};

// The times in the block line come from 0.002 s per sample: 100 gives 0.2 s and 199 gives 0.398 s.
TEST_F(RegionDeletionDialog, WithoutATriggerOnlyTheBlockItemsAreOffered) {
  fill(1000);
  task.blockStart = 100;
  task.blockEnd = 199;
  start();
  EXPECT_NE(run().row(13).find(" Ruseni dat probiha na vsech kanalech synchronne "), std::string::npos);
  EXPECT_NE(run().row(15).find(" Vybrany usek: 100 az 199 (0.2 az 0.398 s.)"), std::string::npos);
  EXPECT_NE(run().row(3).find(" v soucasnem Vybranem useku "), std::string::npos);
  EXPECT_NE(run().row(4).find(" Mimo soucasny vybrany usek "), std::string::npos);
  EXPECT_EQ(run().screen().find("Triggeru"), std::string::npos);
  EXPECT_NE(run().row(25).find("Vybrany usek je casova oblast zvolena hesly Zoom nebo Hranice."),
            std::string::npos);
  // T and N choose the two trigger items. Without a trigger these are not offered, so the keys
  // must neither delete anything nor close the dialog.
  run().type("TN");
  EXPECT_FALSE(run().ended());
  EXPECT_EQ(task.sampleCount, 1000);

  // "M" keeps the block; the list comes back over the new block's information.
  run().type("M");
  EXPECT_EQ(task.sampleCount, 100);
  EXPECT_FALSE(run().ended());
  EXPECT_NE(run().row(15).find(" Vybrany usek: 0 az 99 (0 az 0.198 s.)"), std::string::npos);
  // Now the block is the whole record: "V" deletes everything and the dialog ends.
  run().type("V");
  // No samples are left to choose from, so the dialog ends without Esc and must have closed all
  // its windows.
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(task.sampleCount, 0);
  EXPECT_EQ(windowDepth(), 0);
}

// The three trigger lines take rows 15 to 17 and push the block line down to row 18. The limits
// also appear in physical units: 1000 * 0.5 = 500 kN and 3000 * 0.5 = 1500 kN.
TEST_F(RegionDeletionDialog, TheTriggerBandIsDescribedAndItsItemsOffered) {
  fill(10, {500, 1500, 2500, 3500, 1000, 3000, 999, 3001, 2000, 0});
  task.triggerMode = 2;
  task.triggerChannel = 1;
  task.channelTable[1].trigger0Level = 1000;
  task.channelTable[1].trigger1Level = 3000;
  task.channelTable[1].sensitivity = 0.5;
  task.channelTable[1].unit = "kN";
  task.blockStart = 0;
  task.blockEnd = 9;
  start();
  EXPECT_NE(run().row(15).find(" Pasmo triggeru na kanale c. 1:"), std::string::npos);
  EXPECT_NE(run().row(16).find(" 1000 .. 3000 (500 .. 1500 kN)"), std::string::npos);
  EXPECT_NE(run().row(17).find(" Vnejsi pasmo"), std::string::npos);
  EXPECT_NE(run().row(18).find(" Vybrany usek: 0 az 9 "), std::string::npos);
  EXPECT_NE(run().row(5).find(" splnujicich podm. Triggeru "), std::string::npos);
  EXPECT_NE(run().row(6).find(" Nesplnujicich podm. trigg. "), std::string::npos);
  run().type("T");  // the outer band: 500, 3500, 999, 3001, 0 go
  EXPECT_EQ(task.sampleCount, 5);
  EXPECT_EQ(at(1, 0), 1500);
  // Samples remain, so the dialog is still open after the deletion and needs Esc to end.
  run().type("{Esc}");
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(windowDepth(), 0);
}

// Uses no fixture, so the task holds no samples. The dialog must return without waiting for a key
// and without drawing its title.
TEST(RegionDeletionEmpty, NoSamplesShowsNothing) {
  plat::resetPlatformForScript();
  resetScreenState();
  initialiseTask();
  plat::ScriptedRun run([] {
    regionDeletionDialog();
    return 0;
  });
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.screen().find("Ruseni"), std::string::npos);
}

}  // namespace
}  // namespace merak
