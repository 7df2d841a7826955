// merak in a real terminal: tmux runs it, types with send-keys and reads the pane back with
// capture-pane. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphs/graph_text.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace {

std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// One tmux server of our own, one window of the given size.
class Tmux {
 public:
  Tmux() {
    static int counter = 0;
    socket_ = "merak-tty-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }
  ~Tmux() { tmux("kill-server"); }

  void start(const std::string& shellCommand, int cols = 80, int rows = 25) {
    tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         shellQuoted(shellCommand));
    tmux("set-option -g window-size manual");
  }
  void keys(const std::string& names) { tmux("send-keys " + names); }
  void resize(int cols, int rows) {
    tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  std::string capture(bool escapes = false) {
    return tmux(std::string("capture-pane -p") + (escapes ? " -e" : ""));
  }
  std::vector<std::string> lines(bool escapes = false) {
    std::vector<std::string> out;
    std::stringstream ss(capture(escapes));
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
  }
  // Waits up to 30 s for the text to appear in the pane (a loaded machine can take long to
  // start or end a program; a passing wait costs only what it takes).
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool waitForGone(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (capture().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string panePid() {
    std::string s = tmux("display-message -p '#{pane_pid}'");
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

 private:
  std::string tmux(const std::string& args) {
    return runCommand("tmux -u -f /dev/null -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string socket_;
};

// One directory per test process: suites running side by side must not share it.
std::string tempDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + name + "_" + std::to_string(getpid());
  std::system(("rm -rf " + shellQuoted(dir) + " && mkdir -p " + shellQuoted(dir)).c_str());
  return dir;
}

// The shell line that runs merak in dir and then shows how the terminal was left.
std::string merakThenReport(const std::string& dir, const std::string& args = "") {
  return "cd " + shellQuoted(dir) + " && " + shellQuoted(MERAK_BINARY) + " --display tty " + args +
         "; echo EXIT=$?; echo \"MODES: $(stty -a | tr ' ;' '\\n\\n' | "
         "grep -E '^-?(icanon|isig|ixon|icrnl|echo)$' | tr '\\n' ' ').\"; sleep 60";
}

TEST(TtyTerminal, TitleMainMenuQuestionAndQuit) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  t.start(merakThenReport(tempDir("tty_main")));
  ASSERT_TRUE(t.waitFor("AD: RERIREZU  Verze: 1.95 10/09/96")) << t.capture();
  auto title = t.lines();
  bool bars = false;
  for (size_t i = 0; i + 1 < title.size(); ++i)
    bars = bars || (title[i].rfind("▒▒▒▒▒▒▒▒", 0) == 0 && title[i + 1].rfind("▓▓▓▓▓▓▓▓", 0) == 0);
  EXPECT_TRUE(bars) << t.capture();

  t.keys("x");
  const std::string bar =
      " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec]";
  ASSERT_TRUE(t.waitFor(bar)) << t.capture();
  EXPECT_EQ(t.lines()[0].rfind(bar, 0), 0u);
  // menu 0x70 black on light grey, the selected item 0x0F, hot letters 0x74 red on grey
  std::string row1 = t.lines(true)[0];
  EXPECT_NE(row1.find("\x1b[30m\x1b[47m "), std::string::npos) << row1;
  EXPECT_NE(row1.find("\x1b[97m\x1b[40mDisk"), std::string::npos) << row1;
  EXPECT_NE(row1.find("\x1b[31mS\x1b[30mystem"), std::string::npos) << row1;

  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("Opravdu ukoncit program? [a/n]")) << t.capture();
  std::string pane = t.capture();
  EXPECT_NE(pane.find("╒"), std::string::npos) << pane;
  EXPECT_NE(pane.find("╕"), std::string::npos) << pane;
  EXPECT_NE(pane.find("│"), std::string::npos) << pane;
  // the question box: bright white on red
  for (const std::string& line : t.lines(true)) {
    size_t q = line.find("Opravdu");
    if (q == std::string::npos) continue;
    std::string before = line.substr(0, q);
    EXPECT_NE(before.find("\x1b[97m"), std::string::npos) << line;
    EXPECT_EQ(before.rfind("\x1b[41m"), before.rfind("\x1b[")) << "red is the last colour set: " << line;
  }

  t.keys("a");
  ASSERT_TRUE(t.waitFor("EXIT=0")) << t.capture();
  ASSERT_TRUE(t.waitFor("MODES:"));
  pane = t.capture();
  EXPECT_EQ(pane.find("Disk  System"), std::string::npos) << "the program's screen was left";
  for (const char* mode : {"icanon", "isig", "ixon", "icrnl", "echo"}) {
    EXPECT_NE(pane.find(std::string(" ") + mode + " "), std::string::npos) << mode << "\n" << pane;
    EXPECT_EQ(pane.find(std::string("-") + mode + " "), std::string::npos) << mode << "\n" << pane;
  }
}

TEST(TtyTerminal, SmallTerminalAsksToBeEnlargedAndGoesOnWhenItIs) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  t.start(merakThenReport(tempDir("tty_small")), 70, 20);
  ASSERT_TRUE(t.waitFor("Zvetsete je alespon na 80 x 24 znaku")) << t.capture();
  EXPECT_NE(t.capture().find("Okno terminalu je male (70 x 20 znaku)."), std::string::npos);
  t.resize(100, 30);
  ASSERT_TRUE(t.waitFor("AD: RERIREZU")) << t.capture();
  EXPECT_EQ(t.capture().find("Zvetsete"), std::string::npos);
  t.resize(79, 24);
  ASSERT_TRUE(t.waitFor("(79 x 24 znaku)")) << t.capture();
  t.resize(80, 24);
  ASSERT_TRUE(t.waitFor("AD: RERIREZU")) << t.capture();
}

// The usual terminal of an SSH login: one row short of the screen. tmux does not grow on
// request, so the view folds a row away and keeps the menu bar and the status line.
TEST(TtyTerminal, EightyByTwentyFourRunsWithMenuAndStatusLineInView) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  t.start(merakThenReport(tempDir("tty_24")), 80, 24);
  ASSERT_TRUE(t.waitFor("AD: RERIREZU")) << t.capture();
  t.keys("x");
  ASSERT_TRUE(t.waitFor("Disk  System")) << t.capture();
  std::vector<std::string> rows = t.lines();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_NE(rows[0].find(" Disk  System  Kanaly"), std::string::npos) << t.capture();
  EXPECT_NE(rows[23].find("Esc=konec"), std::string::npos) << t.capture();
  // the disk menu's list and its status line both in view
  t.keys("Enter");
  ASSERT_TRUE(t.waitFor("Cti ulohu")) << t.capture();
  rows = t.lines();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_NE(rows[23].find("Sluzby obsluhy diskovych souboru"), std::string::npos) << t.capture();
  t.keys("Escape");
  // leaving the disk menu starts the converter again, which drops keys typed meanwhile: the
  // main menu's own status line says it is back
  ASSERT_TRUE(t.waitFor("Konfigurace: vyber cinnost")) << t.capture();
  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("Opravdu ukoncit program? [a/n]")) << t.capture();
  t.keys("a");
  ASSERT_TRUE(t.waitFor("EXIT=0")) << t.capture();
  EXPECT_EQ(t.capture().find("Disk  System"), std::string::npos) << "the program's screen was left";
}

