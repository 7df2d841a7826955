/*
 * Checks the path from raw keyboard bytes to single command codes, and what is built on it:
 * recording and playback, bursts of movement keys, and the F1 help. Most tests queue keys first
 * and then read them directly. Much of the state is global (altPressed, lastRawKey, lastScanCode,
 * keyboardMode, the playback hooks, the help topic), so results have to be checked before the next
 * read changes them.
 */
#include "ui/keys.h"

#include <vector>

#include "platform/clock.h"
#include "toolkit_fixture.h"
#include "ui/help.h"
#include "ui/screen.h"

namespace merak {
namespace {

using KeysTest = testing::ToolkitTest;

TEST_F(KeysTest, CommandKeysTranslateExtendedKeys) {
  struct Case {
    const char* script;
    uint8_t code;
    bool alt;
  };
  // Codes are not unique: Left and Ctrl-S both give 19. Alt with a letter or digit gives that
  // character, letters in upper case, and only altPressed tells it from plain typing. Function
  // keys such as F2 have no command code and give 0.
  const Case cases[] = {
      {"{Home}", 1, false},  {"{Up}", 5, false},      {"{PgUp}", 18, false},
      {"{Left}", 19, false}, {"{Right}", 4, false},   {"{End}", 6, false},
      {"{Down}", 24, false}, {"{PgDn}", 3, false},    {"{Ins}", 16, false},
      {"{Del}", 7, false},   {"{Shift-Tab}", 17, false},
      {"{F2}", 0, false},    {"{F10}", 0, false},     {"{Alt-Q}", 'Q', true},
      {"{Alt-P}", 'P', true}, {"{Alt-A}", 'A', true}, {"{Alt-L}", 'L', true},
      {"{Alt-Z}", 'Z', true}, {"{Alt-M}", 'M', true}, {"{Alt-1}", '1', true},
      {"{Alt-9}", '9', true}, {"{Alt-0}", '0', true}, {"a", 'a', false},
      {"{Enter}", 13, false}, {"{Esc}", 27, false},   {"{Backspace}", 8, false},
      {"{Tab}", 9, false},    {"{Ctrl-S}", 19, false},
  };
  for (const Case& c : cases) {
    queueKeys(c.script);
    altPressed = !c.alt;  // each read must set or clear it itself
    EXPECT_EQ(readCommandKey(), c.code) << c.script;
    EXPECT_EQ(altPressed, c.alt) << c.script;
  }
  // Ctrl with an extended key (Ctrl-Left, Ctrl-PgDn) has no code either
  for (uint8_t scanCode : {115, 118}) {
    plat::keyboard().press(plat::extendedKey(scanCode));
    EXPECT_EQ(readCommandKey(), 0) << int(scanCode);
  }
}

TEST_F(KeysTest, RemembersTheLastRawKeyAndScanCode) {
  queueKeys("{PgDn}x");
  readCommandKey();
  EXPECT_EQ(lastRawKey, 0);
  // For an extended key the raw key is 0 and the scan code tells which it was; an ordinary key
  // then sets the scan code back to 0.
  EXPECT_EQ(lastScanCode, 81);
  readCommandKey();
  EXPECT_EQ(lastRawKey, 'x');
  EXPECT_EQ(lastScanCode, 0);
}

TEST_F(KeysTest, RawKeysComeAsZeroAndScanCodeAndFlushEmptiesTheQueue) {
  queueKeys("{Down}b");
  EXPECT_TRUE(keyPressed());
  // An extended key takes two raw reads, 0 and then its scan code, 80 for Down. A caller that gets
  // 0 must read once more before the next key begins.
  EXPECT_EQ(readRawKey(), 0);
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readRawKey(), 80);
  EXPECT_EQ(readRawKey(), 'b');
  queueKeys("abc{F5}");
  flushKeys();
  EXPECT_FALSE(keyPressed());
}

TEST_F(KeysTest, YesNoKeyTakesYForA) {
  // Other keys come back upper-cased and Esc unchanged, so a caller still has to test for the
  // answers it accepts.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {'y', 'A'}, {'Y', 'A'}, {'a', 'A'}, {'A', 'A'}, {'n', 'N'}, {27, 27}, {'z', 'Z'}};
  for (auto [in, out] : cases) EXPECT_EQ(yesNoKey(in), out) << int(in);
}

TEST_F(KeysTest, RecordingSeesEveryCharacterAndUnboundPlaybackReadsTheKeyboard) {
  std::vector<uint8_t> recorded;
  keyboardPlayback().recordKey = [&](uint8_t c) { recorded.push_back(c); };
  keyboardMode = 1;
  queueKeys("k{Down}");
  EXPECT_EQ(readCommandKey(), 'k');
  EXPECT_EQ(readCommandKey(), key::down);
  // Down is recorded as its two raw bytes, not as its command code, so a replay can pass through
  // the same translation.
  EXPECT_EQ(recorded, (std::vector<uint8_t>{'k', 0, 80}));

  keyboardMode = 2;  // playback not bound yet: the keyboard serves
  queueKeys("m");
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readRawKey(), 'm');
  EXPECT_EQ(recorded.size(), 3u);

