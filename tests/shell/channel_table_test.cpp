/*
 * Checks the channel table screens by feeding them keys and reading the emulated text screen. A
 * ScriptedRun carries an interactive call up to the point where it waits for input; type() then
 * supplies keys, and ended() tells whether the call has returned. Between keys the tests look at
 * screen rows, colour attributes and the globals task and channelMenuPosition, which the screens
 * read and change. The fixture builds the same channel table for each test and records the
 * converter actions that the screens ask for.
 */
#include "shell/channel_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scripted_run.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/keys.h"
#include "../ui/toolkit_fixture.h"

namespace merak {
namespace {

using plat::ScriptedRun;

// 10 AD and 2 DA channels on a small pool, the card's input number in the low four bits.
class ChannelTableTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    bindIdleAcquisitionServices();
    // The lambda holds this, so TearDown binds the idle services again before the fixture goes
    // away.
    acquisitionServices().converterAction = [this](int kind) { actions.push_back(kind); };
    acquisitionServices().describeChannel = [](std::string& text, int kind, int ch) {
      text = "kind " + std::to_string(kind) + " ch " + std::to_string(ch);
    };
    ASSERT_TRUE(reserveSamplePool(1 << 20));
    resetTask();
    // The low four bits lie outside the mask and belong to the channel itself; a copy must leave
    // them alone.
    converterFacts.controlInputMask = 0xFFF0;
    task.daChannelCount = 2;
    // Insertion starts at 2 because a reset task already has its first AD channel.
    for (int i = 2; i <= 10; ++i) insertChannel(i);
    // The table is indexed from below zero: with two DA channels these are -1 and 0, shown as B1
    // and B2, and the AD channels follow from 1.
    for (int ch = -1; ch <= 10; ++ch) task.channelTable[ch].name = "kanal " + std::to_string(ch);
    layoutSampleStore();
    task.currentChannel = 1;
    channelMenuPosition = 1;
    // Cleared after the set-up, so that a later check sees just what the test itself caused.
    task.taskModified = false;
    actions.clear();
  }
  void TearDown() override {
    bindIdleAcquisitionServices();
    resetTask();
    ToolkitTest::TearDown();
  }
  // The row text of list row r (0..7), between the frame lines.
  static std::string listRow(int r) { return row(kChannelListTop + r).substr(1, 78); }
  static std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::vector<int> actions;
};

// A row has fixed columns: number and trigger mark in the first 7 characters, the name padded to
// 32, the range in 21, and from 60 on the text supplied by describeChannel.
TEST_F(ChannelTableTest, RowTextColumns) {
  task.triggerMode = 1;
  task.triggerChannel = 3;
  task.channelTable[3].name = "Sila";
  const std::string t = channelRowText(3);
  EXPECT_EQ(t.substr(0, 7), "  3 Tr ");
  EXPECT_EQ(t.substr(7, 32), "Sila" + std::string(28, ' '));
  EXPECT_NE(t.substr(39, 21).find('/'), std::string::npos);
  EXPECT_EQ(t.substr(39, 21).find(" / "), std::string::npos);  // the unspaced range
  EXPECT_EQ(t.substr(60), " kind 1 ch 3");

  // a DA channel by its number, no trigger mark without a trigger mode
  task.triggerMode = 0;
  EXPECT_EQ(channelRowText(-1).substr(0, 7), " B1    ");
  EXPECT_EQ(channelRowText(0).substr(0, 7), " B2    ");
  EXPECT_EQ(channelRowText(3).substr(0, 7), "  3    ");
  // A number past the last channel still gives a row, filled with blanks after the 17 characters
  // of its text.
  EXPECT_EQ(channelRowText(11), " 11   nedefinovan" + std::string(59, ' '));
}

