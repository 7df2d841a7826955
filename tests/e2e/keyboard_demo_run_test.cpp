// Keyboard recording and the demonstration playback, driving the whole program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../platform/dos_temp_dir.h"
#include "platform/clock.h"
#include "platform/dos/dos_path.h"
#include "platform/scripted_run.h"
#include "platform/text_screen.h"
#include "shell/keyboard_recording.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "ui/keys.h"
#include "ui/menu_positions.h"

namespace merak {
namespace {

using plat::ScriptedRun;

// Compared through bar(), which cuts row 1 to this string's length. It is plain ASCII, so its byte
// length equals its width in columns.
const std::string kMainBar = " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce";
const std::string kChannelTable = " Parametry Analog  N";
// Scale of the time field in a keyboard file: a key due two seconds after the start carries 65536.
constexpr uint32_t kUnitsPerSecond = 32768;

// Runs the whole program in a temporary directory. Recording and playback keep their mode,
// playback state, access word and menu position in globals that outlive a ScriptedRun, so the
// fixture puts them all back and no test depends on the one before it.
class KeyboardDemoRun : public plat::testing_dos::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The position is remembered between runs; starting at 1 makes the main menu open on its first
    // item each time.
    menuPositions.mainMenu = 1;
  }
  void TearDown() override {
    // Close the file before the base class takes down the temporary directory that holds it.
    closeKeyboardFile();
    keyboardMode = 0;
    keyboardPlayback() = KeyboardPlayback{};
    // RecordingNeedsTheAccessWord replaces the word, and the tests that record expect the default
    // one.
    setRecordingAccessWord(kDefaultAccessWord);
    menuPositions.mainMenu = 1;
    TempDirTest::TearDown();
  }
  // The lambda owns the arguments, so the program can still read them after the caller's temporary
  // vector is gone.
  static ScriptedRun::Program program(std::vector<std::string> args) {
    return [args = std::move(args)] { return runProgram(args); };
  }
  // The records of a keyboard file: (code, time).
  std::vector<std::pair<int, long>> records(const std::string& name) {
    std::istringstream in(readBytes(dir() + name));
    std::vector<std::pair<int, long>> result;
    std::string line;
    while (std::getline(in, line)) {
      // In "13  0" both searches give 2. With a single blank the first one would give npos and the
      // comparison would fail.
      EXPECT_EQ(line.find("  "), line.find_first_of(' ')) << "two blanks between code and time";
      // getline removes only the line feed, so a carriage return at the end shows that the line
      // was written with CR LF. The number extraction below stops in front of it.
      EXPECT_TRUE(!line.empty() && line.back() == '\r');
      std::istringstream fields(line);
      int code;
      long time;
      fields >> code >> time;
      result.emplace_back(code, time);
    }
    return result;
  }
  static std::string bar(const ScriptedRun& run) { return run.row(1).substr(0, kMainBar.size()); }
  // The cast drops any fraction of a unit: units(2) is "65536".
  static std::string units(double seconds) { return std::to_string(static_cast<long>(seconds * kUnitsPerSecond)); }
};

// Records a short session and reads the file back: the codes in order, the distances between their
// times, and the access rights.
TEST_F(KeyboardDemoRun, RecordingWritesEveryKeyWithItsTimeForTheOwnerOnly) {
  // An existing file, made readable for others, has to be replaced: if its line survived there
  // would be six records instead of five, and if its mode survived the last check would see 0644.
  writeBytes(dir() + "REC.DEM", "old contents\r\n");
  ::chmod((dir() + "REC.DEM").c_str(), 0644);
  ScriptedRun run(program({"kRuNtAvE", "1", "REC.DEM", "tilvomek"}));
  EXPECT_EQ(keyboardMode, 1);
  run.type("{Enter}");
  ASSERT_EQ(bar(run), kMainBar);
  run.advance(2000);
  run.type("k");
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
  run.advance(500);
  // The first Esc leaves the channel table, the second raises the quit question and "a" answers
  // yes. All three are recorded too.
  run.type("{Esc}{Esc}a");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 0);

  auto r = records("REC.DEM");
  ASSERT_EQ(r.size(), 5u);
  // Enter is 13 and Esc is 27; letters are stored as their character codes. The Enter that left
  // the title screen counts as the first record.
  const int codes[] = {13, 'k', 27, 27, 'a'};
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].first, codes[i]) << i;
  // the counter starts with the recording and stands still until the converter runs
  EXPECT_EQ(r[0].second, 0);
  // 2000 ms are 65536 units, and the tolerance of 0.02 s allows about 655 either way. Differences
  // are compared, so the moment the counter began does not matter.
  EXPECT_NEAR(r[1].second - r[0].second, 2.0 * kUnitsPerSecond, 0.02 * kUnitsPerSecond);
  EXPECT_NEAR(r[2].second - r[1].second, 0.5 * kUnitsPerSecond, 0.02 * kUnitsPerSecond);
  struct stat st {};
  ASSERT_EQ(::stat((dir() + "REC.DEM").c_str(), &st), 0);
  // The mask drops the file type bits and leaves only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Round trip: what the first run writes, the second must play to the same end without help. The
