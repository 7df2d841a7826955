// F1 opens the help of the screen the user is on, in text and in graphics screens; Esc puts
// back exactly what was there and the screen goes on as if F1 had never come.
#include <gtest/gtest.h>

#include <string>

#include "e2e/graph_view_fixture.h"
#include "support/merak_run.h"
#include "support/shown_text.h"
#include "ui/help.h"

namespace merak::testing {
namespace {

std::string screenAfter(const std::string& keys) { return merak_test::screenAfter("", "", keys); }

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

TEST_F(HelpGraphRun, F1InTheGraphEditorDrawsTheHelpAndPutsThePictureBack) {
  setChannels(2, 500, [](int ch, int32_t i) { return static_cast<int16_t>(ch * 100 + i % 50); });
  openEditor();
  ASSERT_FALSE(run().ended());
  std::vector<uint8_t> picture = plat::video().framebuffer.pixels;
  run().type("{F1}");
  ASSERT_FALSE(run().ended());
  std::string texts = merak_test::graphTexts();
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
