// The numeric views of the samples: row texts, paging and step, level entry, the multi-channel
// columns, and the listings written through the output device.
#include "processing/data_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/scripted_run.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test fills the sample store, then either calls the row and listing functions directly or
// drives a view with scripted keys and reads back screen rows, task fields and dataCursor. The
// task, the cursor, the display mode, the sample pool and the current directory are process-wide,
// so both SetUp and TearDown put them into a known state.
class DataView : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    bindIdleAcquisitionServices();
    // The pool is cut to 1 MiB for the tests; TearDown sets it back to poolMiB() mebibytes.
    ASSERT_TRUE(reserveSamplePool(1u << 20));
    resetTask();
    dataCursor = 0;
    showPhysical = 0;
    old_ = std::filesystem::current_path();
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/merak-view-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    // A bare file name typed into a view resolves against the current directory, so listings land
    // in dir_, where fileText looks for them and TearDown removes them.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The scripted program ends first, while the directory, the pool and the task it works on
    // still exist. The old directory is restored before the temporary one is deleted, so the
    // process never stands in a removed directory.
    run_.reset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    resetTask();
    dataCursor = 0;
    showPhysical = 0;
  }
  // channels measured channels of n samples at 500 Hz; channel k's sample i is k * 100 + i.
  static void fill(int channels, int32_t n) {
    // The channel count is set before the store is laid out, and the samples are written only
    // after that through channelSamples, whose channels count from 1.
    task.adChannelCount = static_cast<int16_t>(channels);
    layoutSampleStore();
    for (int k = 1; k <= channels; ++k)
      for (int32_t i = 0; i < n; ++i) channelSamples(k)[static_cast<size_t>(i)] = static_cast<int16_t>(k * 100 + i);
    task.sampleCount = n;
    task.dataValid = n > 0 ? 1 : 0;
    task.sampleRate = 500;
    selectViewChannel(1);
    task.blockStart = 0;
    // blockEnd is inclusive: 40 samples give the block 0 to 39. With n = 0 both ends are 0, and
    // only sampleCount and dataValid tell that there is nothing to show.
    task.blockEnd = n > 0 ? n - 1 : 0;
  }
  template <typename F>
  plat::ScriptedRun& start(F f) {
    // Assigning to run_ alone would construct the new run before destroying the old one, hence the
    // explicit reset. A reference returned by an earlier start dangles after this line, so finish
    // with one run before starting the next.
    run_.reset();  // one program at a time
    // f is captured by value because the program goes on using it after start has returned,
    // between the keys the test types.
    run_ = std::make_unique<plat::ScriptedRun>([f] {
      f();
      return 0;
    });
    return *run_;
  }
  static std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  std::unique_ptr<plat::ScriptedRun> run_;
  std::string dir_;
  std::filesystem::path old_;
};

// A page has 16 rows and the first is cursor - 8, held between 0 and count - 16. Cursor 50 of 100
// gives 42; cursor 99 would give 91 but is held at 84; cursor 16 of 17 would give 8 but is held at
// 1. Up to 16 samples the result is 0.
TEST(DataViewRows, FirstRowKeepsTheCursorNearTheMiddleAndThePageFull) {
  struct Case {
    int32_t cursor, count, first;
  };
  for (Case c : {Case{0, 100, 0}, Case{8, 100, 0}, Case{9, 100, 1}, Case{50, 100, 42},
                 Case{99, 100, 84}, Case{5, 10, 0}, Case{15, 16, 0}, Case{16, 17, 1}}) {
    SCOPED_TRACE(std::to_string(c.cursor) + "/" + std::to_string(c.count));
    EXPECT_EQ(firstDataRow(c.cursor, c.count), c.first);
  }
}

// A step doubles only while the same movement key repeats. After 32 it falls back to 1 and the
// doubling starts over, so the eighth press gives 2.
TEST(DataViewRows, RepeatedMovementKeysDoubleTheStep) {
  int step = 1;
  uint8_t previous = 0;
  std::vector<int> steps;
  for (int i = 0; i < 8; ++i) {
    step = nextDataStep(key::down, previous, step);
    previous = key::down;
    steps.push_back(step);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 4, 8, 16, 32, 1, 2}));
  EXPECT_EQ(nextDataStep(key::up, key::down, 8), 1);  // another key starts again
  EXPECT_EQ(nextDataStep('5', '5', 8), 1);            // a typed character is no movement
}

