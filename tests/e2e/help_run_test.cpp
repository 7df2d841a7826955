// F1 opens the help of the screen the user is on, in text and in graphics screens; Esc puts
// back exactly what was there and the screen goes on as if F1 had never come.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/graph_view_fixture.h"
#include "platform/display/tty/tty_text_cells.h"
#include "ui/help.h"

namespace merak::testing {
namespace {

// The text screen merak shows after `keys`, every run in the same empty directory (its name is
// on the screen).
std::string screenAfter(const std::string& keys) {
  std::string dir = ::testing::TempDir() + "merak_help_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string cmd = "cd '" + dir + "' && " + MERAK_BINARY + " --display headless --keys '" + keys +
                    "' --dump '" + dir + "/out' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << keys;
  std::ifstream in(dir + "/out.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove_all(dir);
  return ss.str();
}

TEST(HelpRun, F1ExplainsTheScreenAndEscPutsItBack) {
  struct Case {
    const char* where;
    const char* keys;  // up to the screen
    const char* helpText;
  };
  const Case cases[] = {
      {"main menu", "{Enter}", "Hlavni nabidka vede ke vsem cinnostem programu:"},
      {"a submenu", "{Enter}s", "Sipky nahoru/dolu vybiraji polozku, Enter ji spusti,"},
      {"a dialog", "{Enter}sS", "Enter potvrdi pole a prejde na dalsi, Tab a Shift-Tab"},
  };
  for (const Case& c : cases) {
    std::string before = screenAfter(c.keys);
    ASSERT_EQ(before.find(c.helpText), std::string::npos) << c.where;
    std::string help = screenAfter(std::string(c.keys) + "{F1}");
    EXPECT_NE(help.find(c.helpText), std::string::npos) << c.where << "\n" << help;
    EXPECT_NE(help.find("Esc=zpet"), std::string::npos) << c.where;
    EXPECT_EQ(screenAfter(std::string(c.keys) + "{F1}{Esc}"), before) << c.where;
  }
}

TEST(HelpRun, TheScreenGoesOnAfterTheHelpAsIfF1HadNotCome) {
  // in the submenu, F1 and Esc, then Esc leaves the submenu as it would have done
  EXPECT_EQ(screenAfter("{Enter}s{F1}{Esc}{Esc}"), screenAfter("{Enter}s{Esc}"));
}

class HelpGraphRun : public GraphViewRun {};

std::string framebufferTexts() {
  std::array<uint8_t, 16> shownAs{};
  for (int i = 0; i < 16; ++i) shownAs[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::string all;
  for (const plat::FoundText& t : plat::findFramebufferText(plat::video().framebuffer, shownAs)) {
    for (const plat::FoundCell& c : t.cells) all += c.ch < 0x80 ? static_cast<char>(c.ch) : '?';
    all += '\n';
  }
  return all;
}

TEST_F(HelpGraphRun, F1InTheGraphEditorDrawsTheHelpAndPutsThePictureBack) {
  setChannels(2, 500, [](int ch, int32_t i) { return static_cast<int16_t>(ch * 100 + i % 50); });
  openEditor();
  ASSERT_FALSE(run().ended());
  std::vector<uint8_t> picture = plat::video().framebuffer.pixels;
  run().type("{F1}");
  ASSERT_FALSE(run().ended());
  std::string texts = framebufferTexts();
  EXPECT_NE(texts.find("Grafeditor"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Esc=zpet"), std::string::npos) << texts;
  run().type("{Esc}");
  ASSERT_FALSE(run().ended()) << "the Esc closed the help, not the editor";
  EXPECT_EQ(plat::video().framebuffer.pixels, picture);
  EXPECT_EQ(currentHelpTopic(), HelpTopic::graphEditor);
  run().type("{Esc}");
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(currentHelpTopic(), HelpTopic::general);
}

}  // namespace
}  // namespace merak::testing
