/*
 * Checks the level, window, time base and calibration arithmetic behind two live signal displays,
 * then drives the displays themselves with typed keys and simulated input signals. A display test
 * attaches its signals, fills the channel table of the global task, opens the view, and then types
 * keys or advances time while the view is still running. Return values may be read only after the
 * run has ended, whereas the task, the time base and the screen can be inspected in between.
 * Settings must be in place before the view opens, because the first samples can already widen a
 * window or fire a trigger.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "acquisition/live_view_fixture.h"

namespace merak {
namespace {

// The row is top + span less the level's share of the span, in integer arithmetic. Level 1024 of
// 0..4096 over 400 rows gives 2 + 400 - 100 = 302, and mirrored 2 + 100 = 102. For -5 the share is
// -2000 / 4096, which truncates to 0, so the row stays at the top edge. A window with low equal to
// high has to yield the top row instead of dividing by zero.
TEST(LevelToRow, PlacesLevelsTopDownAndMirrored) {
  struct Case {
    int64_t v, low, high;
    int span, top;
    bool mirrored;
    int row;
  } cases[] = {
      {4096, 0, 4096, 400, 2, false, 2},    // highest level at the top
      {0, 0, 4096, 400, 2, false, 402},     // lowest at the bottom
      {1024, 0, 4096, 400, 2, false, 302},  // a quarter up
      {1024, 0, 4096, 400, 2, true, 102},   // mirrored: a quarter down
      {-5, 0, 4096, 400, 2, true, 2},       // truncated toward zero, as the integer division does
      {7, 5, 5, 400, 6, false, 6},          // a window without height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(levelToRow(c.v, c.low, c.high, c.span, c.top, c.mirrored), c.row);
  }
}

// Widening moves just the end that the level lies beyond and leaves a margin of 2: 2048 gives a
// high end of 2050, and -300 a low end of -302.
TEST(ViewWindow, WidensToTheSignalAndNeverCollapses) {
  ChannelRecord rec;
  rec.viewLow = 0;
  rec.viewHigh = 10;
  widenViewToLevel(rec, 2048);
  EXPECT_EQ(rec.viewLow, 0);
  EXPECT_EQ(rec.viewHigh, 2050);
  widenViewToLevel(rec, -300);
  EXPECT_EQ(rec.viewLow, -302);

  // A window that is collapsed or crossed is rebuilt from its high end: low becomes high - 1 and
  // high becomes the new low + 10, so 500..200 turns into 199..209. The last case shows that this
  // repair may carry the high end past the 1000000 limit, to 1000009.
  struct Case {
    int32_t low, high, wantLow, wantHigh;
  } cases[] = {
      {0, 4096, 0, 4096},
      {100, 100, 99, 109},            // collapsed
      {500, 200, 199, 209},           // crossed
      {0, 2000000, 0, 1000000},       // too high
      {-5000000, 10, -1000000, 10},   // too low
      {1000000, 1000000, 999999, 1000009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    rec.viewLow = c.low;
    rec.viewHigh = c.high;
    limitViewWindow(rec);
    EXPECT_EQ(rec.viewLow, c.wantLow);
    EXPECT_EQ(rec.viewHigh, c.wantHigh);
  }
}

// The time base stays within 1..128. Halving is an integer division with a floor of 1, so 3 gives
// 1, and doubling is capped, so 100 gives 128 and not 200.
TEST(TimeBase, HalvesAndDoublesWithinItsLimits) {
  const std::pair<int16_t, int16_t> faster[] = {{1, 1}, {2, 1}, {3, 1}, {128, 64}};
  for (auto [in, out] : faster) EXPECT_EQ(fasterTimeBase(in), out) << in;
  const std::pair<int16_t, int16_t> slower[] = {{1, 2}, {64, 128}, {128, 128}, {100, 128}};
  for (auto [in, out] : slower) EXPECT_EQ(slowerTimeBase(in), out) << in;
  // The width times the time base, divided by the passes per second: 639 * 2 / 1000 = 1.278
  // seconds. A rate of 0 means nothing has been measured, and the text is empty instead of a
  // division by zero.
  EXPECT_EQ(timeScaleText(639, 2, 1000), "<-      1.278 sec ->");
  EXPECT_EQ(timeScaleText(639, 1, 0), "");
}

// Runs the oscilloscope view under the live view fixture. The view goes on running after openScope
// returns, so its mode and result live in members and not in locals of that method.
class Oscilloscope : public LiveViewTest {
 protected:
  void openScope(char mode) {
    mode_ = mode;
    start([this] {
      result_ = runOscilloscope(mode_);
      return 0;
    });
  }
  int plotBottom() const { return plat::getMaxY() - 32; }
  // Whether the screen shows text at (x, y) in the views' text colours: drawing it again over
  // itself changes no pixel. The screen is put back as it was.
  static bool textShown(int x, int y, const std::string& text) {
    // The cell size of the graph font as assumed here: 6 pixels for each character and 10 rows.
    // The saved area must cover all that the drawing touches, or the screen would not be restored.
    const int w = 6 * static_cast<int>(text.size()), hgt = 10;
    std::vector<int> before;
    for (int j = 0; j < hgt; ++j)
      for (int i = 0; i < w; ++i) before.push_back(plat::getPixel(x + i, y + j));
    drawGraphTextAt(x, y, text, 0x0F);
    bool same = true;
    std::size_t n = 0;
    for (int j = 0; j < hgt; ++j)
      for (int i = 0; i < w; ++i) {
        // The comparison has to come before putPixel, which restores the pixel and steps n. The
        // loops run in the same order as those that filled the vector, and they go on after a
        // mismatch so that the whole area is put back.
        same = same && plat::getPixel(x + i, y + j) == before[n];
        plat::putPixel(x + i, y + j, before[n++]);
      }
    return same;
  }
  // Input and output at once: the T key changes the mode inside the view, and the new value is
  // found here after the run.
  char mode_ = kScopeFromMenu;
  // Written when the view returns, so tests assert that the run has ended before they read it.
  uint8_t result_ = 0;
};

TEST_F(Oscilloscope, AFlatSignalWidensTheWindowOnTheFirstSample) {
  // One sample at 2048 lies above the window 0..10, so the high end becomes 2048 + 2 before any
  // key is typed.
  attach({constant(2048)});
  task.channelTable[1].viewLow = 0;
  task.channelTable[1].viewHigh = 10;
  openScope(kScopeFromMenu);
  EXPECT_EQ(task.channelTable[1].viewLow, 0);
  EXPECT_EQ(task.channelTable[1].viewHigh, 2050);
  run().type("{Enter}");  // ignored when opened from a menu
  EXPECT_FALSE(run().ended());
  run().type("{Esc}");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(result_, key::esc);
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
}

TEST_F(Oscilloscope, TheTraceFollowsASine) {
  attach({sine(1000, 5, 2048), constant(500)});
  task.channelTable[1].viewLow = 0;
  task.channelTable[1].viewHigh = 4096;
  task.channelTable[2].viewLow = 0;
  task.channelTable[2].viewHigh = 4096;
  scopeTimeBase = 64;  // a sweep of 639 * 64 passes lasts about a second: several periods
  openScope(kScopeFromMenu);
  run().advance(3000);
  const int h = plotBottom();
  // The plot keeps 2 rows free above and below, hence a span of h - 4 starting at row 2. The
  // expected rows come from the same function that PlacesLevelsTopDownAndMirrored checks with
  // fixed numbers.
  auto row = [h](int level) { return levelToRow(level, 0, 4096, h - 4, 2, false); };
  // Starts with the extremes swapped, so the first column that holds trace pixels sets both.
  int top = h, bottom = 0, columns = 0;
  for (int x = 1; x <= plat::getMaxX() - 2; ++x) {
    std::vector<int> r = rowsIn(x, 10, 1, h - 1);
    if (r.empty()) continue;
    ++columns;
    top = std::min(top, r.front());
    bottom = std::max(bottom, r.back());
  }
  EXPECT_GT(columns, 500);
  // The sine swings 1000 around 2048, so its peaks lie at 3048 and 1048. Two rows of tolerance
  // allow for sampling beside the exact peak.
  EXPECT_NEAR(top, row(3048), 2);
  EXPECT_NEAR(bottom, row(1048), 2);
  // The constant channel is a flat line on its own level, drawn in its own colour.
  std::vector<int> flat = rowsIn(100, 11, 1, h - 1);
  ASSERT_FALSE(flat.empty());
  EXPECT_EQ(flat.front(), row(500));
  EXPECT_EQ(flat.back(), row(500));
  run().type("{Esc}");
}

TEST_F(Oscilloscope, AnInnerBandTheSignalIsInStartsAtOnce) {
  attach({constant(2048)});
  task.triggerMode = 1;
  task.triggerChannel = 1;
  task.channelTable[1].trigger0Level = 2000;
  task.channelTable[1].trigger1Level = 2100;
  openScope(kScopeStartTriggerOn);
  // No key is typed: 2048 already lies within 2000..2100, and a fired trigger gives the same
  // result as the Enter key.
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(result_, key::enter);
}

TEST_F(Oscilloscope, AnOuterBandFiresWhenTheSineLeavesIt) {
  attach({sine(1000, 1, 2048)});
  task.triggerMode = 2;
  task.triggerChannel = 1;
  // The band is the centre 2048 plus and minus 500, half the amplitude of 1000. The sine starts at
  // its centre, inside the band, and reaches half its amplitude at 30 of 360 degrees, which is
  // 1/12 second at 1 Hz.
  task.channelTable[1].trigger0Level = 1548;
  task.channelTable[1].trigger1Level = 2548;
  openScope(kScopeStartTriggerOn);
  EXPECT_FALSE(run().ended());
  run().advance(1000);
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(result_, key::enter);
  // The sine passes 2548 at a twelfth of its period.
  EXPECT_NEAR(plat::pitToSeconds(plat::clock().now()), 1.0 / 12, 0.005);
}

TEST_F(Oscilloscope, TheTriggerKeyArmsTheStartAndTheModeComesBack) {
  attach({constant(2048)});
  task.triggerMode = 1;
  task.triggerChannel = 1;
  task.channelTable[1].trigger0Level = 2000;
  task.channelTable[1].trigger1Level = 2100;
  openScope(kScopeStartTriggerOff);
  run().advance(200);
  EXPECT_FALSE(run().ended());  // the band holds, but the trigger is off
  run().type("T");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(result_, key::enter);
  EXPECT_EQ(mode_, kScopeStartTriggerOn);

  // Opening again sets the mode back to trigger off. Enter then starts by hand and leaves the mode
  // as it was, unlike in the mode opened from a menu, where Enter is ignored.
  openScope(kScopeStartTriggerOff);
  run().type("{Enter}");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(result_, key::enter);
  EXPECT_EQ(mode_, kScopeStartTriggerOff);
}

TEST_F(Oscilloscope, TimeBaseKeysStopAtTheirLimitsAndTheScaleIsMeasured) {
  attach({constant(1000)});
  openScope(kScopeFromMenu);
  run().type("F");
  EXPECT_EQ(scopeTimeBase, 1);
  EXPECT_FALSE(textShown(480, plotBottom() + 2, "<-"));  // not measured yet
  run().advance(3500);
  // Measured against the clock's seconds: what one sweep of the screen lasts, one pass per
  // conversion of the only channel.
  const auto passes = static_cast<int64_t>(plat::kPitHz / kVirtualConversionPit);
  EXPECT_TRUE(textShown(480, plotBottom() + 2, timeScaleText(plat::getMaxX(), 1, passes)));
  // Half the rate would show twice the time. This counter-check proves that textShown tells two
  // different scale texts apart.
  EXPECT_FALSE(textShown(480, plotBottom() + 2, timeScaleText(plat::getMaxX(), 1, passes / 2)));
  // Seven doublings lead from 1 to 128, and the eighth key press meets the limit.
  for (int i = 0; i < 8; ++i) run().type("{Wait-300}S");
  EXPECT_EQ(scopeTimeBase, 128);
  run().type("{Esc}");
}

TEST_F(Oscilloscope, CalibrationByTheMeanKeepsThePhysicalValues) {
  attach({constant(3000)});
  ChannelRecord& rec = task.channelTable[1];
  rec.zeroLevel = 0;
  rec.cal1Level = 1000;
  rec.cal2Level = 2000;
  rec.sensitivity = 0.5;
  // The physical values must be taken before the calibration, which changes the scale they are
  // computed with. Afterwards the same two values are spread over 1000..3000 instead of
  // 1000..2000.
  const double p1 = levelToPhysical(1, 1000), p2 = levelToPhysical(1, 2000);
  task.taskModified = false;
  openScope(kScopeFromMenu);
  run().type("C");
  run().advance(100);
  run().type("2");
  EXPECT_EQ(rec.cal2Level, 3000);
  EXPECT_EQ(rec.cal1Level, 1000);
  EXPECT_DOUBLE_EQ(levelToPhysical(1, rec.cal1Level), p1);
  EXPECT_DOUBLE_EQ(levelToPhysical(1, rec.cal2Level), p2);
  EXPECT_TRUE(task.taskModified);
  // CAL has ended: a digit now chooses a channel and calibrates nothing.
  run().type("1");
  EXPECT_EQ(rec.cal2Level, 3000);
  EXPECT_EQ(rec.cal1Level, 1000);
  run().type("{Esc}");
}

TEST_F(Oscilloscope, KeysMoveScaleAndChooseChannels) {
  attach({constant(1000), constant(1000), constant(1000)});
  for (int ch = 1; ch <= 3; ++ch) {
    task.channelTable[ch].viewLow = 0;
    task.channelTable[ch].viewHigh = 4480;
  }
  openScope(kScopeFromMenu);
  const int h = plotBottom();
  const int32_t step = 4480 / h;  // one fresh key: the window's height over the plot's
  run().type("{PgDn}");
  EXPECT_EQ(task.channelTable[1].viewHigh, 4480 + step);
  EXPECT_EQ(task.channelTable[1].viewLow, -step);
  run().type("{Wait-500}{Up}");  // the traces go up: the window goes down
  // The step is computed anew from the current height, which PgDn has enlarged by one step at each
  // end. With h at 440, for example, the first step is 4480 / 440 = 10 and the second (4480 + 20)
  // / 440 = 10. The wait before the key makes it a fresh one; without it the step would be
  // doubled.
  EXPECT_EQ(task.channelTable[1].viewLow, -step - (4480 + 2 * step) / h);
  run().type("{Wait-500}N");
  EXPECT_EQ(task.channelTable[1].viewLow, 0);
  EXPECT_EQ(task.channelTable[1].viewHigh, 1002);  // N, then widened to the signal
  run().type("{Left}");
  EXPECT_EQ(task.currentChannel, 3);  // wraps
  run().type("{Right}");
  EXPECT_EQ(task.currentChannel, 1);
  run().type("2");
  EXPECT_EQ(task.currentChannel, 2);
  run().type("9");
  EXPECT_EQ(task.currentChannel, 2);  // there is no channel 9
  run().type("{Backspace}");
  EXPECT_EQ(hardcopies_, 1);
  run().type("{Esc}");
}

TEST_F(Oscilloscope, HeldKeysAccelerate) {
  attach({constant(1000)});
  // A tall window gives steps of many levels, so that a doubled step stands out clearly from
  // rounding. With h at 440 the first step is 44800 / 440 = 101 levels.
  task.channelTable[1].viewLow = 0;
  task.channelTable[1].viewHigh = 44800;
  openScope(kScopeFromMenu);
  const int h = plotBottom();
  run().type("{PgUp}");
  int32_t first = 44800 - task.channelTable[1].viewHigh;
  EXPECT_EQ(first, 44800 / h);
  const int32_t span = task.channelTable[1].viewHigh - task.channelTable[1].viewLow;
  run().type("{PgUp}");  // at once: a held key, twice the step
  // The second step uses the height left after the first, and it is doubled before the division,
  // so the remainder is not lost twice.
  EXPECT_EQ(44800 - first - task.channelTable[1].viewHigh, span * 2 / h);
  run().type("{Esc}");
}

// The arguments are the channel, the sum of the samples, their number and the level to set. An
// empty text means success and any other text is the reason for refusal. The refused calls come
// first, so that taskModified can be seen to stay false until the one that succeeds.
TEST(CalibrationLevel, NothingCollectedChangesNothing) {
  resetTask();
  ChannelRecord before = task.channelTable[1];
  task.taskModified = false;
  EXPECT_FALSE(takeCalibrationLevel(1, 0, 0, kNewCal1).empty());
  EXPECT_EQ(task.channelTable[1].cal1Level, before.cal1Level);
  EXPECT_DOUBLE_EQ(task.channelTable[1].sensitivity, before.sensitivity);
  EXPECT_FALSE(task.taskModified);
  // C1 measured onto C2's level: no scale can be solved, the old one stays.
  EXPECT_EQ(takeCalibrationLevel(1, 2L * before.cal2Level, 2, kNewCal1),
            "Hodnoty cejchu 1 a 2 jsou totozne - nelze resit meritko ");
  EXPECT_EQ(task.channelTable[1].cal1Level, before.cal1Level);
  EXPECT_FALSE(task.taskModified);
  // The mean is rounded half to even.
  EXPECT_EQ(takeCalibrationLevel(1, 5, 2, kNewZero), "");
  EXPECT_EQ(task.channelTable[1].zeroLevel, 2);
  EXPECT_TRUE(task.taskModified);
}

// Runs the single-channel view. The allow flag decides whether the arrow keys may change the
// channel, and level_ receives the returned level or the cancel value once the view ends.
class SignalView : public LiveViewTest {
 protected:
  void openView(int ch, bool allow) {
    start([this, ch, allow] {
      level_ = runSignalView(ch, allow);
      return 0;
    });
  }
  double level_ = 0;
};

TEST_F(SignalView, EscReturnsTheCancelValueAndEnterTheMeanOfFreshSamples) {
  attach({constant(1234), constant(3000)});
  task.currentChannel = 1;
  openView(2, true);
  run().type("{Esc}");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(level_, kSignalViewCancelled);

  attach({sine(400, 50, 2048), constant(3000)});
  openView(1, false);
  run().advance(55);
  run().type("{Right}3{Enter}");
  ASSERT_TRUE(run().ended());
  // 100 samples 25 us apart cover an eighth of a 50 Hz period: their mean lies inside the
  // sine's span but not on its centre, and not on channel 2 (Right is ignored here).
  EXPECT_GT(level_, 1648);
  EXPECT_LT(level_, 2448);
  EXPECT_NE(level_, 3000);
  EXPECT_EQ(task.currentChannel, 1);
}

TEST_F(SignalView, ChannelChangesKeepTheCurrentChannelAndStoreTheWindows) {
  attach({constant(1000), constant(2000)});
  task.channelTable[1].scopeLow = 100;
  task.channelTable[1].scopeHigh = 105;  // too narrow: the card's whole span instead
  task.channelTable[2].scopeLow = 0;
  task.channelTable[2].scopeHigh = 4096;
  task.currentChannel = 2;
  openView(1, true);
  // The result 2000 shows that Right moved the view to channel 2. PgDn lowers the high limit here,
  // from 4096 to 4095, while in the oscilloscope the same key widens the window at both ends.
  run().type("{Right}{Wait-500}{PgDn}{Enter}");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(level_, 2000);
  EXPECT_EQ(task.channelTable[1].scopeLow, converterFacts.adLevelMin);
  EXPECT_EQ(task.channelTable[1].scopeHigh, converterFacts.adLevelMax);
  EXPECT_EQ(task.channelTable[2].scopeHigh, 4095);
  EXPECT_EQ(task.currentChannel, 2);
}

TEST_F(SignalView, WindowKeysKeepTheirLimits) {
  attach({constant(1000)});
  task.channelTable[1].scopeLow = 0;
  task.channelTable[1].scopeHigh = 12;
  openView(1, false);
  for (int i = 0; i < 3; ++i) run().type("{PgDn}");
  run().type("{Esc}");
  EXPECT_EQ(task.channelTable[1].scopeHigh, 10);  // never below the low limit + 10

  // The window is 9999 levels high and has room for one more level below the 130000 limit. Both
  // ends move by what the high end still can, so the low end stops at 130000 - 9999 = 120001. The
  // Down case mirrors this at -70000.
  task.channelTable[1].scopeLow = 120000;
  task.channelTable[1].scopeHigh = 129999;
  openView(1, false);
  run().type("{Up}{Up}");
  run().type("{Esc}");
  EXPECT_EQ(task.channelTable[1].scopeHigh, 130000);
  EXPECT_EQ(task.channelTable[1].scopeLow, 120001);  // the height is kept

  task.channelTable[1].scopeLow = -69999;
  task.channelTable[1].scopeHigh = 0;
  openView(1, false);
  run().type("{Down}{Down}");
  run().type("{Esc}");
  EXPECT_EQ(task.channelTable[1].scopeLow, -70000);
  EXPECT_EQ(task.channelTable[1].scopeHigh, -1);
}

TEST_F(SignalView, CalibrationTakesTheMeanOfTheRolledSamples) {
  attach({constant(3000)});
  ChannelRecord& rec = task.channelTable[1];
  rec.zeroLevel = 0;
  rec.cal1Level = 1000;
  rec.cal2Level = 2000;
  rec.sensitivity = 0.5;
  const double p1 = levelToPhysical(1, 1000), p2 = levelToPhysical(1, 2000);
  openView(1, false);
  run().type("C");
  run().advance(50);
  // The level is stored when the digit is typed, so leaving with Esc does not undo it.
  run().type("2{Esc}");
  EXPECT_EQ(rec.cal2Level, 3000);
  EXPECT_DOUBLE_EQ(levelToPhysical(1, rec.cal1Level), p1);
  EXPECT_DOUBLE_EQ(levelToPhysical(1, rec.cal2Level), p2);
}

TEST_F(SignalView, TheTraceRollsOnTheLevelOfTheSignal) {
  attach({constant(1024)});
  task.channelTable[1].scopeLow = 0;
  task.channelTable[1].scopeHigh = 4096;
  openView(1, false);
  run().advance(5);
  const int h = plat::getMaxY() - 42;
  // The searched rows reach past the plot, which spans 6..h + 6. Exactly one hit proves a line one
  // pixel thick with no stray pixels of that colour in the column.
  std::vector<int> rows = rowsIn(60, task.channelTable[1].colour, 0, h + 8);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], levelToRow(1024, 0, 4096, h, 6, false));
  run().type("S");
  EXPECT_EQ(signalDelay, 20);
  run().type("F{Backspace}{Esc}");
  EXPECT_EQ(signalDelay, 0);
  EXPECT_EQ(hardcopies_, 1);
}

}  // namespace
}  // namespace merak