// inner scope destroys the recording run before the playback run is created.
TEST_F(KeyboardDemoRun, ARecordedSessionPlaysBackByItself) {
  {
    // The keys fall at about 0, 1000, 2000, 2200 and 2400 ms, which fixes the moments checked
    // during the playback.
    ScriptedRun run(program({"kRuNtAvE", "1", "S.DEM", "tilvomek"}));
    run.type("{Enter}");
    run.advance(1000);
    run.type("k");
    run.advance(1000);
    // a person's keys are never at the same moment; the boxes forget keys typed before them
    for (const char* k : {"{Esc}", "{Esc}", "a"}) {
      run.type(k);
      run.advance(200);
    }
    ASSERT_TRUE(run.ended());
  }
  // Playback takes no access word; only recording asks for one.
  ScriptedRun run(program({"kRuNtAvE", "2", "S.DEM"}));
  // This key only closes the start window. From here 500 ms is before the "k" at 1000, 1500 ms is
  // after it but before the first Esc at 2000, and 3000 ms is past the final "a" at 2400.
  run.type("x");
  run.advance(500);
  EXPECT_EQ(bar(run), kMainBar);
  run.advance(1000);
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
  EXPECT_FALSE(run.ended());
  run.advance(1500);
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(keyboardMode, 0);
}

TEST_F(KeyboardDemoRun, RecordingNeedsTheAccessWord) {
  // A wrong word, no word at all, and the right word in capitals, which shows that the comparison
  // is case sensitive.
  const std::vector<std::vector<std::string>> cases = {
      {"kRuNtAvE", "1", "REC.DEM", "wrong"},
      {"kRuNtAvE", "1", "REC.DEM"},
      {"kRuNtAvE", "1", "REC.DEM", "TILVOMEK"},
  };
  for (const auto& args : cases) {
    ScriptedRun run(program(args));
    // A refusal is silent: the mode stays 0, the program goes on to its menu as usual and no file
    // is created.
    EXPECT_EQ(keyboardMode, 0) << args.size();
    run.type("{Enter}");
    EXPECT_EQ(bar(run), kMainBar);
    EXPECT_FALSE(plat::fileExists(dir() + "REC.DEM"));
  }
  // the word is a setting: another one opens the recording, the default then no longer does
  setRecordingAccessWord("jine slovo");
  // An empty file name selects kDefaultKeyboardFile.
  ScriptedRun run(program({"kRuNtAvE", "1", "", "jine slovo"}));
  EXPECT_EQ(keyboardMode, 1);
  run.type("{Enter}");
  EXPECT_TRUE(plat::fileExists(dir() + kDefaultKeyboardFile));
}

