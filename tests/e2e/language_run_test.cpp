// The program in English: menus, dialogs, message boxes and graph menu lines come from the
// catalogue, while the Czech default stays exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/graph_view_fixture.h"
#include "platform/language.h"
#include "support/merak_run.h"
#include "support/shown_text.h"

namespace merak::testing {
namespace {

using merak_test::screenAfter;

// Each row needs its English text on the screen and its Czech text absent, so a label that is only
// partly translated, or shown in both languages, fails as well.
TEST(LanguageRun, EnglishShowsMenusDialogsAndErrorBoxes) {
  struct Case {
    const char* where;
    const char* keys;
    const char* english;
    const char* czech;
  };
  // The keys start at the title screen, so each sequence opens with Enter. The letters after it
  // are hot letters of the English menus.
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
    // The locale names no language here, so the option alone has to select English.
    const std::string english = screenAfter("LANG=C.UTF-8", "--lang en", c.keys);
    EXPECT_NE(english.find(c.english), std::string::npos) << c.where << "\n" << english;
    EXPECT_EQ(english.find(c.czech), std::string::npos) << c.where << "\n" << english;
  }
  // the error box's hot letter is the English one: "Limits", not "Hranice"
  EXPECT_EQ(screenAfter("LANG=C.UTF-8", "--lang en", "{Enter}ah").find("No data in memory"), std::string::npos);
}

TEST(LanguageRun, TheLocaleChoosesAndCzechStaysTheDefault) {
  // The same keys can lead elsewhere in the two languages: "h" is the hot letter of the limits
  // item in Czech only. Whole screens are compared, so that shows too.
  for (const char* keys : {"{Enter}", "{Enter}sS", "{Enter}ah"}) {
    // The reference: no option and a locale without a language.
    const std::string czech = screenAfter("LANG=C.UTF-8", "", keys);
    EXPECT_EQ(screenAfter("LANG=C.UTF-8", "--lang cs", keys), czech) << keys;
    EXPECT_EQ(screenAfter("LANG=en_GB.UTF-8", "--lang cs", keys), czech) << keys;
    // An English locale must give the same screen as the option does.
    EXPECT_EQ(screenAfter("LANG=en_GB.UTF-8", "", keys), screenAfter("LANG=C.UTF-8", "--lang en", keys)) << keys;
    // Needed beside the line above: if the catalogue were not found, both sides of that comparison
    // could fall back to Czech and still agree.
    EXPECT_NE(screenAfter("LANG=en_GB.UTF-8", "", keys), czech) << keys;
  }
  // Ties the reference to real Czech text; the comparisons above only show that screens equal or
  // differ from each other.
  EXPECT_NE(screenAfter("LANG=C.UTF-8", "", "{Enter}").find("Konfigurace: vyber cinnost z nabidky ..."),
            std::string::npos);
}

// The language is a global setting of the test process, so it returns to Czech even when an ASSERT
// leaves the test early.
class LanguageGraphRun : public GraphViewRun {
 protected:
  void TearDown() override {
    plat::setLanguage(plat::Language::cs);
    GraphViewRun::TearDown();
  }
};

TEST_F(LanguageGraphRun, TheGraphEditorsMenuLineIsEnglish) {
  const std::string locale = merak_test::builtLocaleDir();
  ASSERT_TRUE(plat::setLanguage(plat::Language::en, locale));
  // Each channel is a sawtooth of 50 samples raised by 100 per channel number: channel 1 has the
  // level 107 at sample 57.
  setChannels(2, 500, [](int ch, int32_t i) { return static_cast<int16_t>(ch * 100 + i % 50); });
  openEditor();
  ASSERT_FALSE(run().ended());
  const std::string texts = merak_test::graphTexts();
  EXPECT_NE(texts.find("L_left P_rgt K_chan Norm All M_scale"), std::string::npos) << texts;
  // The Czech label must be gone, not merely joined by the English one.
  EXPECT_EQ(texts.find("Meritko"), std::string::npos) << texts;
  run().type("{Esc}");
  EXPECT_TRUE(run().ended());
}

}  // namespace
}  // namespace merak::testing