// Twelve channels, -1 to 10, share eight rows. The results fit current - 4 held between -1 and 3:
// 5 gives 1, 7 gives 3, 1 would give -3 and stays at -1, and 10 would give 6 and stays at 3, where
// the last channel fills the last row.
TEST_F(ChannelTableTest, ListWindowFollowsTheCurrentChannel) {
  struct Case {
    int current, first;
  } cases[] = {{1, -1}, {-1, -1}, {5, 1}, {7, 3}, {10, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_EQ(channelListFirst(c.current), c.first);
  }
  // with fewer channels than rows the list starts at the first one
  task.adChannelCount = 3;
  task.daChannelCount = 0;
  EXPECT_EQ(channelListFirst(3), 1);
}

TEST_F(ChannelTableTest, TenAdAndTwoDaWithCurrentOneShowsB1OnTop) {
  // The first attribute is for ordinary rows and the second for the current one; attrAt returns
  // them as two hex digits.
  drawChannelList(1, 0x07, 0x70);
  // 0xB3 is the vertical line of code page 437, expected in columns 1 and 80 of the list rows.
  EXPECT_EQ(cell(1, kChannelListTop).ch, 0xB3);
  EXPECT_EQ(cell(80, kChannelListTop + 7).ch, 0xB3);
  EXPECT_EQ(listRow(0).substr(0, 3), " B1");
  EXPECT_EQ(listRow(1).substr(0, 3), " B2");
  EXPECT_EQ(listRow(2).substr(0, 3), "  1");
  EXPECT_EQ(listRow(7).substr(0, 3), "  6");
  // Columns 2 and 79 are the first and last inside the frame, so the highlight must cover the full
  // width between the lines.
  EXPECT_EQ(attrAt(2, kChannelListTop + 2), "70");
  EXPECT_EQ(attrAt(79, kChannelListTop + 2), "70");
  EXPECT_EQ(attrAt(2, kChannelListTop + 1), "07");
  EXPECT_EQ(attrAt(1, kChannelListTop + 2), "07");  // the frame keeps the normal colour

  task.adChannelCount = 3;
  task.daChannelCount = 0;
  drawChannelList(3, 0x07, 0x70);
  EXPECT_EQ(listRow(2).substr(0, 3), "  3");
  EXPECT_EQ(trimmed(listRow(3)), "");  // beyond the table: blank rows
}

TEST_F(ChannelTableTest, DigitsJumpZeroDoesNothingAndMovesStayInTheTable) {
  int ch = 1;
  uint8_t k = 0;
  // The run keeps references to ch and k and writes them when the choice ends, so both are
  // declared before it.
  ScriptedRun run([&] {
    // The last argument lists the keys that end the choice, here Enter and Esc.
    chooseChannel(ch, k, "\r\x1b");
    return 0;
  });
  // Finds the row whose first inner column has the highlight colour and returns its channel label,
  // "none" when no row has it.
  auto highlighted = [&] {
    for (int r = 0; r < 8; ++r)
      if (attrAt(2, kChannelListTop + r) == "70") {
        std::string n = trimmed(listRow(r).substr(0, 3));
        return n.substr(n.find_first_not_of(' '));
      }
    return std::string("none");
  };
  EXPECT_EQ(highlighted(), "1");
  run.type("7");
  EXPECT_EQ(highlighted(), "7");
  run.type("0");
  EXPECT_EQ(highlighted(), "7");
  // Three steps lead from 7 to 10; the fourth has nowhere to go and must not wrap round.
  run.type("{Down}{Down}{Down}{Down}");
  EXPECT_EQ(highlighted(), "10");
  run.type("{Home}");
  EXPECT_EQ(highlighted(), "B1");
  // B1 is already the first entry, so Up leaves it selected and Enter returns -1.
  run.type("{Up}{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(ch, -1);
  EXPECT_EQ(k, key::enter);
  EXPECT_EQ(task.viewRate, task.excitationRate);  // the view follows the DA channel
}

TEST_F(ChannelTableTest, ChannelOutsideTheTableStartsAtOne) {
  // The table ends at 10, so 40 is replaced by 1 before the list is shown, and Esc hands back that
  // corrected number.
  int ch = 40;
  uint8_t k = 0;
  ScriptedRun run([&] {
    chooseChannel(ch, k, "\x1b");
    return 0;
  });
  run.type("{Esc}");
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(k, key::esc);
}

TEST_F(ChannelTableTest, MenuBarShowsTheRememberedItem) {
  channelMenuPosition = 6;
  ScriptedRun run([] {
    channelTableMenu();
    return 0;
  });
  EXPECT_EQ(row(1), kChannelMenuText + std::string(80 - kChannelMenuText.size(), ' '));
  const size_t kopiruj = kChannelMenuText.find("Kopiruj");
  // Screen columns count from 1 and string positions from 0. The seven letters of the item
  // therefore lie at kopiruj + 1 to kopiruj + 7, and both ends are checked.
  EXPECT_EQ(attrAt(static_cast<int>(kopiruj) + 1, 1), "0F");
  EXPECT_EQ(attrAt(static_cast<int>(kopiruj) + 7, 1), "0F");
  // The hot letter has its own colour, while the rest of the word keeps the bar's.
  EXPECT_EQ(attrAt(2, 1), "74");  // P of Parametry
  EXPECT_EQ(attrAt(3, 1), "70");
  EXPECT_NE(row(25).find("Kanaly: \x18\x19  1..9 P A N V Z K O D G  Enter"), std::string::npos);
  run.type("{Right}");
  EXPECT_EQ(channelMenuPosition, 7);
  run.type("{Left}{Left}");
  EXPECT_EQ(channelMenuPosition, 5);
  // The waiting menu works from the global position, so setting it here puts the menu on its last
  // item, from where Right wraps to the first.
  channelMenuPosition = 10;
  run.type("{Right}");
  EXPECT_EQ(channelMenuPosition, 1);
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(actions.front(), 0);
}

// The key n has two meanings: in the menu it asks for a new channel, in the question it refuses.
// Without samples the first n inserts channel 11 at once; with 100 valid samples the same key
// brings up the question, and only the answer a inserts channel 12.
TEST_F(ChannelTableTest, NewChannelAsksOnlyWhenSamplesAreHeld) {
  const std::string question = "Hodnoty v AD kanalech budou vymazany! Opravdu provest? [a/n]";
  ScriptedRun run([] {
    channelTableMenu();
    return 0;
  });
  run.type("n");
  EXPECT_EQ(task.adChannelCount, 11);
  EXPECT_EQ(task.currentChannel, 11);
  EXPECT_EQ(screenText().find(question), std::string::npos);

  task.sampleCount = 100;
  task.dataValid = 1;
  run.type("n");
  EXPECT_NE(screenText().find(question), std::string::npos);
  run.type("n");  // refused
  EXPECT_EQ(task.adChannelCount, 11);
  // The refusal led back to the menu, so this n opens the question a second time.
  run.type("n");
  run.type("a");
  EXPECT_EQ(task.adChannelCount, 12);
  EXPECT_EQ(task.currentChannel, 12);
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
}

TEST_F(ChannelTableTest, CopyKeepsTheTargetsInputNumberAndSamples) {
  ChannelRecord& src = task.channelTable[3];
  src.name = "Sila";
  src.unit = "kN";
  src.zeroLevel = 100;
  src.cal1Level = 1100;
  src.sensitivity = 0.25;
  src.controlWord = 0x0A03;  // gain bits 0x0A00, input 3
  task.channelTable[5].controlWord = 0x0805;
  // An odd value that just the target holds; it shows that the data limits are not copied along
  // with the calibration.
  task.channelTable[5].dataMax = 77;
  const uint32_t segment5 = task.channelTable[5].sampleSegment;
  // The pattern goes into the sample pool itself, so the check after the copy reads the target's
  // real storage.
  auto samples5 = channelSamples(5);
  for (size_t i = 0; i < 16; ++i) samples5[i] = static_cast<int16_t>(i * 3);
  task.currentChannel = 3;

  ScriptedRun run([] {
    channelTableMenu();
    return 0;
  });
  run.type("k");
  EXPECT_NE(row(1).find(" kopirovani vybranych parametru do zvolenych kanalu"), std::string::npos);
  // The digit moves to channel 5 and Enter copies onto it. The list then stays open for further
  // targets until Esc.
  run.type("5{Enter}");
  const ChannelRecord& dst = task.channelTable[5];
  EXPECT_EQ(std::string(dst.name), "Sila");
  EXPECT_EQ(std::string(dst.unit), "kN");
  EXPECT_EQ(dst.zeroLevel, 100);
  EXPECT_EQ(dst.cal1Level, 1100);
  EXPECT_EQ(dst.sensitivity, 0.25);
  // The gain bits come from the source and the input number from the target: 0x0A00 of 0x0A03
  // joined with 5 of 0x0805.
  EXPECT_EQ(dst.controlWord, 0x0A05);
  EXPECT_EQ(dst.sampleSegment, segment5);
  EXPECT_EQ(dst.dataMax, 77);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(channelSamples(5)[i], static_cast<int16_t>(i * 3));
  EXPECT_EQ(task.channelTable[3].controlWord, 0x0A03);
  EXPECT_TRUE(task.taskModified);
  run.type("{Esc}");  // ends copying
  EXPECT_EQ(actions.back(), 7);
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  // Moving to the target was temporary; the source is the current channel again.
  EXPECT_EQ(task.currentChannel, 3);
}

TEST_F(ChannelTableTest, CopyOntoAnExcitationChannelKeepsItsBuffer) {
  task.channelTable[-1].bufferCapacity = 64;
  task.channelTable[-1].definedCount = 10;
  task.channelTable[2].bufferCapacity = 4096;
  task.channelTable[2].definedCount = 4000;
  // A record's buffer size and defined count describe storage of its own. Taking 4096 from the
  // source would let channel -1 run past its 64.
  copyChannelRecord(task.channelTable[2], -1);
  EXPECT_EQ(task.channelTable[-1].bufferCapacity, 64);
  EXPECT_EQ(task.channelTable[-1].definedCount, 10);
  EXPECT_EQ(std::string(task.channelTable[-1].name), "kanal 2");
}

TEST_F(ChannelTableTest, UndefinedTriggerSwitchesOffWithoutAskingForTheBand) {
  task.triggerMode = 2;
  task.triggerChannel = 4;
  ScriptedRun run([] {
    triggerSetting();
    return 0;
  });
  EXPECT_NE(row(25).find("Vyber triggerovany kanal ze seznamu ..."), std::string::npos);
  // The undefined entry is on row 6 and channel n on row 6 + n, which puts channel 4 on row 10.
  EXPECT_EQ(row(6).substr(6, 13), " nedefinovan ");
  EXPECT_EQ(row(10).substr(6, 13), " Kanal c.  4 ");
  EXPECT_EQ(attrAt(8, 10), "0F");  // starts on the trigger channel
  // Home reaches the undefined entry. Choosing it ends the call at once, with no band to ask for,
  // and leaves the channel number as it was.
  run.type("{Home}{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(task.triggerMode, 0);
  EXPECT_EQ(task.triggerChannel, 4);
  EXPECT_TRUE(task.taskModified);
}

TEST_F(ChannelTableTest, ChannelChoiceAsksForTheBand) {
  task.triggerMode = 0;
  task.triggerChannel = 1;
  ScriptedRun run([] {
    triggerSetting();
    return 0;
  });
  // Two steps down arrive at channel 3, so the list opened on channel 1 even though the trigger
  // was off.
  run.type("{Down}{Down}{Enter}");
  // The channel is stored already, but the call still waits for the band.
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(task.triggerChannel, 3);
  EXPECT_NE(screenText().find(" aktivni pro "), std::string::npos);
  EXPECT_NE(row(25).find("Zadej pasmo aktivity triggeru vzhledem k hladinam"), std::string::npos);
  // The second band entry becomes mode 2; Enter on the first would give 1.
  run.type("{Down}{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(task.triggerMode, 2);
}

// 32 channels and the undefined entry make 33 lines, more than the 25 rows of the screen, so the
// list has to scroll to its selection.
TEST_F(ChannelTableTest, TriggerListOf32ChannelsStaysOnTheScreen) {
  task.daChannelCount = 0;
  while (task.adChannelCount < 32) insertChannel(task.adChannelCount + 1);
  task.triggerMode = 1;
  task.triggerChannel = 32;
  ScriptedRun run([] {
    triggerSetting();
    return 0;
  });
  // the last channel is shown and selected, the frame closes above the status line
  const std::string screen = screenText();
  EXPECT_NE(screen.find("Kanal c. 32"), std::string::npos);
  // 0xC0 is the lower left corner in code page 437; on row 24 it leaves row 25 to the status line.
  EXPECT_EQ(cell(5, 24).ch, 0xC0);
  run.type("{Up}{Enter}");
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(task.triggerChannel, 31);
  EXPECT_NE(screenText().find(" aktivni pro "), std::string::npos);
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(task.triggerMode, 1);
}

}  // namespace
}  // namespace merak
