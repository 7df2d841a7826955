/*
 * Checks two menu bars: menuBar, which sets its position to the chosen item or to -1 on Esc, and
 * menuBarHot, where the caller supplies hot letters, exit keys and flags and gets the last key
 * back. Each bar runs inside a ScriptedRun, so colours can be read while it waits and the final
 * position once it has ended. Positions count from 1 on the way in and out, and a start outside
 * the bar is clamped to its first or last item.
 */
#include "ui/menu_bar.h"

#include "platform/scripted_run.h"
#include "toolkit_fixture.h"
#include "ui/keys.h"

namespace merak {
namespace {

using MenuBarTest = testing::ToolkitTest;
using plat::ScriptedRun;

const std::string kMain =
    " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec] ";

TEST_F(MenuBarTest, ItemsStartAtWordsAndTrailingBlanksMakeNoItem) {
  const std::pair<std::string, std::vector<int>> cases[] = {
      {" Disk  System ", {1, 7}},
      {"A B", {0, 2}},
      {"Jeden", {0}},
      {"", {}},
      {"    ", {}},
      {kMain, {1, 7, 15, 23, 31, 43, 52, 72}},
  };
  // The starts are offsets from 0 while screen columns count from 1, so System, at offset 7, is
  // drawn from column 8. Even a single blank separates two items.
  for (const auto& [text, starts] : cases) EXPECT_EQ(menuBarItems(text), starts) << text;
}

TEST_F(MenuBarTest, DrawsHotLettersAndTheSelectedItem) {
  ScriptedRun run([] {
    int position = 2;
    menuBar(1, 1, kMain, 0x70, 0x0F, 0x74, position);
    return position;
  });
  EXPECT_EQ(row(1), kMain);
  std::string attrs = plat::textScreen().rowAttributes(1);
  // Each column takes two hex digits in the attribute string, so column 8 starts at index 14.
  auto at = [&](int column) { return attrs.substr(static_cast<size_t>(column - 1) * 2, 2); };
  EXPECT_EQ(at(1), "70");
  EXPECT_EQ(at(2), "74");   // D
  EXPECT_EQ(at(3), "70");   // i
  EXPECT_EQ(at(7), "70");   // blank
  for (int c = 8; c <= 13; ++c) EXPECT_EQ(at(c), "0F") << c;  // System, selected
  EXPECT_EQ(at(14), "70");
  EXPECT_EQ(at(16), "74");  // K
  EXPECT_EQ(at(32), "74");  // G
  EXPECT_EQ(at(36), "70");  // the e of Grafeditor
  // This item begins with a bracket, not a letter, so none of its cells gets the hot colour.
  for (int c = 73; c <= 79; ++c) EXPECT_EQ(at(c), "70") << c;  // [konec]
  run.type("{Right}");
  attrs = plat::textScreen().rowAttributes(1);
  // Losing the selection gives System its hot letter back, while the selected Kanaly is in one
  // colour throughout, its first letter included.
  EXPECT_EQ(at(8), "74");
  EXPECT_EQ(at(9), "70");
  EXPECT_EQ(at(16), "0F");
  run.type("{Enter}");
  EXPECT_EQ(run.exitCode(), 3);
}

TEST_F(MenuBarTest, KeysMoveWrapSelectAndCancel) {
  struct Case {
    int start;
    const char* keys;
    int result;
  };
  // A hot letter selects and ends at once, in either case and with or without Alt. Arrows wrap, so
  // Left from 1 reaches 8. Starts of 0 and 20 become 1 and 8, and keys without a meaning, such as
  // x and F2, are ignored.
  const Case cases[] = {
      {1, "{Left}{Enter}", 8},  {8, "{Right}{Enter}", 1}, {3, "{Home}{Enter}", 1},
      {1, "{End}{Enter}", 8},   {1, "s", 2},              {1, "S", 2},
      {1, "k", 3},              {4, "f", 7},              {6, "m", 4},
      {5, "{Esc}", -1},         {2, "x{F2}{Enter}", 2},   {0, "{Enter}", 1},
      {20, "{Enter}", 8},       {1, "{Alt-A}", 6},        {1, "{Right}{Right}{Left}{Enter}", 2},
  };
  for (const Case& c : cases) {
    ScriptedRun run([&] {
      int position = c.start;
      menuBar(1, 1, kMain, 0x70, 0x0F, 0x74, position);
      return position;
    });
    run.type(c.keys);
    ASSERT_TRUE(run.ended()) << c.keys;
    EXPECT_EQ(run.exitCode(), c.result) << c.start << " " << c.keys;
  }
}

TEST_F(MenuBarTest, EqualAttributesSwitchArrowsAndHotLettersOff) {
  struct Case {
    uint8_t selected, hot;
    const char* keys;
    int result;
  };
  // An attribute equal to the normal 0x70 would be invisible, so it turns its feature off. In the
  // first row both Right keys do nothing and s picks item 2; in the last row s does nothing and
  // Right moves to 2.
  const Case cases[] = {
      {0x70, 0x74, "{Right}{Right}s", 2},  // no arrows, hot letters work
      {0x70, 0x74, "{End}{Enter}", 1},
      {0x0F, 0x70, "s{Right}{Enter}", 2},  // no hot letters, arrows work
  };
  for (const Case& c : cases) {
    ScriptedRun run([&] {
      int position = 1;
      menuBar(1, 1, kMain, 0x70, c.selected, c.hot, position);
      return position;
    });
    run.type(c.keys);
    ASSERT_TRUE(run.ended()) << c.keys;
    EXPECT_EQ(run.exitCode(), c.result) << c.keys;
  }
}

const std::string kGen = " Blok Parametry Model Funkce Data Graf";

struct HotResult {
  int position;
  uint8_t lastKey;
};

// Runs one hot bar to its end. The position goes in and comes out through r, which the run changes
// by reference.
HotResult runHot(const std::string& text, const std::string& hot, const std::string& exits,
                 int flags, int start, const char* keys) {
  HotResult r{start, 0};
  ScriptedRun run([&] {
    menuBarHot(1, 1, text, hot, exits, flags, 0x70, 0x0F, 0x74, r.lastKey, r.position);
    return 0;
  });
  run.type(keys);
  // An ASSERT macro returns without a value and cannot be used in a function with a result, so
  // EXPECT stands here.
  EXPECT_TRUE(run.ended()) << keys;
  return r;
}

TEST_F(MenuBarTest, HotBarEndsOnlyOnItsExitKeysAndKeepsThePositionOnEsc) {
  struct Case {
    int flags, start;
    const char* keys;
    int position;
    uint8_t lastKey;
  };
  const std::string exits = "\r\x1bX";
  // Flag 1 enables the arrows, flag 2 the hot letters, and 3 both. A hot letter moves to its item
  // and reports 13 as if Enter had been pressed. With flags 1 the m is ignored and Left wraps from
  // item 1 to 6.
  const Case cases[] = {
      {3, 1, "m", 3, 13},
      {3, 1, "{Right}{Right}{Esc}", 3, 27},
      {3, 2, "q{Enter}", 2, 13},           // q is neither hot nor an exit key
      {3, 1, "x", 1, 'X'},                 // exit keys compare upper-cased
      {1, 1, "m{Left}{Enter}", 6, 13},      // hot letters off
      {2, 4, "{Right}{Enter}", 4, 13},      // arrows off
      {3, 9, "{Enter}", 6, 13},            // clamped
  };
  for (const Case& c : cases) {
    HotResult r = runHot(kGen, "BPMFDG", exits, c.flags, c.start, c.keys);
    EXPECT_EQ(r.position, c.position) << c.keys;
    EXPECT_EQ(r.lastKey, c.lastKey) << c.keys;
  }
  // Enter is not implied: without it in the exit keys it does nothing
  HotResult r = runHot(kGen, "BPMFDG", "\x1b", 1, 2, "{Enter}{Right}{Esc}");
  // Enter left position 2 alone, Right moved to 3, and Esc ended the bar without undoing that
  // move.
  EXPECT_EQ(r.position, 3);
  EXPECT_EQ(r.lastKey, 27);
}

TEST_F(MenuBarTest, HotBarMarksOnlyTheFirstHotLetterOfEachItem) {
  ScriptedRun run([] {
    uint8_t last = 0;
    int position = 1;
    menuBarHot(1, 1, " Jedna Dva Adresa", "aAa", "\r", 3, 0x70, 0x0F, 0x74, last, position);
    return position;
  });
  auto at = [](int column) { return attrAt(column, 1); };
  EXPECT_EQ(at(2), "0F");  // item 1 selected
  EXPECT_EQ(at(6), "0F");
  EXPECT_EQ(at(10), "74");  // the a of Dva
  EXPECT_EQ(at(12), "74");  // A of Adresa
  EXPECT_EQ(at(16), "70");  // its second a stays normal
  run.type("{Right}");
  EXPECT_EQ(at(6), "74");  // the first a of Jedna, now that it is not selected
  EXPECT_EQ(at(2), "70");
  run.type("{Enter}");
  EXPECT_EQ(run.exitCode(), 2);
}

TEST_F(MenuBarTest, HotBarCanRedrawOnlyTheItemsThatChange) {
  ScriptedRun run([] {
    // Filling the row with # first makes each cell the bar writes stand out.
    putText(1, 1, std::string(80, '#'), 0x07);
    uint8_t last = 0;
    int position = 2;
    menuBarHot(1, 1, kGen, "BPMFDG", "\r", barFlag::arrows | barFlag::selectedOnly, 0x70, 0x0F,
               0x74, last, position);
    return position;
  });
  // Only the selected item and the blank behind it are drawn, in columns 7 to 16.
  EXPECT_EQ(row(1).substr(0, 16), "######Parametry ");
  run.type("{Right}");
  // A move redraws two items, the one left and the one reached. The rest of the row must already
  // be on the screen when a caller uses this flag.
  EXPECT_EQ(row(1).substr(0, 25), "######Parametry Model ###");
  EXPECT_EQ(attrAt(7, 1), "74");
  EXPECT_EQ(attrAt(18, 1), "0F");
  run.type("{Enter}");
  EXPECT_EQ(run.exitCode(), 3);
}

}  // namespace
}  // namespace merak