// The down arrow (\x19) shows when first + 16 < count, the up arrow (\x18) when first > 0. With 17
// samples, row 0 has one more row below and row 1 has one above, so just one arrow shows in each
// case.
TEST(DataViewRows, MoreArrowsShowWhereRowsLie) {
  EXPECT_EQ(moreArrows(0, 10), " more   ");
  EXPECT_EQ(moreArrows(0, 17), " more \x19 ");
  EXPECT_EQ(moreArrows(1, 17), " more  \x18");
  EXPECT_EQ(moreArrows(5, 100), " more \x19\x18");
}

TEST_F(DataView, SampleRowsShowTimeLevelValueAndBitForms) {
  fill(2, 20);
  channelSamples(1)[5] = 2048;
  channelSamples(1)[6] = -1;
  task.channelTable[1].sensitivity = 0.5;
  task.channelTable[1].zeroLevel = 48;
  const std::string row = channelNumberRow(1, 5);
  EXPECT_EQ(row.substr(0, 9), "      5: ");
  EXPECT_EQ(row.substr(19, 7), "   2048");
  // The physical value is (level - zeroLevel) * sensitivity: (2048 - 48) * 0.5 = 1000. The
  // hexadecimal and binary forms show the raw level, without the zero offset.
  EXPECT_NE(row.find(" 1000 $0800  0000100000000000"), std::string::npos);
  EXPECT_TRUE(channelNumberRow(1, 6).ends_with(" $FFFF  1111111111111111"));
  // Time is the sample number over the rate: 5 / 500 Hz = 0.01 s.
  EXPECT_EQ(channelListingLine(1, 5), "5,0.0100000,2048,1000.000000");

  const std::string all = allChannelsRow(3, 1);
  EXPECT_EQ(all.size(), 77u);
  EXPECT_EQ(all.substr(0, 9), "     3:  ");
  EXPECT_NE(all.find("     103      203 "), std::string::npos);
  EXPECT_EQ(allChannelsListingLine(3), "3,0.0060000,103,203,");
}

TEST_F(DataView, FewSamplesFillTheTopRowsAndNeitherArrowShows) {
  fill(1, 5);
  auto& run = start([] { showChannelNumbers(1); });
  EXPECT_NE(run.row(4).find(" #"), std::string::npos);  // the channel label in the title
  EXPECT_TRUE(contains(run.row(1), " Protokol"));
  EXPECT_TRUE(contains(run.row(5), " Cislo:    cas [s]    ADC "));
  EXPECT_TRUE(contains(run.row(6), "\u2502 more   "));
  // Sample rows start at screen row 7, so sample 4 stands on row 11 and row 12 must hold no
  // number; a full page ends at row 22.
  EXPECT_TRUE(contains(run.row(7), "      0: "));
  EXPECT_TRUE(contains(run.row(11), "      4: "));
  EXPECT_FALSE(contains(run.row(12), ":"));
  EXPECT_TRUE(contains(run.row(25), "PgUp, PgDown   Home End   nova hodnota"));
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(windowDepth(), 0);
}

TEST_F(DataView, PagingShowsTheArrowsAndHeldDownKeysAccelerate) {
  fill(1, 100);
  auto& run = start([] { showChannelNumbers(1); });
  EXPECT_TRUE(contains(run.row(6), " more \u2193 "));
  std::vector<int32_t> cursors;
  for (int i = 0; i < 7; ++i) {
    run.type("{Down}");
    cursors.push_back(dataCursor);
  }
  // The differences are the steps 1, 2, 4, 8, 16, 32 and then 1 again, which is why the last press
  // moves only from 63 to 64.
  EXPECT_EQ(cursors, (std::vector<int32_t>{1, 3, 7, 15, 31, 63, 64}));
  run.type("{Up}");
  EXPECT_EQ(dataCursor, 63);
  run.type("{End}");
  EXPECT_EQ(dataCursor, 99);
  EXPECT_TRUE(contains(run.row(6), " more  \u2191"));
  // With the cursor on 99 the page starts at 84, so its sixteenth row, screen row 22, is the last
  // sample.
  EXPECT_TRUE(contains(run.row(22), "     99: "));
  // PgDn at the last sample and PgUp at the first must leave the cursor within the samples.
  run.type("{PgDn}{Home}");
  EXPECT_EQ(dataCursor, 0);
  run.type("{PgUp}");
  EXPECT_EQ(dataCursor, 0);
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
}