// With no key pressed, the start window closes by itself after ten seconds, and recorded times
// count from that moment.
TEST_F(KeyboardDemoRun, StartWindowWaitsTenSecondsThenPlaysAtTheRecordedPace) {
  // Code 107 is "k", which opens the channel table from the main menu; it is due at 65536 units,
  // two seconds after the start.
  writeBytes(dir() + "P.DEM", "13  0\r\n107  " + units(2) + "\r\n");
  ScriptedRun run(program({"kRuNtAvE", "2", "P.DEM"}));
  EXPECT_NE(run.row(15).find(" Auto DEMO: P.DEM "), std::string::npos);
  EXPECT_NE(run.row(16).find(" SPACE = zastavi provadeni a ceka na stisk ENTER"), std::string::npos);
  EXPECT_NE(run.row(20).find(" Stisknete libovolnou klavesu ... "), std::string::npos);
  run.advance(9500);
  EXPECT_NE(run.row(15).find(" Auto DEMO: P.DEM "), std::string::npos);
  // The mode becomes 2 only when the playback really begins, not while the start window is still
  // up.
  EXPECT_EQ(keyboardMode, 0);
  run.advance(1000);
  EXPECT_EQ(keyboardMode, 2);
  // the title key is played at once, the next one two seconds later (half a second has gone)
  EXPECT_EQ(bar(run), kMainBar);
  // The window closed at 10 s and the clock stood at 10.5 s, so this step reaches 1.5 s of
  // playback, too early for the key. The next one reaches 2.5 s.
  run.advance(1000);
  EXPECT_NE(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
  run.advance(1000);
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
}

TEST_F(KeyboardDemoRun, EnterSkipsEveryPause) {
  // The pauses are 100 s each, so without the skip neither key could appear within the one second
  // allowed below.
  writeBytes(dir() + "P.DEM", "13  0\r\n107  " + units(100) + "\r\n27  " + units(200) + "\r\n");
  ScriptedRun run(program({"kRuNtAvE", "2", "P.DEM"}));
  run.type("x");  // a key ends the start window
  ASSERT_EQ(bar(run), kMainBar);
  // Measured on the program's own clock in timer ticks, the unit msToPit converts to.
  const uint64_t start = plat::clock().now();
  run.type("{Enter}");
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
  // The second Enter brings the recorded Esc (27) forward, which leaves the channel table again.
  run.type("{Enter}");
  EXPECT_EQ(bar(run), kMainBar);
  EXPECT_LT(plat::clock().now() - start, plat::msToPit(1000));
  // Running out of records does not end the program.
  EXPECT_FALSE(run.ended());
}

TEST_F(KeyboardDemoRun, SpaceHoldsThePlaybackUntilTheNextKey) {
  writeBytes(dir() + "P.DEM", "13  0\r\n107  " + units(1) + "\r\n");
  ScriptedRun run(program({"kRuNtAvE", "2", "P.DEM"}));
  run.type("x");
  ASSERT_EQ(bar(run), kMainBar);
  // Space freezes the wait with the "k" still a second away, so the five seconds that follow must
  // not bring it out.
  run.type("{Space}");
  run.advance(5000);
  EXPECT_EQ(bar(run), kMainBar);
  // the time of the pause does not count: the key still waits for its second
  run.type("{Enter}");
  EXPECT_EQ(bar(run), kMainBar);
  run.advance(1100);
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
}

TEST_F(KeyboardDemoRun, EmptyFileWaitsAndQHandsTheKeyboardBack) {
  // No record means no key for the title screen, so playback mode stays on and the title stays up.
  writeBytes(dir() + "E.DEM", "");
  ScriptedRun run(program({"kRuNtAvE", "2", "E.DEM"}));
  run.type("x");
  const std::string title = run.screen();
  run.type("z");  // not one of the viewer's keys: nothing happens
  // A user's key is not handed to the program during playback; otherwise "z" would have left the
  // title, as any key does.
  EXPECT_EQ(run.screen(), title);
  EXPECT_EQ(keyboardMode, 2);
  run.type("q");
  EXPECT_EQ(keyboardMode, 0);
  // The "q" is used up by the switch and does not reach the title screen. The next key is the
  // first one the program gets from the user.
  EXPECT_EQ(run.screen(), title);
  run.type("{Enter}");
  EXPECT_EQ(bar(run), kMainBar);
  run.type("k");
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
}

TEST_F(KeyboardDemoRun, QDuringAPauseSwitchesToTheUser) {
  writeBytes(dir() + "P.DEM", "13  0\r\n107  " + units(50) + "\r\n");
  ScriptedRun run(program({"kRuNtAvE", "2", "P.DEM"}));
  run.type("x");
  ASSERT_EQ(bar(run), kMainBar);
  // The capital works like the small letter used on the empty file.
  run.type("Q");
  EXPECT_EQ(keyboardMode, 0);
  // Sixty seconds run past the fifty at which the recorded "k" was due.
  run.advance(60000);
  EXPECT_EQ(bar(run), kMainBar);  // the rest of the file is ignored
  run.type("k");
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
}

TEST_F(KeyboardDemoRun, EscEndsTheProgramAtOnce) {
  writeBytes(dir() + "P.DEM", "13  0\r\n107  " + units(30) + "\r\n");
  ScriptedRun run(program({"kRuNtAvE", "2", "P.DEM"}));
  run.type("x");
  ASSERT_EQ(bar(run), kMainBar);
  // No quit question appears here, unlike Esc typed by a user in the main menu.
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 0);
  // The screen text holds nothing but blanks and line ends, so the screen was cleared.
  EXPECT_EQ(run.screen().find_first_not_of(" \n"), std::string::npos);
  EXPECT_TRUE(plat::textScreen().cursorVisible());
  EXPECT_EQ(keyboardMode, 0);
}

TEST_F(KeyboardDemoRun, MalformedLinesAreSkipped) {
  // Between the two good records stand text, a code too large, a negative code, a negative time
  // and an empty line. One of them stopping the playback would keep the last "k" from opening the
  // channel table. Its time of 10 units is under a millisecond.
  writeBytes(dir() + "P.DEM", "13  0\r\ngarbage\r\n999  5\r\n-1  5\r\n107  -3\r\n\r\n107  10\r\n");
  ScriptedRun run(program({"kRuNtAvE", "2", "P.DEM"}));
  run.type("x");
  run.advance(100);
  EXPECT_EQ(run.row(1).substr(0, kChannelTable.size()), kChannelTable);
}

TEST_F(KeyboardDemoRun, UnopenableFileEndsTheProgramBeforeTheTitle) {
  ScriptedRun run(program({"kRuNtAvE", "2", "NOFILE.DEM"}));
  // No key was typed, so the run ended without waiting in the start window or on the title screen.
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(keyboardMode, 0);
}

// Just the keyword, mode 0, an unknown mode and an empty mode all give an ordinary start.
TEST_F(KeyboardDemoRun, ModeZeroAndTooFewParametersChangeNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"kRuNtAvE"}, {"kRuNtAvE", "0", "P.DEM"}, {"kRuNtAvE", "7"}, {"kRuNtAvE", ""}}) {
    ScriptedRun run(program(args));
    EXPECT_EQ(keyboardMode, 0);
    EXPECT_EQ(run.row(15).find("Auto DEMO"), std::string::npos);
    run.type("{Enter}");
    EXPECT_EQ(bar(run), kMainBar);
  }
}

}  // namespace
}  // namespace merak