TEST(TtyTerminal, SuspendFromTheShellAndResumeRedraw) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  // a shell with job control: the stopped program comes back with fg, as a user would do it
  std::string dir = tempDir("tty_suspend");
  {
    std::ofstream script(dir + "/run.sh");
    script << "set -m\necho $$ > shell.pid\n" << shellQuoted(MERAK_BINARY) << " --display tty\nfg\necho EXIT=$?\nsleep 60\n";
  }
  t.start("cd " + shellQuoted(dir) + " && bash run.sh");
  ASSERT_TRUE(t.waitFor("AD: RERIREZU")) << t.capture();
  t.keys("x");
  ASSERT_TRUE(t.waitFor("Disk  System")) << t.capture();
  std::string shell = readFile(dir + "/shell.pid");
  ASSERT_FALSE(shell.empty());
  std::string pid = runCommand("pgrep -P " + shell.substr(0, shell.find('\n')) + " -x merak");
  ASSERT_FALSE(pid.empty());
  pid.erase(pid.find('\n'));
  ASSERT_EQ(std::system(("kill -TSTP " + pid).c_str()), 0);
  // bash reports the stop and brings it back at once; merak draws its screen again
  ASSERT_TRUE(t.waitFor("Disk  System")) << t.capture();
  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("Opravdu ukoncit program? [a/n]")) << t.capture();
  t.keys("a");
  ASSERT_TRUE(t.waitFor("EXIT=0")) << t.capture();
  // fg names the job it brings back: the program had stopped
  EXPECT_NE(t.capture().find("merak' --display tty\n"), std::string::npos) << t.capture();
}