TEST_F(DataView, EnteredLevelsAreCheckedStoredAndWidenTheExtremes) {
  fill(1, 30);
  scanChannelExtremes(1);
  ASSERT_EQ(task.channelTable[1].dataMin, 100);
  dataCursor = 4;
  task.taskModified = false;
  auto& run = start([] { showChannelNumbers(1); });
  // 40000 does not fit a 16-bit level. The entry is refused with a message, and the sample, the
  // cursor and the modified flag stay as they were.
  run.type("40000{Enter}");
  EXPECT_TRUE(contains(run.screen(), "40000 - chybne zadani cisla"));
  run.advance(3100);
  EXPECT_EQ(channelSamples(1)[4], 104);
  EXPECT_EQ(dataCursor, 4);
  EXPECT_FALSE(task.taskModified);

  run.type("-32767{Enter}");
  EXPECT_EQ(channelSamples(1)[4], -32767);
  // The stored level lies below the scanned minimum of 100, so dataMin must follow it without a
  // new scan. An accepted entry also moves the cursor on to the next sample.
  EXPECT_EQ(task.channelTable[1].dataMin, -32767);
  EXPECT_EQ(dataCursor, 5);
  EXPECT_TRUE(task.taskModified);
  EXPECT_TRUE(contains(run.row(7 + 4), "-32767"));

  // Esc after typing only drops the typing; the next one leaves.
  run.type("12{Esc}");
  EXPECT_FALSE(run.ended());
  EXPECT_EQ(channelSamples(1)[5], 105);
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
}

TEST_F(DataView, ACursorOutsideTheBlockStartsAtTheBlock) {
  fill(1, 200);
  task.blockStart = 50;
  task.blockEnd = 60;
  for (int32_t before : {10, 150}) {
    dataCursor = before;
    auto& run = start([] { showChannelNumbers(1); });
    // The cursor is pulled to the nearer end of the block as the view opens, before any key: 10
    // becomes 50 and 150 becomes 60.
    EXPECT_EQ(dataCursor, before < 50 ? 50 : 60);
    run.type("{Esc}");
    EXPECT_TRUE(run.ended());
  }
}

TEST_F(DataView, NothingOpensWithoutSamples) {
  fill(2, 0);
  auto& run = start([] {
    showChannelNumbers(1);
    showAllChannelNumbers();
  });
  // Both views must return at once without waiting for a key; otherwise the program would still be
  // running here.
  EXPECT_TRUE(run.ended());
  EXPECT_FALSE(contains(run.screen(), "Ciselne"));
}

TEST_F(DataView, MultiChannelViewShowsTheChannelsThatExist) {
  fill(3, 40);
  task.channelTable[2].unit = "kN";
  auto& run = start([] { showAllChannelNumbers(); });
  EXPECT_TRUE(contains(run.row(4), " Ciselne zobrazeni dat "));
  EXPECT_TRUE(contains(run.row(1), " Protokol  Real  Integer  Kanal"));
  EXPECT_TRUE(contains(run.row(5),  " Cislo:  kan. #1  kan. #2  kan. #3 "));
  EXPECT_FALSE(contains(run.row(5), "#4"));
  EXPECT_TRUE(contains(run.row(7), "     0:       100      200      300 "));
  // The time span covers the 16 rows on the page: row 15 lies at 15 / 500 = 0.03 s.
  EXPECT_TRUE(contains(run.row(25), "Cas:0 az 0.03 s.  Cislo vzorku, sipky+PgUp/Down"));
  run.type("{Right}");
  // All three channels already fit, so there is nothing to scroll to and the first column stays.
  EXPECT_TRUE(contains(run.row(5), " Cislo:  kan. #1 "));
  run.type("r");
  EXPECT_EQ(showPhysical, 1);
  EXPECT_TRUE(contains(run.row(6), "kN"));
  run.type("I{Down}{Down}");
  EXPECT_EQ(showPhysical, 0);
  // This view moves its first row, here by 1 and then 2 to row 3, and keeps dataCursor 8 rows
  // below it. At the end the first row is 40 - 16 = 24, which gives 32.
  EXPECT_EQ(dataCursor, 3 + 8);
  run.type("{End}");
  EXPECT_TRUE(contains(run.row(22), "    39:  "));
  EXPECT_EQ(dataCursor, 24 + 8);
  run.type("{Home}");
  run.type("20{Enter}");  // the row number field
  // A typed number becomes the first row of the page, unlike in the single view, where typing
  // enters a level.
  EXPECT_TRUE(contains(run.row(7), "    20:  "));
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(windowDepth(), 0);
}

