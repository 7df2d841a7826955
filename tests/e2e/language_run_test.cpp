// The program in English: menus, dialogs, message boxes and graph menu lines come from the
// catalogue, while the Czech default stays exactly as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/graph_view_fixture.h"
#include "platform/language.h"
#include "platform/display/tty/tty_text_cells.h"

namespace merak::testing {
namespace {

// The text screen after `keys`, run with `setup` before the program (options or variables),
// always in the same empty directory.
std::string screenAfter(const std::string& env, const std::string& options, const std::string& keys) {
  std::string dir = ::testing::TempDir() + "merak_lang_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string cmd = "cd '" + dir + "' && env -u LC_ALL -u LC_MESSAGES -u LANGUAGE " + env + " " +
                    MERAK_BINARY + " " + options + " --display headless --keys '" + keys + "' --dump '" +
                    dir + "/out' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dir + "/out.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove_all(dir);
  return ss.str();
}

TEST(LanguageRun, EnglishShowsMenusDialogsAndErrorBoxes) {
  struct Case {
    const char* where;
    const char* keys;
    const char* english;
    const char* czech;
  };
  const Case cases[] = {
      {"main menu", "{Enter}", " Disk  System  Channels  Measure  Graphs  Analysis  Functions", " Disk  System  Kanaly"},
      {"status line", "{Enter}", "Configuration: choose from the menu ...", "Konfigurace: vyber cinnost z nabidky ..."},
      {"task summary", "{Enter}", "Measured quantity", "Merena velicina"},
      {"a submenu", "{Enter}d", "Read task", "Cti ulohu"},
      {"a dialog", "{Enter}sS", "Series repetitions      : 1", "Pocet opakovani serie   : 1"},
      {"a dialog's values", "{Enter}mn", "Reset data before start: No", "Reset dat pred startem : Ne"},
      {"an error box", "{Enter}al", "No data in memory, no limits can be set.", "Nejsou data v pameti, nelze stanovit hranice."},
  };
  for (const Case& c : cases) {
    const std::string english = screenAfter("LANG=C.UTF-8", "--lang en", c.keys);
    EXPECT_NE(english.find(c.english), std::string::npos) << c.where << "\n" << english;
    EXPECT_EQ(english.find(c.czech), std::string::npos) << c.where << "\n" << english;
  }
  // the error box's hot letter is the English one: "Limits", not "Hranice"
  EXPECT_EQ(screenAfter("LANG=C.UTF-8", "--lang en", "{Enter}ah").find("No data in memory"), std::string::npos);
}

TEST(LanguageRun, TheLocaleChoosesAndCzechStaysTheDefault) {
  for (const char* keys : {"{Enter}", "{Enter}sS", "{Enter}ah"}) {
    const std::string czech = screenAfter("LANG=C.UTF-8", "", keys);
    EXPECT_EQ(screenAfter("LANG=C.UTF-8", "--lang cs", keys), czech) << keys;
    EXPECT_EQ(screenAfter("LANG=en_GB.UTF-8", "--lang cs", keys), czech) << keys;
    EXPECT_EQ(screenAfter("LANG=en_GB.UTF-8", "", keys), screenAfter("LANG=C.UTF-8", "--lang en", keys)) << keys;
    EXPECT_NE(screenAfter("LANG=en_GB.UTF-8", "", keys), czech) << keys;
  }
  EXPECT_NE(screenAfter("LANG=C.UTF-8", "", "{Enter}").find("Konfigurace: vyber cinnost z nabidky ..."),
            std::string::npos);
}

class LanguageGraphRun : public GraphViewRun {
 protected:
  void TearDown() override {
    plat::setLanguage(plat::Language::cs);
    GraphViewRun::TearDown();
  }
};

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

TEST_F(LanguageGraphRun, TheGraphEditorsMenuLineIsEnglish) {
  const std::string locale = std::filesystem::path(MERAK_BINARY).parent_path().string() + "/locale";
  ASSERT_TRUE(plat::setLanguage(plat::Language::en, locale));
  setChannels(2, 500, [](int ch, int32_t i) { return static_cast<int16_t>(ch * 100 + i % 50); });
  openEditor();
  ASSERT_FALSE(run().ended());
  const std::string texts = framebufferTexts();
  EXPECT_NE(texts.find("L_left P_rgt K_chan Norm All M_scale"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("Meritko"), std::string::npos) << texts;
  run().type("{Esc}");
  EXPECT_TRUE(run().ended());
}

}  // namespace
}  // namespace merak::testing
