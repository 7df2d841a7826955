#include "ui/pick_list.h"

#include "platform/scripted_run.h"
#include "toolkit_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {
namespace {

using PickListTest = testing::ToolkitTest;
using plat::ScriptedRun;

// The disk menu's items, 13 characters each.
const std::string kDisk =
    "Cti ulohu    Uloz ulohu   Nova uloha   Adresar      Zrus soubor  Import soub. "
    "Export vseho Merge soubor Blok export  aScii merge  Konec        ";

int runList(const std::string& text, int width, int start, const char* keys, uint8_t selected = 0x0F,
            uint8_t hot = 0x74) {
  ScriptedRun run([&] {
    int position = start;
    pickList(3, 3, text, width, 0x70, selected, hot, position);
    return position;
  });
  run.type(keys);
  EXPECT_TRUE(run.ended()) << keys;
  return run.exitCode();
}

TEST_F(PickListTest, ItemsAreWholeSlicesOfTheWidth) {
  const struct {
    const char* text;
    int width, count;
  } cases[] = {
      {"abcdef", 3, 2}, {"abcdefg", 3, 2}, {"ab", 3, 0}, {"", 3, 0}, {"abc", 0, 0}, {"abc", -1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pickListCount(c.text, c.width), c.count) << c.text;
  EXPECT_EQ(pickListCount(kDisk, 13), 11);
}

TEST_F(PickListTest, KeysMoveWrapSelectAndCancel) {
  const struct {
    int start;
    const char* keys;
    int result;
  } cases[] = {
      {1, "u", 2},                  // the first capital U is in "Uloz ulohu"
      {5, "U", 2},
      {1, "{Up}{Enter}", 11},       // above the first: the last
      {11, "{Down}{Enter}", 1},     // below the last: the first
      {4, "{Home}{Enter}", 1},
      {4, "{End}{Enter}", 11},
      {1, "{Down}{Down}{Up}{Enter}", 2},
      {3, "{Esc}", -1},
      {1, "s", 10},                 // aScii merge
      {1, "k", 11},
      {2, "q{F2}{Left}{Enter}", 2}, // not in the text, not a list key
      {0, "{Enter}", 1},            // clamped into 1..11
      {40, "{Enter}", 11},
  };
  for (const auto& c : cases) EXPECT_EQ(runList(kDisk, 13, c.start, c.keys), c.result) << c.keys;
}

TEST_F(PickListTest, TheIncompleteLastSliceIsNoItem) {
  // "Zbyt" would be item 3 if the tail counted: neither Z nor End reaches it
  const std::string text = "Prvni Druhy Zbyt";
  EXPECT_EQ(runList(text, 6, 1, "z{End}{Enter}"), 2);
  EXPECT_EQ(runList(text, 6, 2, "{Down}{Enter}"), 1);
  EXPECT_EQ(row(5).substr(2, 6), "      ");  // nothing drawn below the two items
}

TEST_F(PickListTest, EqualAttributesSwitchArrowsAndHotLettersOff) {
  EXPECT_EQ(runList(kDisk, 13, 1, "{Down}{Down}u", 0x70), 2);  // no arrows
  EXPECT_EQ(runList(kDisk, 13, 1, "u{Down}{Enter}", 0x0F, 0x70), 2);  // no hot letters
}

TEST_F(PickListTest, DrawsTheSelectedRowHotLettersAndTheRest) {
  ScriptedRun run([] {
    int position = 2;
    pickList(3, 3, kDisk, 13, 0x70, 0x0F, 0x74, position);
    return position;
  });
  EXPECT_EQ(row(3).substr(2, 13), "Cti ulohu    ");
  EXPECT_EQ(row(4).substr(2, 13), "Uloz ulohu   ");
  EXPECT_EQ(row(13).substr(2, 13), "Konec        ");
  EXPECT_EQ(attrAt(3, 3), "74");   // C
  EXPECT_EQ(attrAt(4, 3), "70");   // t
  EXPECT_EQ(attrAt(6, 3), "70");   // blank
  for (int x = 3; x <= 15; ++x) EXPECT_EQ(attrAt(x, 4), "0F") << x;  // the whole selected row
  EXPECT_EQ(attrAt(16, 4), "07");  // nothing beyond the width
  EXPECT_EQ(attrAt(4, 12), "74");  // the S of aScii
  EXPECT_EQ(attrAt(3, 12), "70");
  run.type("{Down}");
  EXPECT_EQ(attrAt(3, 4), "74");
  EXPECT_EQ(attrAt(5, 4), "70");
  EXPECT_EQ(attrAt(5, 5), "0F");
  run.type("{Esc}");
  EXPECT_EQ(run.exitCode(), -1);
}

struct HotResult {
  int state;
  uint8_t lastKey;
};

const std::string kBand = " vnitrni pasmo  vnejsi  pasmo ";

HotResult runHot(const std::string& text, int width, const std::string& hot,
                 const std::string& exits, int flags, int start, const char* keys) {
  HotResult r{start, 0};
  ScriptedRun run([&] {
    pickListHot(3, 3, text, width, hot, exits, flags, 0x70, 0x0F, 0x74, r.lastKey, r.state);
    return 0;
  });
  run.type(keys);
  EXPECT_TRUE(run.ended()) << keys;
  return r;
}


TEST_F(PickListTest, HotListEndsOnItsExitKeysAndKeepsThePositionOnEsc) {
  const struct {
    int flags, start;
    const char* keys;
    int state;
    uint8_t lastKey;
  } cases[] = {
      {3, 1, "d", 2, 13},                    // hot letter: ends as Enter
      {3, 1, "D", 2, 13},
      {3, 3, "{Down}{Esc}", 1, 27},          // wraps; Esc keeps the position
      {3, 1, "{Up}{Enter}", 3, 13},
      {3, 2, "x{Enter}", 2, 13},             // x: neither hot nor an exit key
      {1, 1, "d{Down}{Enter}", 2, 13},       // hot letters off
      {2, 1, "{Down}{Down}t", 3, 13},        // arrows off
      {3, 1, "q", 1, 'Q'},                   // exit keys compare upper-cased
      {3, 7, "{Enter}", 3, 13},              // clamped
  };
  for (const auto& c : cases) {
    HotResult r = runHot("Jeden Dva   Tri   ", 6, "jdt", "\r\x1bQ", c.flags, c.start, c.keys);
    EXPECT_EQ(r.state, c.state) << c.keys;
    EXPECT_EQ(r.lastKey, c.lastKey) << c.keys;
  }
  // Enter and Esc are not implied
  HotResult r = runHot("Jeden Dva   Tri   ", 6, "jdt", "\x1b", 3, 1, "{Enter}{Down}{Esc}");
  EXPECT_EQ(r.state, 2);
  EXPECT_EQ(r.lastKey, 27);
}

TEST_F(PickListTest, HotListMarksOnlyTheFirstHotLetterOfEachItem) {
  ScriptedRun run([] {
    uint8_t last = 0;
    int state = 1;
    pickListHot(3, 3, kBand, 15, "VV", "\r\x1b", 3, 0x70, 0x0F, 0x74, last, state);
    return state;
  });
  for (int x = 3; x <= 17; ++x) EXPECT_EQ(attrAt(x, 3), "0F") << x;
  EXPECT_EQ(row(4).substr(2, 15), " vnejsi  pasmo ");
  EXPECT_EQ(attrAt(4, 4), "74");  // the v of vnejsi
  EXPECT_EQ(attrAt(5, 4), "70");
  EXPECT_EQ(attrAt(6, 4), "70");
  run.type("{Down}");
  EXPECT_EQ(attrAt(4, 3), "74");
  EXPECT_EQ(attrAt(4, 4), "0F");
  run.type("{Enter}");
  EXPECT_EQ(run.exitCode(), 2);
}

TEST_F(PickListTest, HotListBlankHotLetterMeansNone) {
  // a blank in the hot letters neither marks nor selects its item
  HotResult r = runHot("Alfa Beta Gama ", 5, "A G", "\r", 3, 1, " {Enter}");
  EXPECT_EQ(r.state, 1);
  r = runHot("Alfa Beta Gama ", 5, "A G", "\r", 3, 1, "g");
  EXPECT_EQ(r.state, 3);
}

TEST_F(PickListTest, HotListCanRedrawOnlyTheItemsThatChange) {
  ScriptedRun run([] {
    for (int y = 3; y <= 5; ++y) putText(3, y, std::string(6, '#'), 0x07);
    uint8_t last = 0;
    int state = 2;
    pickListHot(3, 3, "Jeden Dva   Tri   ", 6, "jdt", "\r", barFlag::arrows | barFlag::selectedOnly,
                0x70, 0x0F, 0x74, last, state);
    return state;
  });
  EXPECT_EQ(row(3).substr(2, 6), "######");
  EXPECT_EQ(row(4).substr(2, 6), "Dva   ");
  EXPECT_EQ(row(5).substr(2, 6), "######");
  run.type("{Down}");
  EXPECT_EQ(row(3).substr(2, 6), "######");
  EXPECT_EQ(row(5).substr(2, 6), "Tri   ");
  EXPECT_EQ(attrAt(3, 4), "74");
  EXPECT_EQ(attrAt(3, 5), "0F");
  run.type("{Enter}");
  EXPECT_EQ(run.exitCode(), 3);
}

TEST_F(PickListTest, HotListRedrawsOnlyWhenThePositionChangedAndNoKeyWaits) {
  ScriptedRun run([] {
    uint8_t last = 0;
    int state = 1;
    pickListHot(3, 3, "Jeden Dva   Tri   ", 6, "jdt", "\r\x1b", 1, 0x70, 0x0F, 0x74, last, state);
    return state;
  });
  for (int y = 3; y <= 5; ++y) putText(3, y, std::string(6, '#'), 0x07);
  run.typeAhead("{Down}{Up}");  // back where it was: nothing to redraw
  for (int y = 3; y <= 5; ++y) EXPECT_EQ(row(y).substr(2, 6), "######") << y;
  run.typeAhead("{Down}{Down}");
  EXPECT_EQ(row(5).substr(2, 6), "Tri   ");
  EXPECT_EQ(attrAt(3, 5), "0F");
  run.type("{Esc}");
  EXPECT_EQ(run.exitCode(), 3);
}

TEST_F(PickListTest, FrameFitsTheList) {
  const struct {
    int x, y, width, rows;
    int x1, y1, x2, y2;
  } cases[] = {
      {3, 3, 13, 11, 1, 2, 17, 14},   // the disk menu
      {8, 3, 19, 9, 6, 2, 28, 12},    // the system menu
      {25, 3, 14, 6, 23, 2, 40, 9},   // the measure menu
      {1, 0, 5, 2, 0, 1, 8, 4},       // x and y below 2 count as 2
  };
  for (const auto& c : cases) {
    resetScreenState();
    pickListFrame(c.x, c.y, c.width, c.rows, " T ", "", 0x70);
    const WindowFrame* w = topWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x1, std::max(c.x1, 1)) << c.x;
    EXPECT_EQ(w->y1, c.y1) << c.x;
    EXPECT_EQ(w->x2, c.x2) << c.x;
    EXPECT_EQ(w->y2, c.y2) << c.x;
    // the list's first row is the window's first inside row
    EXPECT_EQ(textWindow().y1, c.y1 + 1) << c.x;
    closeWindow();
  }
}

}  // namespace
}  // namespace merak