TEST(TtyTerminal, TerminationSignalRestoresTheTerminal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  // the character chart has no abnormal end of its own: the display answers the signal; the
  // program's abnormal end gives the terminal back through the display
  const struct {
    const char* sig;
    const char* args;
    const char* shown;
    bool toMenu;
  } cases[] = {{"TERM", "--charset", "znakova sada", false},
               {"HUP", "--charset", "znakova sada", false},
               {"HUP", "", "RERIREZU", false},
               {"TERM", "", "RERIREZU", true}};
  for (const auto& c : cases) {
    Tmux t;
    t.start(merakThenReport(tempDir("tty_signal"), c.args));
    ASSERT_TRUE(t.waitFor(c.shown)) << t.capture();
    if (c.toMenu) {
      t.keys("x");
      ASSERT_TRUE(t.waitFor("Disk  System")) << t.capture();
    }
    std::string pid = runCommand("pgrep -P " + t.panePid() + " -x merak");
    ASSERT_FALSE(pid.empty());
    pid.erase(pid.find('\n'));
    ASSERT_EQ(std::system(("kill -" + std::string(c.sig) + " " + pid).c_str()), 0);
    ASSERT_TRUE(t.waitFor("MODES:")) << c.sig << "\n" << t.capture();
    std::string pane = t.capture();
    EXPECT_EQ(pane.find(c.shown), std::string::npos) << c.sig << ": the program's screen was left";
    EXPECT_EQ(pane.find("EXIT=0"), std::string::npos) << c.sig << ": a signal is no normal end";
    for (const char* mode : {"icanon", "isig", "ixon", "icrnl", "echo"})
      EXPECT_EQ(pane.find(std::string("-") + mode + " "), std::string::npos) << c.sig << " " << mode << "\n" << pane;
  }
}

// Run inside tmux (or an xterm) by the graphics test: shows a framebuffer; "line" is one
// horizontal line, "demo" a graph drawn with the graphics library. A key goes back to text.
TEST(TtyGraphicsShow, Child) {
  const char* what = std::getenv("MERAK_TTY_GRAPHICS");
  if (!what) GTEST_SKIP() << "runs only inside the terminal test";
  plat::useRealClock();
  ASSERT_EQ(plat::selectDisplay("tty"), "");
  plat::Video& v = plat::video();
  if (std::string(what) == "demo") {
    int driver = plat::vgaDriver, mode = plat::vgaHi;
    plat::initGraph(driver, mode);
    ASSERT_EQ(plat::graphResult(), plat::grOk);
    std::string menu = " Zoom Norm All  Info Tisk Data  Vymaz_vidit.  vymaz_Ostatni  Cejch Filtrace  Spektrum";
    menu.resize(plat::getMaxX() / 6 + 2, ' ');
    merak::drawGraphMenuLine(0, 0, menu, 0x70, 0x70, 0x74, 0);
    plat::setColor(7);
    plat::rectangle(40, 30, 620, 440);
    plat::setLineStyle(plat::dottedLn, 0, plat::normWidth);
    for (int x = 40; x <= 620; x += 58) plat::line(x, 30, x, 440);
    for (int y = 30; y <= 440; y += 41) plat::line(40, y, 620, y);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setColor(14);
    plat::moveTo(40, 235);
    for (int x = 40; x <= 620; ++x)
      plat::lineTo(x, 235 - static_cast<int>(180 * std::sin((x - 40) / 46.0) * std::exp(-(x - 40) / 400.0)));
    plat::setColor(12);
    plat::moveTo(40, 235);
    for (int x = 40; x <= 620; ++x) plat::lineTo(x, 235 - static_cast<int>(60 * std::cos((x - 40) / 15.0)));
    merak::drawGraphStatusLine(" Sipky: kurzor  PgUp/PgDn: zvetseni  Esc=konec", 0x1F);
  } else {
    v.framebuffer.resize(640, 480);
    v.framebuffer.palette = plat::kStandardPalette;
    for (int x = 0; x < 640; ++x) v.framebuffer.pixels[240 * 640 + x] = 12;
    v.mode = plat::VideoMode::graphics;
    v.touch();
  }
  plat::keyboard().readKey();
  if (std::string(what) == "demo") plat::closeGraph();
  v.mode = plat::VideoMode::text;
  v.touch();
  plat::textScreen().reset();
  const std::string again = "zpet v textu";
  for (size_t i = 0; i < again.size(); ++i) plat::textScreen().put(1 + static_cast<int>(i), 1, {static_cast<uint8_t>(again[i]), 0x07});
  plat::textScreen().touch();
  plat::keyboard().readKey();
  plat::setDisplay(nullptr);
}

