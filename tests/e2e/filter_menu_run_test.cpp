// The filter menu driven by keys: the settings panel and its form, the limits on opening, an
// operation from the menu and from a submenu, and the extremes widened on leaving.
#include <gtest/gtest.h>

#include "evaluation_run_fixture.h"
#include "processing/filter_dialog.h"
#include "processing/filter_operations.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"

namespace merak::testing {
namespace {

// Starts the filter menu on channel 1 inside a scripted run, types keys at it and checks the
// screen text and the global task that the menu works on. A test puts its own values into the task
// before it calls open(), because the menu already reads and limits them while it opens. Timed
// boxes are waited out by advancing the run's clock, and Esc keys bring the program to its end.
// The item counts and the form entries are checked by direct calls, without a run.
class FilterMenuRun : public EvaluationRun {
 protected:
  void SetUp() override {
    EvaluationRun::SetUp();
    initFilterSettings();
    setSamples({10, 12, 14, 16, 18, 20});
    task.filterFrequency = 20;  // below 0.49 fs: no box on opening
  }
  // The bounds are captured by value because the program may still be running after open() has
  // returned. The defaults 0..5 cover the six samples of SetUp.
  static std::unique_ptr<plat::ScriptedRun> open(int32_t left = 0, int32_t right = 5) {
    return std::make_unique<plat::ScriptedRun>([left, right] {
      runFilterMenu(1, left, right);
      return 0;
    });
  }
};

// Tests below reach items by letter and by counting {Down}, so a changed list may also need new
// keys there.
TEST_F(FilterMenuRun, MenusHaveTheirItems) {
  EXPECT_EQ(pickListCount(kFilterMenuItems, 16), 12);
  EXPECT_EQ(pickListCount(kButterworthItems, 16), 4);
  EXPECT_EQ(pickListCount(kSummationItems, 17), 5);
  EXPECT_EQ(pickListCount(kDecimationItems, 17), 3);
}

TEST_F(FilterMenuRun, FormEntriesAreCheckedAgainstTheSampleRate) {
  // fs = 100 Hz.
  struct Case {
    int row;
    const char* text;
    const char* message;  // empty: accepted
  } cases[] = {
      {1, "30", ""},
      {1, "0", "0 Hz - frekvenci nelze zadat rovnu nule"},
      {1, "49", "49 Hz - nelze, je nad Nyquistovou frekvenci"},
      {1, "-5", "-5 Hz - nelze, je nad Nyquistovou frekvenci"},
      {1, "1x", "1x - chybne zadane cislo"},
      {2, "20", ""},
      {2, "0", "0 Hz - frekvenci nelze zadat rovnu nule"},
      {2, "48", "48 Hz - prilis velka sirka pasma"},
      {3, "25", ""},
      {3, "2.5", "2.5 - chybne zadane cislo"},
      {4, "12", "12 - prilis velke pasmo"},
      {4, "-1", "-1 - nelze zadat pasmo <= nule"},
      {4, "2.5", ""},
      {5, "1000", ""},
  };
  // The entries go in order into one task, so each is checked against the values accepted before
  // it. The checks after the loop also prove that refused entries changed nothing: 30 survives 0,
  // 49, -5 and 1x.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.text);
    EXPECT_EQ(applyFilterFormEntry(c.row, c.text, 100), c.message);
  }
  EXPECT_DOUBLE_EQ(task.filterFrequency, 30);
  EXPECT_DOUBLE_EQ(task.bandHalfWidth, 10) << "the form takes the whole band width";
  EXPECT_EQ(task.butterworthOrder, 20) << "above 20 becomes 20";
  EXPECT_DOUBLE_EQ(task.outlierWidth, 2.5);
  // The entry 1000 gives no message but is stored as 999, the upper limit.
  EXPECT_EQ(task.summationWidth, 999);
  // With width 999 the frequency is 44.3 / 999, about 0.044 Hz, shown with two decimals.
  EXPECT_EQ(filterPanelRow(6, 100), "   odpovida rez. frekvenci  " + fixedText(0.443 * 100 / 999, 11, 2) + " Hz");
}

TEST_F(FilterMenuRun, OpeningLimitsTheFrequencyWithAFiveSecondBox) {
  task.filterFrequency = 80;  // above 0.49 * 100
  auto run = open();
  EXPECT_TRUE(contains(run->screen(), kFrequencyLimitedText)) << run->screen();
  // Opening sets 49 Hz, a value that the form itself refuses when it is typed.
  EXPECT_DOUBLE_EQ(task.filterFrequency, 49);
  run->advance(5100);
  EXPECT_FALSE(contains(run->screen(), kFrequencyLimitedText));
  EXPECT_TRUE(contains(run->screen(), " Vzorkovaci frekvence     :      100.00 Hz"));
  EXPECT_TRUE(contains(run->screen(), " Rezova/stred. frekv.filt.:       49.00 Hz"));
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(FilterMenuRun, TooShortBlockClosesAtOnce) {
  // Samples 2 and 3 make a block of two; the menu ends without a key.
  auto run = open(2, 3);
  EXPECT_TRUE(run->ended());
}

TEST_F(FilterMenuRun, CentringFromTheMenuChangesTheSamplesAndWidensTheExtremes) {
  task.channelTable[1].dataMax = 20;
  task.channelTable[1].dataMin = 10;
  task.taskModified = false;
  auto run = open();
  run->type("c");
  std::span<int16_t> s = channelSamples(1);
  // The mean of 10..20 is 15, so the first sample becomes 10 - 15 = -5 and the last 20 - 15 = 5.
  EXPECT_EQ(s[0], -5);
  EXPECT_EQ(s[5], 5);
  EXPECT_TRUE(task.taskModified);
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(task.channelTable[1].dataMin, -5);
  // The new maximum is 5, but the extremes are only widened, so 20 stays while the minimum drops
  // from 10 to -5.
  EXPECT_EQ(task.channelTable[1].dataMax, 20);
}

TEST_F(FilterMenuRun, ZeroBandWidthRefusesTheBandPassWithItsMessage) {
  task.bandHalfWidth = 0;
  auto run = open();
  run->type("b{Down}{Down}{Enter}");
  EXPECT_TRUE(contains(run->screen(), filterStatusText(FilterStatus::refusedBand))) << run->screen();
  EXPECT_EQ(channelSamples(1)[5], 20) << "nothing filtered";
  // Lets the timed message go, so that the two Esc close the submenu and then the panel.
  run->advance(3100);
  run->type("{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

// An operation from a submenu leaves the submenu standing as it was over the panel.
TEST_F(FilterMenuRun, SubmenuStaysIntactAfterItsOperation) {
  const struct {
    const char* open;
    const char* name;
    double rateAfter;  // decimation by 2 halves the rate the panel shows
  } cases[] = {{"b", "Butterworth", 100}, {"s", "summation", 100}, {"r", "decimation", 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled anew for each case, since the operation before it has changed the samples.
    setSamples({10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36});
    task.summationWidth = 2;
    auto run = open(0, 13);
    run->type(c.open);
    std::vector<std::string> expected;
    for (int y = 3; y <= 17; ++y) {
      std::string row = run->row(y);
      const std::string rate = filterPanelRow(6, 100);
      // Where the panel's resulting frequency is visible beside the submenu, the expected row
      // takes the text for the new rate. With width 2 that is 22.15 Hz at 100 Hz and half of it
      // after decimation.
      if (std::size_t at = row.find(rate); at != std::string::npos)
        row.replace(at, rate.size(), filterPanelRow(6, c.rateAfter));
      expected.push_back(row);
    }
    run->type("{Enter}");
    run->advance(3100);
    for (int y = 3; y <= 17; ++y) EXPECT_EQ(run->row(y), expected[y - 3]) << "row " << y;
    run->type("{Esc}{Esc}");
    EXPECT_TRUE(run->ended());
  }
}

TEST_F(FilterMenuRun, FormRejectsAnEntryAndKeepsTheValue) {
  auto run = open();
  run->type("p");  // the form, row 1
  EXPECT_TRUE(contains(run->row(25), " Zadej rezovou/stredovou frekvenci cislicoveho filtru ..."));
  run->type("60{Enter}");
  EXPECT_TRUE(contains(run->screen(), "60 Hz - nelze, je nad Nyquistovou frekvenci"));
  // The box swallows this key; if it reached the field, the next entry would not read as 30.
  run->type("x");  // the box closes at a key
  EXPECT_DOUBLE_EQ(task.filterFrequency, 20);
  run->type("30{Enter}");
  EXPECT_DOUBLE_EQ(task.filterFrequency, 30);
  // Rows 2..5, then the scope choice on row 6.
  run->type("{Down}{Down}{Down}{Down}");
  EXPECT_TRUE(contains(run->row(25), "Zvolte filtraci jednotlive nebo vsechny kanaly"));
  run->type("k");
  EXPECT_EQ(filterAllChannels, 1);
  run->type("{Esc}");
  EXPECT_TRUE(contains(run->screen(), " Filtrace kanalu          : Komplet"));
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

}  // namespace
}  // namespace merak::testing