  std::vector<uint8_t> tape = {'q', 0, 72};
  keyboardPlayback().keyDue = [&] { return !tape.empty(); };
  // Calling front on an empty vector is undefined, so this hook may only be called while keyDue
  // returns true.
  keyboardPlayback().nextKey = [&] {
    uint8_t c = tape.front();
    tape.erase(tape.begin());
    return c;
  };
  queueKeys("z");  // the real keyboard is not read in playback
  EXPECT_EQ(readCommandKey(), 'q');
  EXPECT_EQ(readCommandKey(), key::up);
  EXPECT_FALSE(keyPressed());

  keyboardMode = 3;
  EXPECT_FALSE(keyPressed());
}

TEST_F(KeysTest, NavigationBurstSumsTheWaitingMovement) {
  // With 100 and 10 as the Home/End and page distances, two PgDn and one Up give 10 + 10 - 1 = 19.
  // Home and End replace the vertical sum instead of adding to it, so Down, Down, Home is -100,
  // but later keys count again: Home, Down is -99. An exit key stops the burst and leaves the rest
  // queued; unknown keys are skipped.
  struct Case {
    const char* keys;
    int dx, dy;
    uint8_t exitKey;
    const char* left;  // what stays queued
  };
  const Case cases[] = {
      {"{Right}{Right}{Left}{Down}", 1, 1, 0, ""},
      {"{PgDn}{PgDn}{Up}", 0, 19, 0, ""},
      {"{PgUp}{Right}", 1, -10, 0, ""},
      {"{Down}{Down}{Home}", 0, -100, 0, ""},
      {"{Home}{Down}", 0, -99, 0, ""},
      {"{Down}{End}", 0, 100, 0, ""},
      {"{Right}l{Right}", 1, 0, 'L', "{Right}"},
      {"{Left}{Enter}{Left}", -1, 0, 13, "{Left}"},
      {"x{Down}", 0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    queueKeys(c.keys);
    // The values of 99 show that all three outputs are written even without movement or an exit
    // key.
    int dx = 99, dy = 99;
    uint8_t k = 99;
    bool fresh;
    readNavigationBurst(100, 10, dx, dy, k, std::string("L\r"), fresh);
    EXPECT_EQ(dx, c.dx) << c.keys;
    EXPECT_EQ(dy, c.dy) << c.keys;
    EXPECT_EQ(k, c.exitKey) << c.keys;
    // The queue counts whole keys, so a waiting Right is one entry although it takes two raw
    // reads.
    EXPECT_EQ(plat::keyboard().queued(), std::string(c.left).empty() ? 0u : 1u) << c.keys;
    flushKeys();
  }
}

TEST_F(KeysTest, NavigationBurstIsFreshForANewKeyOrAfterAPause) {
  int dx, dy;
  uint8_t k;
  bool fresh;
  // Each burst is compared with the one before it, so the calls below depend on their order.
  auto burst = [&](const char* keys) {
    queueKeys(keys);
    readNavigationBurst(1, 1, dx, dy, k, "", fresh);
    return fresh;
  };
  EXPECT_TRUE(burst("{Right}"));
  EXPECT_FALSE(burst("{Right}"));    // held key
  EXPECT_FALSE(burst("{Right}{Right}"));
  EXPECT_TRUE(burst("{Left}"));      // a different key
  plat::delayMs(150);                // 4915 units: still a repeat
  EXPECT_FALSE(burst("{Left}"));
  plat::delayMs(200);                // 6553 units since that key
  EXPECT_TRUE(burst("{Left}"));
  EXPECT_TRUE(burst("{Left}{Up}"));  // one key of the burst differs
}

// F1 belongs to the help window: the screen reading keys gets the key after the help's Esc, and
// the cells under the window come back as they were.
TEST_F(KeysTest, FOneOpensTheHelpAndTheScreenNeverSeesIt) {
  putText(1, 12, "the screen under the help", attr::screen);
  // The cells are copied because the screen buffer changes as the window opens. Comparing cells
  // covers the colours as well as the characters.
  std::vector<plat::Cell> before(plat::textScreen().cells(),
                                 plat::textScreen().cells() + kScreenColumns * kScreenRows);
  // The help takes x and Up, and Esc closes it, so k is the first key the caller gets.
  queueKeys("{F1}x{Up}{Esc}k");
  EXPECT_EQ(readCommandKey(), 'k');
  std::vector<plat::Cell> after(plat::textScreen().cells(),
                                plat::textScreen().cells() + kScreenColumns * kScreenRows);
  EXPECT_TRUE(before == after);
  EXPECT_EQ(currentHelpTopic(), HelpTopic::general);
  {
    // The scope sets the topic for its lifetime and puts the previous one back when the block
    // ends.
    HelpScope scope(HelpTopic::spectrum);
    EXPECT_EQ(currentHelpTopic(), HelpTopic::spectrum);
    EXPECT_EQ(helpText(currentHelpTopic()).title, " Spektrum ");
  }
  EXPECT_EQ(currentHelpTopic(), HelpTopic::general);
}

}  // namespace
}  // namespace merak