std::string selfPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  return self;
}

TEST(TtyTerminal, GraphicsScreenAsBrailleCellsFollowsTheFramebuffer) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  // tmux shows no pixels: the picture is braille cells. 160 x 50 cells are 320 x 200 dots,
  // so the 4:3 picture is 267 dots (134 cells) wide and 200 dots high; pixel row 240 is dot
  // row 100, the top dots of cell row 25.
  t.start("MERAK_TTY_GRAPHICS=line " + shellQuoted(selfPath()) +
              " --gtest_filter=TtyGraphicsShow.Child 2>/dev/null; clear; echo DONE; sleep 60",
          160, 50);
  ASSERT_TRUE(t.waitFor("⠉⠉⠉⠉")) << t.capture();
  auto rows = t.lines();
  ASSERT_GE(rows.size(), 26u);
  // the 267th dot column is the left half of the 134th cell
  std::string line(13, ' ');
  for (int i = 0; i < 133; ++i) line += "⠉";
  line += "⠁";
  EXPECT_EQ(rows[25], line);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r == 25) continue;
    EXPECT_EQ(rows[r].find("⠉"), std::string::npos) << "row " << r << ": " << rows[r];
  }
  // light red
  bool red = false;
  for (const std::string& l : t.lines(true)) red = red || l.find("\x1b[91m⠉") != std::string::npos;
  EXPECT_TRUE(red);
  t.keys("x");
  ASSERT_TRUE(t.waitFor("zpet v textu")) << t.capture();
  EXPECT_EQ(t.capture().find("⠉"), std::string::npos) << "the picture is gone with the text mode";
  t.keys("x");
  ASSERT_TRUE(t.waitFor("DONE")) << t.capture();
}

// A graph screen in the terminal's character art: the menu and status lines of the graph font
// come out as text in the cells, the curves as dots, at the sizes people use.
TEST(TtyTerminal, GraphScreenTextIsLegibleInCharacterArt) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Size {
    int cols, rows;
  };
  for (Size size : {Size{100, 30}, Size{80, 25}}) {
    Tmux t;
    t.start("MERAK_TTY_GRAPHICS=demo " + shellQuoted(selfPath()) +
                " --gtest_filter=TtyGraphicsShow.Child 2>/dev/null; clear; echo DONE; sleep 60",
            size.cols, size.rows);
    ASSERT_TRUE(t.waitFor("Spektrum")) << t.capture();
    auto rows = t.lines();
    ASSERT_EQ(rows.size(), static_cast<size_t>(size.rows));
    std::string menu = rows[0] + " " + rows[1];
    for (const char* word : {"Zoom Norm All", "Info Tisk Data", "Vymaz_vidit.", "vymaz_Ostatni",
                             "Cejch Filtrace", "Spektrum"})
      EXPECT_NE(menu.find(word), std::string::npos) << word << " at " << size.cols << "x" << size.rows << "\n" << t.capture();
    EXPECT_NE(rows.back().find("Sipky: kurzor"), std::string::npos) << rows.back();
    EXPECT_NE(rows.back().find("Esc=konec"), std::string::npos) << rows.back();
    // the curves in dots
    size_t dots = 0;
    for (size_t r = 2; r + 1 < rows.size(); ++r)
      for (size_t i = 0; i + 2 < rows[r].size(); ++i)
        if (static_cast<unsigned char>(rows[r][i]) == 0xE2 && (static_cast<unsigned char>(rows[r][i + 1]) & 0xFC) == 0xA0) ++dots;
    EXPECT_GT(dots, static_cast<size_t>(size.cols)) << t.capture();
    // hot letters red on the menu's grey, the others black
    std::string top = t.lines(true).at(0);
    EXPECT_NE(top.find("\x1b[31m\x1b[47mZ\x1b[30moom"), std::string::npos) << top;
    t.keys("x");
    ASSERT_TRUE(t.waitFor("zpet v textu")) << t.capture();
    t.keys("x");
    ASSERT_TRUE(t.waitFor("DONE")) << t.capture();
  }
}

