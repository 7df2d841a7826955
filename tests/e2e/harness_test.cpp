// The scripted-run harness itself, proved on a small demonstration screen, and the
// --keys/--dump command line of the real program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/scripted_run.h"
#include "platform/text_screen.h"

namespace {

using plat::ScriptedRun;

void write(int x, int y, const std::string& s, uint8_t attr = 0x07) {
  for (size_t i = 0; i < s.size(); ++i)
    plat::textScreen().put(x + static_cast<int>(i), y, {static_cast<uint8_t>(s[i]), attr});
}

// Types a name; Enter confirms it, F1 shows a timed note for 2 s, Esc ends with code 3.
int demoScreen() {
  std::string name;
  write(1, 1, "Jmeno: ");
  for (;;) {
    uint8_t c = plat::keyboard().readChar();
    if (c == 0) {
      if (plat::keyboard().readChar() == 59) {
        write(1, 3, "Napoveda");
        for (int i = 0; i < 20 && !plat::keyboard().keyWaiting(); ++i) plat::delayMs(100);
        write(1, 3, "        ");
      }
    } else if (c == 13) {
      write(1, 2, "Hotovo: " + name);
    } else if (c == 27) {
      plat::exitProgram(3);
    } else {
      name += static_cast<char>(c);
      write(8, 1, name);
    }
  }
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ScriptedRun, TypesKeysAndReadsTheScreen) {
  ScriptedRun run(demoScreen);
  EXPECT_EQ(trimmed(run.row(1)), "Jmeno:");
  run.type("Ota{Enter}");
  EXPECT_EQ(trimmed(run.row(1)), "Jmeno: Ota");
  EXPECT_EQ(trimmed(run.row(2)), "Hotovo: Ota");
  EXPECT_FALSE(run.ended());
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 3);
}

TEST(ScriptedRun, AdvancesVirtualTimeThroughATimedNote) {
  ScriptedRun run(demoScreen);
  run.type("{F1}");
  // the note polls for a key: the harness gets control while it shows
  EXPECT_EQ(trimmed(run.row(3)), "Napoveda");
  uint64_t t0 = plat::clock().now();
  run.advance(1000);
  EXPECT_EQ(trimmed(run.row(3)), "Napoveda");
  run.advance(1500);
  EXPECT_EQ(trimmed(run.row(3)), "");
  EXPECT_GE(plat::clock().now() - t0, plat::msToPit(2000));
}

TEST(ScriptedRun, EndsAProgramLeftWaiting) {
  { ScriptedRun run(demoScreen); }
  ScriptedRun again(demoScreen);  // a fresh screen and keyboard for the next run
  EXPECT_EQ(trimmed(again.row(2)), "");
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int runMerak(const std::string& args) {
  std::string cmd = std::string(MERAK_BINARY) + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, KeysAndDumpWriteTheScreenWhenTheKeysAreUsedUp) {
  std::string out = ::testing::TempDir() + "merak_dump";
  std::remove((out + ".txt").c_str());
  std::remove((out + ".png").c_str());
  ASSERT_EQ(runMerak("--display headless --keys 'x{Wait-500}' --dump " + out), 0);
  std::string text = readFile(out + ".txt");
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 25);
  EXPECT_NE(text.find("Kanaly"), std::string::npos);  // the main menu after the title screen
  std::string png = readFile(out + ".png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// A script must tell a run that failed: keys that end on an error box, or that went past a
// failed save, end with their own exit status.
TEST(CommandLine, KeysRunsThatMetAnErrorExitNonZero) {
  char tmpl[] = "/tmp/merak-keys-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/";
  struct Case {
    std::string keys;
    int status;
  } cases[] = {
      {"x{Wait-500}du" + dir + "GOOD{Enter}", 0},
      {"x{Wait-500}du/nonexistent-dir/T{Enter}", 3},         // ends on the I/O error box
      {"x{Wait-500}du/nonexistent-dir/T{Enter}{Enter}", 4},  // the box was dismissed
      {"x{Wait-500}du" + dir + "GOOD{Enter}a{Esc}", 0},       // overwritten after the question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(runMerak("--lang cs --display headless --keys '" + c.keys + "' --dump " + dir + "shot"), c.status);
  }
  EXPECT_FALSE(readFile(dir + "GOOD.CFG").empty());
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(CommandLine, RejectsBadKeyScriptsAndOptions) {
  EXPECT_EQ(runMerak("--display headless --keys '{Nonsense}'"), 2);
  EXPECT_EQ(runMerak("--no-such-option"), 2);
  EXPECT_EQ(runMerak("--help"), 0);
  EXPECT_EQ(runMerak("--display nowhere"), 1);
  EXPECT_EQ(runMerak("--access-word-file /nonexistent/word --version"), 2);
  EXPECT_EQ(runMerak("--access-word secret --version"), 0);
}

}  // namespace
