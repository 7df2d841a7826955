// The language of the screens: Czech texts unchanged, English from the compiled catalogue, and
// the catalogue's texts fitting the fields of the Czech ones.
#include "platform/language.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/digital_meter.h"
#include "platform/cp437.h"
#include "processing/filter_dialog.h"
#include "shell/analysis_menu.h"
#include "shell/channel_table.h"
#include "shell/disk_menu.h"
#include "shell/main_menu.h"
#include "shell/measure_menu.h"
#include "shell/system_menu.h"
#include "support/merak_run.h"
#include "ui/menu_bar.h"

namespace plat {
namespace {

std::string catalogueDir() {
  return merak_test::builtLocaleDir();
}

class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { setLanguage(Language::cs); }
};

TEST_F(LanguageTest, NamesAndEnvironmentChooseTheLanguage) {
  Language l = Language::cs;
  EXPECT_TRUE(parseLanguage("en", &l));
  EXPECT_EQ(l, Language::en);
  EXPECT_TRUE(parseLanguage("cs", &l));
  EXPECT_EQ(l, Language::cs);
  EXPECT_FALSE(parseLanguage("de", &l));
  EXPECT_FALSE(parseLanguage("", &l));

  struct Env {
    const char *all, *messages, *lang;
    Language expected;
  };
  const Env cases[] = {
      {nullptr, nullptr, nullptr, Language::cs},
      {nullptr, nullptr, "en_GB.UTF-8", Language::en},
      {nullptr, nullptr, "C.UTF-8", Language::cs},
      {nullptr, "cs_CZ.UTF-8", "en_US.UTF-8", Language::cs},
      {"en_US.UTF-8", "cs_CZ.UTF-8", nullptr, Language::en},
      {"", "en", "cs_CZ", Language::en},  // an empty variable does not count
  };
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    saved[var] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  for (const Env& e : cases) {
    const char* values[] = {e.all, e.messages, e.lang};
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    EXPECT_EQ(languageFromEnvironment(), e.expected)
        << (e.all ? e.all : "-") << " " << (e.messages ? e.messages : "-") << " " << (e.lang ? e.lang : "-");
  }
  for (auto& [var, value] : saved) {
    if (value) setenv(var.c_str(), value->c_str(), 1);
    else unsetenv(var.c_str());
  }
}

TEST_F(LanguageTest, CzechIsNeverLookedUpAndEnglishComesFromTheCatalogue) {
  const std::string bar = " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec] ";
  ASSERT_TRUE(setLanguage(Language::cs));
  EXPECT_EQ(tr(bar), bar);
  ASSERT_TRUE(setLanguage(Language::en, catalogueDir()));
  EXPECT_EQ(language(), Language::en);
  std::string english = tr(bar);
  EXPECT_NE(english, bar);
  EXPECT_EQ(english.size(), bar.size());
  EXPECT_NE(english.find("Channels"), std::string::npos);
  // a text padded for its field keeps the field's width and its blanks
  const std::string padded = "  Konfigurace: vyber cinnost z nabidky ...    ";
  EXPECT_EQ(tr(padded), "  Configuration: choose from the menu ...     ");
  EXPECT_EQ(tr(padded).size(), padded.size());
  // what the catalogue lacks stays as it is; so does a blank or empty text
  EXPECT_EQ(tr("zcela neznamy text 12345"), "zcela neznamy text 12345");
  EXPECT_EQ(tr("   "), "   ");
  EXPECT_EQ(tr(""), "");
  EXPECT_STREQ(trStatic("Konfigurace: vyber cinnost z nabidky ..."), "Configuration: choose from the menu ...");
  EXPECT_FALSE(setLanguage(Language::en, "/nonexistent"));
  EXPECT_EQ(language(), Language::cs);
}

// Every entry of the catalogue: the English text is no longer than the Czech one (in screen
// characters), so it fits the same field, window and protocol column.
TEST_F(LanguageTest, EveryEnglishTextFitsWhereItsCzechTextStands) {
  std::ifstream po(std::string(MERAK_SOURCE_DIR) + "/po/en.po");
  ASSERT_TRUE(po.good());
  auto unquote = [](const std::string& line) {
    size_t a = line.find('"'), b = line.rfind('"');
    std::string out;
    for (size_t i = a + 1; i < b; ++i) {
      if (line[i] == '\\' && i + 1 < b) {
        char n = line[++i];
        out += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        out += line[i];
      }
    }
    return out;
  };
  auto screenLength = [](const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
  };
  std::string line, id, str, *current = nullptr;
  int entries = 0;
  auto check = [&] {
    if (!id.empty()) {
      ++entries;
      EXPECT_LE(screenLength(str), screenLength(id)) << "\"" << id << "\" -> \"" << str << "\"";
      EXPECT_FALSE(str.empty()) << "untranslated: \"" << id << "\"";
    }
    id.clear();
    str.clear();
  };
  while (std::getline(po, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      check();
      current = &id;
      *current = unquote(line);
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &str;
      *current = unquote(line);
    } else if (!line.empty() && line[0] == '"' && current) {
      *current += unquote(line);
    }
  }
  check();
  EXPECT_GT(entries, 0);
}

// The items of a bar (words as the menu bar splits them) or of a list of fixed-width items.
std::vector<std::string> barItems(const std::string& text) {
  std::vector<std::string> items;
  const std::vector<int> starts = merak::menuBarItems(text);
  for (size_t n = 0; n < starts.size(); ++n) {
    size_t end = n + 1 < starts.size() ? static_cast<size_t>(starts[n + 1]) : text.size();
    std::string item = text.substr(static_cast<size_t>(starts[n]), end - static_cast<size_t>(starts[n]));
    items.push_back(item.substr(0, item.find_last_not_of(' ') + 1));
  }
  return items;
}
std::vector<std::string> listItems(const std::string& text, size_t width) {
  std::vector<std::string> items;
  for (size_t i = 0; i + width <= text.size(); i += width) items.push_back(text.substr(i, width));
  return items;
}
std::string capitals(const std::string& item) {
  std::string out;
  for (char c : item)
    if (c >= 'A' && c <= 'Z') out += c;
  return out;
}

// Menus whose capital letters choose their items: in English every item that had a capital has
// one, no capital stands in two items, and fixed-width items keep their width.
TEST_F(LanguageTest, EnglishMenusKeepTheirItemsWidthsAndUniqueCapitals) {
  ASSERT_TRUE(setLanguage(Language::en, catalogueDir()));
  struct Menu {
    const char* name;
    std::string czech;
    size_t width;  // 0: items are the words of a bar
  };
  const Menu menus[] = {
      {"main", merak::kMainMenuText, 0},
      {"disk", merak::kDiskMenuItems, 13},
      {"measure", merak::kMeasureMenuItems, 14},
      {"system", merak::kSystemMenuItems, 19},
      {"filter", merak::kFilterMenuItems, 16},
      {"butterworth", merak::kButterworthItems, 16},
      {"summation", merak::kSummationItems, 17},
      {"decimation", merak::kDecimationItems, 17},
  };
  for (const Menu& m : menus) {
    const std::string english = tr(m.czech);
    EXPECT_NE(english, m.czech) << m.name << " is not translated";
    std::vector<std::string> cs = m.width ? listItems(m.czech, m.width) : barItems(m.czech);
    std::vector<std::string> en = m.width ? listItems(english, m.width) : barItems(english);
    if (m.width) {
      EXPECT_EQ(english.size(), m.czech.size()) << m.name;
    }
    ASSERT_EQ(en.size(), cs.size()) << m.name << ": \"" << english << "\"";
    std::map<char, size_t> owner;
    for (size_t i = 0; i < en.size(); ++i) {
      if (!capitals(cs[i]).empty()) {
        EXPECT_FALSE(capitals(en[i]).empty()) << m.name << ": " << en[i];
      }
      for (char c : capitals(en[i])) {
        auto [it, fresh] = owner.emplace(c, i);
        EXPECT_TRUE(fresh || it->second == i) << m.name << ": " << c << " in \"" << en[it->second]
                                              << "\" and \"" << en[i] << "\"";
      }
    }
  }
}

// Bars with a string of hot letters, one per item: the English letters are unique and each
// stands in its own item. The channel table's letters are its keys and stay as they are.
TEST_F(LanguageTest, EnglishHotLettersStandInTheirItems) {
  ASSERT_TRUE(setLanguage(Language::en, catalogueDir()));
  struct Bar {
    const char* name;
    std::string czech, czechHot;
  };
  const Bar bars[] = {
      {"analysis", merak::kAnalysisMenuText, merak::kAnalysisHotLetters},
      {"meter", merak::kMeterBarText, merak::kMeterHotLetters},
  };
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (const Bar& b : bars) {
    const std::vector<std::string> items = barItems(tr(b.czech));
    const std::string hot = tr(b.czechHot);
    ASSERT_EQ(items.size(), barItems(b.czech).size()) << b.name;
    ASSERT_EQ(hot.size(), b.czechHot.size()) << b.name;
    for (size_t i = 0; i < items.size() && i < hot.size(); ++i) {
      EXPECT_NE(upper(items[i]).find(hot[i]), std::string::npos) << b.name << ": " << hot[i] << " " << items[i];
      EXPECT_EQ(hot.find(hot[i]), i) << b.name << ": " << hot[i] << " twice";
    }
  }
  const std::vector<std::string> cs = barItems(merak::kChannelMenuText);
  const std::vector<std::string> en = barItems(tr(merak::kChannelMenuText));
  ASSERT_EQ(en.size(), cs.size());
  for (size_t i = 0; i < en.size(); ++i)
    EXPECT_EQ(capitals(en[i]).substr(0, 1), capitals(cs[i]).substr(0, 1)) << en[i];
}

}  // namespace
}  // namespace plat