// Run inside tmux by KeysArriveWithTheirBiosCodes: writes every key it reads to a file.
TEST(TtyKeyEcho, Child) {
  const char* out = std::getenv("MERAK_TTY_KEY_LOG");
  if (!out) GTEST_SKIP() << "runs only inside the terminal test";
  plat::useRealClock();
  ASSERT_EQ(plat::selectDisplay("tty"), "");
  plat::textScreen().reset();
  const std::string ready = "klavesy: pripraven";
  for (size_t i = 0; i < ready.size(); ++i) plat::textScreen().put(1 + static_cast<int>(i), 1, {static_cast<uint8_t>(ready[i]), 0x07});
  plat::textScreen().touch();
  for (;;) {
    plat::KeyEvent k = plat::keyboard().readKey();
    std::ofstream f(out, std::ios::app);
    f << int(k.ch) << "," << int(k.scan) << "\n";
    if (k.ch == 0 && k.scan == 134) break;  // F12 ends
  }
  plat::setDisplay(nullptr);
}

TEST(TtyTerminal, KeysArriveWithTheirBiosCodes) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string dir = tempDir("tty_keys");
  std::string log = dir + "/keys.txt";
  std::string self = selfPath();
  ASSERT_FALSE(self.empty());
  Tmux t;
  t.start("MERAK_TTY_KEY_LOG=" + shellQuoted(log) + " " + shellQuoted(self) +
          " --gtest_filter=TtyKeyEcho.Child 2>/dev/null; clear; echo DONE; sleep 60");
  ASSERT_TRUE(t.waitFor("klavesy: pripraven")) << t.capture();
  struct Key {
    const char* tmuxName;
    int ch, scan;
  };
  const Key keys[] = {
      {"Up", 0, 72},     {"Down", 0, 80},    {"Left", 0, 75},    {"Right", 0, 77},
      {"Home", 0, 71},   {"End", 0, 79},     {"PPage", 0, 73},   {"NPage", 0, 81},
      {"IC", 0, 82},     {"DC", 0, 83},      {"F1", 0, 59},      {"F2", 0, 60},
      {"F4", 0, 62},     {"F5", 0, 63},      {"F9", 0, 67},      {"F10", 0, 68},
      {"BTab", 0, 15},   {"M-x", 0, 45},     {"M-5", 0, 124},    {"C-Up", 0, 141},
      {"C-s", 19, 31},   {"C-q", 17, 16},    {"C-c", 3, 46},     {"C-z", 26, 44},
      {"C-h", 8, 14},    {"C-y", 25, 21},    {"BSpace", 8, 14},  {"Enter", 13, 28},
      {"Tab", 9, 15},    {"Escape", 27, 1},  {"x", 'x', 45},     {"A", 'A', 30},
      {"Space", ' ', 57}, {"Escape", 27, 1}, {"Escape", 27, 1},
  };
  std::string expected;
  int count = 0;
  for (const Key& k : keys) {
    t.keys(k.tmuxName);
    expected += std::to_string(k.ch) + "," + std::to_string(k.scan) + "\n";
    ++count;
    // one key at a time: each is read alone, as typed
    bool arrived = false;
    for (int i = 0; i < 200 && !arrived; ++i) {
      std::string got = readFile(log);
      arrived = static_cast<int>(std::count(got.begin(), got.end(), '\n')) >= count;
      if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(arrived) << "no key for " << k.tmuxName << "; so far:\n" << readFile(log);
  }
  t.keys("F12");
  ASSERT_TRUE(t.waitFor("DONE")) << t.capture();
  EXPECT_EQ(readFile(log), expected + "0,134\n");
}

}  // namespace