TEST_F(DataView, ManyChannelsScrollSideways) {
  fill(12, 20);
  auto& run = start([] { showAllChannelNumbers(); });
  // Seven columns fit the window whole; an eighth would show a cut number.
  EXPECT_TRUE(contains(run.row(5), " kan. #7 "));
  EXPECT_FALSE(contains(run.row(5), "kan. #8"));
  EXPECT_TRUE(contains(run.row(7), "     700 "));
  EXPECT_FALSE(contains(run.row(7), "800"));
  run.type("{Right}{Right}{Right}{Right}");  // 1, 2, 4, 8 in steps: stops at 12 - 6
  EXPECT_TRUE(contains(run.row(5), " Cislo:  kan. #6 "));
  EXPECT_TRUE(contains(run.row(5), "kan. #12"));
  run.type("{Left}");
  EXPECT_TRUE(contains(run.row(5), " Cislo:  kan. #5 "));
  run.type("{Esc}");
}

TEST_F(DataView, ChannelChoiceOpensTheSingleViewAndRestoresTheChannel) {
  fill(3, 40);
  task.currentChannel = 1;
  auto& run = start([] { showAllChannelNumbers(); });
  run.type("k");
  EXPECT_TRUE(contains(run.row(25), "PgUp, PgDown - volba kanalu  Enter=zobrazit data"));
  run.type("{Down}{Enter}");
  EXPECT_TRUE(contains(run.row(4), channelLabel(2)));
  EXPECT_TRUE(contains(run.row(5), " Cislo:    cas [s]"));
  run.type("{Esc}");
  // The first Esc leaves the single view for the channel choice, where channel 2 is still current.
  // Only leaving the choice brings back channel 1.
  EXPECT_EQ(task.currentChannel, 2);
  run.type("{Esc}");
  EXPECT_EQ(task.currentChannel, 1);
  EXPECT_TRUE(contains(run.row(4), " Ciselne zobrazeni dat "));
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
}

TEST_F(DataView, ListingsGoToTheChosenFile) {
  fill(2, 3);
  task.taskName = "Zkouska";
  task.channelTable[1].name = "Sila";
  task.channelTable[2].unit = "kN";
  showPhysical = 1;
  task.channelTable[2].sensitivity = 0.5;
  auto& run = start([] { showAllChannelNumbers(); });
  run.type("p");
  run.type("dz");
  run.type("vse.txt{Enter}");
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  const std::string all = fileText(dir_ + "vse.txt");
  EXPECT_TRUE(contains(all, "Nazev:  Zkouska\r\nFrekvence :  5.0000000E+02 Hz,  perioda:  2.0000000E-03 sec.\r\n"));
  // The name column is 32 characters wide: "Sila" is followed by 28 spaces before the zero level.
  EXPECT_TRUE(contains(all, "Kanal:  " + std::string(32, ' ') + "Cejch 0  zesileni\r\n1:  Sila"));
  EXPECT_TRUE(contains(all, "1:  Sila" + std::string(28, ' ') + "      0  1.00000E+00 [-]       \r\n"));
  EXPECT_TRUE(contains(all, "\r\n\r\nCislo vzorku, cas, data na kanalech...,\r\n"
                            "0,0.0000000,100.00000,100.00000,\r\n"));
  // With showPhysical set the columns hold physical values: channel 2 ends at 202 * 0.5 = 101,
  // while channel 1 keeps 102 with its sensitivity of 1.
  EXPECT_TRUE(all.ends_with("2,0.0040000,102.00000,101.00000,\r\n")) << all;

  auto& one = start([] { showChannelNumbers(2); });
  one.type("P");
  one.type("dz");
  one.type("jeden.txt{Enter}");
  one.type("{Esc}");
  ASSERT_TRUE(one.ended());
  const std::string single = fileText(dir_ + "jeden.txt");
  EXPECT_TRUE(contains(single, "Kanal:  " + channelLabel(2)));
  // The single listing gives the raw level and the physical value side by side, 200 and 100.
  EXPECT_TRUE(contains(single, " Cislo:    cas [s]    ADC " + std::string(6, ' ') + "kN" + std::string(7, ' ') +
                                   "\r\n0,0.0000000,200,100.0000000\r\n"));
  EXPECT_TRUE(single.ends_with("2,0.0040000,202,101.0000000\r\n")) << single;
}

}  // namespace
}  // namespace merak
