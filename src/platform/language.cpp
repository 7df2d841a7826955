/*
 * Translates the program's Czech texts to English through a gettext catalogue and returns them
 * unchanged while Czech is chosen. setLanguage finds and binds the catalogue, tr looks a text up,
 * and trStatic keeps the results so that it can return plain pointers. The program's texts are
 * CP437 and the catalogue is read as UTF-8, so texts beyond ASCII are converted on the way in and
 * out.
 */
#include "platform/language.h"

#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/cp437.h"

namespace plat {
namespace {

constexpr const char* kDomain = "merak";

struct LanguageState {
  Language language = Language::cs;
  std::unordered_map<std::string, std::string> staticTexts;
  // Guards staticTexts alone; language is read and written without it.
  std::mutex staticMutex;
};
LanguageState& state() {
  static LanguageState s;
  return s;
}

std::string ownDirectory() {
  std::error_code ec;
  // On Linux this link names the running executable, so the catalogue is found whatever the
  // current directory is.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

bool catalogueExists(const std::string& dir) {
  std::error_code ec;
  return std::filesystem::exists(dir + "/en/LC_MESSAGES/" + kDomain + ".mo", ec);
}

bool plainAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The lead byte tells how many bytes follow, and the shifted mask strips its length bits. For C3
// A9 the mask 0x1F leaves 3, and 3 * 64 + 0x29 = 0xE9. A character with no CP437 byte becomes a
// question mark.
std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (extra) c = b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    int byte = unicodeToCp437(c);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

}  // namespace

bool parseLanguage(std::string_view name, Language* language) {
  if (name == "cs") *language = Language::cs;
  else if (name == "en") *language = Language::en;
  else return false;
  return true;
}

Language languageFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset. The first two letters decide, so en_GB.UTF-8 means
    // English and C means Czech.
    if (v && *v) return std::string_view(v).substr(0, 2) == "en" ? Language::en : Language::cs;
  }
  return Language::cs;
}

bool setLanguage(Language language, const std::string& catalogueDir) {
  LanguageState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.staticMutex);
    s.staticTexts.clear();
  }
  // Czech is set first, so the early return for a missing catalogue leaves the screens in Czech.
  s.language = Language::cs;
  if (language == Language::cs) return true;
  std::string dir = catalogueDir.empty() ? ownDirectory() + "/locale" : catalogueDir;
  // Tested here because gettext reports no missing catalogue; it would just hand back each text
  // untranslated.
  if (!catalogueExists(dir)) return false;
  // gettext translates nothing in the C locale; C.UTF-8 is always there and LANGUAGE then
  // picks the catalogue, whatever locales the machine has installed
  if (!setlocale(LC_MESSAGES, "") || std::string_view(setlocale(LC_MESSAGES, nullptr)) == "C")
    setlocale(LC_MESSAGES, "C.UTF-8");
  // Replaces any LANGUAGE the user has set, which gettext would otherwise put before the locale.
  setenv("LANGUAGE", "en", 1);
  bindtextdomain(kDomain, dir.c_str());
  // Fixes the encoding that utf8ToCp437 expects, whatever character set the locale has.
  bind_textdomain_codeset(kDomain, "UTF-8");
  s.language = Language::en;
  return true;
}

Language language() { return state().language; }

// The catalogue's text for exactly this one, or false.
bool lookUp(std::string_view czech, std::string& english) {
  std::string key = plainAscii(czech) ? std::string(czech) : cp437ToUtf8(czech);
  const char* found = dgettext(kDomain, key.c_str());
  // dgettext returns the very pointer it was given when it has no translation, so the addresses
  // are compared, not the texts.
  if (found == key.c_str()) return false;
  english = plainAscii(found) ? std::string(found) : utf8ToCp437(found);
  return true;
}

std::string tr(std::string_view czech) {
  // An empty text must not reach gettext, which answers it with the catalogue's header.
  if (state().language == Language::cs || czech.empty()) return std::string(czech);
  std::string english;
  if (lookUp(czech, english)) return english;
  // a text padded with blanks for its field: the blanks stay, a shorter text is padded to the
  // same width so that what follows keeps its place
  size_t first = czech.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(czech);
  size_t last = czech.find_last_not_of(' ');
  std::string_view core = czech.substr(first, last - first + 1);
  // A core as long as the whole text had no blanks around it and has already failed the first
  // lookup.
  if (core.size() == czech.size() || !lookUp(core, english)) return std::string(czech);
  // A four-letter translation of a six-letter core gets two blanks. A longer one is not cut and
  // pushes the rest to the right.
  if (english.size() < core.size()) english.resize(core.size(), ' ');
  return std::string(czech.substr(0, first)) + english + std::string(czech.substr(last + 1));
}

const char* trStatic(const char* czech) {
  LanguageState& s = state();
  if (s.language == Language::cs) return czech;
  std::lock_guard<std::mutex> lock(s.staticMutex);
  auto it = s.staticTexts.find(czech);
  // The key is the text itself, not its address, so equal texts share one entry. Entries of an
  // unordered_map keep their place as it grows, so pointers handed out earlier survive later
  // insertions.
  if (it == s.staticTexts.end()) it = s.staticTexts.emplace(czech, tr(czech)).first;
  return it->second.c_str();
}

}  // namespace plat
