// The language of the screens: Czech texts unchanged, English from the compiled catalogue, and
// the catalogue's texts fitting the fields of the Czech ones.
#include "platform/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/cp437.h"

namespace plat {
namespace {

std::string catalogueDir() {
  return std::filesystem::path(MERAK_BINARY).parent_path().string() + "/locale";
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

}  // namespace
}  // namespace plat
