// The program from start-up to exit, driven by keys: title screen, main menu, quit questions,
// and the abnormal end.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/scripted_run.h"
#include "platform/text_screen.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/services.h"
#include "task/task.h"

namespace merak {
namespace {

using plat::ScriptedRun;

int program() { return runProgram({}); }

// Screen rows come padded with blanks to the full width; a blank row becomes an empty string.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The menu position and the key hook are globals. Resetting them keeps the tests independent of
// their order.
class MainMenuRun : public ::testing::Test {
 protected:
  void SetUp() override { mainMenuPosition = 1; }
  // A hook left behind would still end the program on F10 in a later test.
  void TearDown() override { plat::keyboard().setKeyPressHook(nullptr); }
};

TEST_F(MainMenuRun, TitleScreenShowsDriverAndVersionUntilAKey) {
  ScriptedRun run(program);
  ASSERT_FALSE(run.ended());
  // 39 columns of text and 41 blanks fill the row of 80.
  EXPECT_EQ(run.row(18), "    AD: RERIREZU  Verze: 1.95 10/09/96 " + std::string(41, ' '));
  // the two bars: 79 shaded blocks each, ending with the lightest shade
  std::string bar1, bar2;
  // The blocks are multi-byte characters, so the bars are built by appending rather than by a
  // repeat count; 79 of them and the closing shade make 80 columns.
  for (int i = 0; i < 79; ++i) bar1 += "\u2592", bar2 += "\u2593";
  EXPECT_EQ(run.row(12), bar1 + "\u2591");
  EXPECT_EQ(run.row(13), bar2 + "\u2591");
  // the banner is drawn with the block characters only
  bool blocks = false;
  // One full block anywhere in rows 1 to 10 is enough; the shape of the banner is not checked.
  for (int y = 1; y <= 10; ++y) blocks |= run.row(y).find("\u2588") != std::string::npos;
  EXPECT_TRUE(blocks);
  EXPECT_FALSE(plat::textScreen().cursorVisible());
  // All three keys are waiting before the program reads the first. The plain menu bar afterwards
  // shows that "y" and "z" did not act on it.
  run.typeAhead("xyz");  // one key leaves the title, the rest is discarded
  EXPECT_EQ(trimmed(run.row(1)),
            " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec]");
  EXPECT_FALSE(run.ended());
}

TEST_F(MainMenuRun, MainMenuTextsAndAttributes) {
  ScriptedRun run(program);
  run.type("{Enter}");
  EXPECT_EQ(run.row(1),
            " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec] ");
  // Two hex digits for each column, so the attribute of column i starts at 2 * i.
  std::string attrs = run.rowAttributes(1);
  std::string expected;
  const std::string text = run.row(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // Index 0 is the leading blank, which stays outside the highlight.
    bool selected = i >= 1 && i <= 4;  // "Disk", the remembered position 1
    bool capital = text[i] >= 'A' && text[i] <= 'Z';
    // The order of the tests matters: blanks keep 70, then the selected item is 0F as a whole, its
    // capital included, and only elsewhere does a capital get the hot-letter colour 74.
    expected += text[i] == ' ' ? "70" : selected ? "0F" : capital ? "74" : "70";
  }
  EXPECT_EQ(attrs, expected);
  // 41 columns of text, 29 blanks and 10 columns for the Esc hint add up to 80.
  EXPECT_EQ(run.row(25), " Konfigurace: vyber cinnost z nabidky ..." + std::string(29, ' ') +
                             " Esc=konec");
}

TEST_F(MainMenuRun, HotLettersSelectAndThePositionIsRemembered) {
  ScriptedRun run(program);
  run.type("{Enter}");
  run.type("s");  // System: its menu opens under the bar, Esc returns on item 2
  // "System" starts at index 7 and has six letters, hence offset 14 and twelve digits. "Kanaly"
  // below starts at index 15.
  EXPECT_EQ(run.rowAttributes(1).substr(7 * 2, 12), "0F0F0F0F0F0F");
  run.type("{Esc}k");  // Kanaly: the channel table's menu opens, Esc returns on item 3
  EXPECT_EQ(run.row(1).substr(0, 10), " Parametry");
  run.type("{Esc}");
  EXPECT_EQ(run.rowAttributes(1).substr(15 * 2, 12), "0F0F0F0F0F0F");
  EXPECT_EQ(mainMenuPosition, 3);
  // Esc raises the quit question and "n" declines it; neither may move the remembered position.
  run.type("{Esc}n");  // staying: the position before the Esc holds
  EXPECT_FALSE(run.ended());
  EXPECT_EQ(mainMenuPosition, 3);
  EXPECT_EQ(run.rowAttributes(1).substr(15 * 2, 12), "0F0F0F0F0F0F");
}

TEST_F(MainMenuRun, EscAsksBeforeQuitting) {
  struct Case {
    const char* answer;
    bool quits;
  };
  // Both "a" and "y" mean yes; Esc at the question counts as no. Each case gets a new run because
  // a yes ends the program.
  for (Case c : {Case{"a", true}, Case{"y", true}, Case{"n", false}, Case{"{Esc}", false}}) {
    int released = 0;
    ScriptedRun run(program);
    run.type("{Enter}");
    // Counts the releases, to show that quitting gives the converter back exactly once and that
    // staying does not touch it.
    acquisitionServices().releaseConverter = [&] { ++released; };
    run.type("{Esc}");
    EXPECT_NE(run.row(17).find("  Opravdu ukoncit program? [a/n]"), std::string::npos);
    run.type(c.answer);
    EXPECT_EQ(run.ended(), c.quits) << c.answer;
    if (c.quits) {
      EXPECT_EQ(run.exitCode(), 0);
      EXPECT_EQ(released, 1);
      EXPECT_TRUE(plat::textScreen().cursorVisible());
    } else {
      EXPECT_EQ(run.row(17).find("Opravdu"), std::string::npos);
      EXPECT_EQ(released, 0);
    }
  }
}

TEST_F(MainMenuRun, AModifiedTaskAsksToBeSaved) {
  struct Case {
    const char* keys;  // from the main menu
    bool asksFirst;
    const char* answer;
    bool quits;
  };
  // {Left} from the first item wraps round to [konec], so the fourth case meets the same single
  // question as {End}.
  const Case cases[] = {
      {"{Esc}a", true, "n", true},         // quit without saving
      {"{Esc}y", true, "{Esc}", false},    // Esc returns to the menu
      {"{End}{Enter}", false, "n", true},  // [konec] skips the first question
      {"{Left}{Enter}", false, "{Esc}", false},
      {"{Esc}a", true, "a", false},        // a save that fails keeps the program running
  };
  for (const Case& c : cases) {
    // The cases move the selection, and {Left} reaches [konec] only from item 1.
    mainMenuPosition = 1;
    ScriptedRun run(program);
    run.type("{Enter}");
    task.taskModified = true;
    std::string keys = c.keys;
    // The last character is the answer to the first question. It is held back so that the question
    // can be seen before it is answered: "{Esc}a" is typed as "{Esc}" and then "a".
    if (c.asksFirst) {
      run.type(keys.substr(0, keys.size() - 1));
      EXPECT_NE(run.row(17).find("Opravdu ukoncit program? [a/n]"), std::string::npos);
      run.type(keys.substr(keys.size() - 1));
    } else {
      run.type(keys);
    }
    // Agreeing to quit is not enough with a modified task: the save question must still be open.
    ASSERT_FALSE(run.ended()) << c.keys;
    EXPECT_NE(run.row(17).find("  Soucasna uloha neni ulozena. Ulozit? [a/n]"), std::string::npos)
        << c.keys;
    run.type(c.answer);
    EXPECT_EQ(run.ended(), c.quits) << c.keys << " " << c.answer;
    // When the program stays, the question is erased and the menu bar is back.
    if (!c.quits) {
      EXPECT_EQ(run.row(17).find("Soucasna"), std::string::npos);
      EXPECT_EQ(trimmed(run.row(1)).substr(0, 5), " Disk");
    }
  }
}

TEST_F(MainMenuRun, AbnormalEndReleasesTheConverterAndSaysSo) {
  ScriptedRun run(program);
  run.type("{Enter}");
  int released = 0;
  acquisitionServices().releaseConverter = [&] { ++released; };
  // The hook raises the abnormal end from inside the key handling, while the menu is waiting for
  // input.
  plat::keyboard().setKeyPressHook([](plat::KeyEvent k) {
    if (k.scan == plat::scan::f10) plat::abnormalEnd();
    return false;
  });
  ::testing::internal::CaptureStderr();
  run.type("{F10}");
  // The capture is ended before the first ASSERT, which could leave the test and let the capture
  // run on into the next one.
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(run.ended());
  // 255 marks the abnormal end; an ordinary quit gives 0.
  EXPECT_EQ(run.exitCode(), 255);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(err, "\nChybove ukonceni programu. Interrupt system osetren.\n");
}

// The counterpart of the test above, with F10 pressed one screen earlier. The exit code is the
// same, but nothing is released and nothing is printed.
TEST_F(MainMenuRun, AnAbnormalEndBeforeTheMenuRestoresTheScreenSilently) {
  ScriptedRun run(program);  // on the title screen: no converter started yet
  int released = 0;
  acquisitionServices().releaseConverter = [&] { ++released; };
  plat::keyboard().setKeyPressHook([](plat::KeyEvent k) {
    if (k.scan == plat::scan::f10) plat::abnormalEnd();
    return false;
  });
  ::testing::internal::CaptureStderr();
  run.type("{F10}");
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 255);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace merak
