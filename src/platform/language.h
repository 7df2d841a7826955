// The language of the screens and protocols. Czech texts are the program's own and serve as the
// keys of the message catalogue (GNU gettext, domain "merak"); in English each text is looked up
// there, and a text the catalogue lacks stays as it is. In Czech nothing is looked up, so the
// screens stay byte for byte what they are. File formats never change with the language.
#pragma once

#include <string>
#include <string_view>

namespace plat {

enum class Language { cs, en };

// "cs" or "en" (as --lang takes them); false for anything else.
bool parseLanguage(std::string_view name, Language* language);
// The first of LC_ALL, LC_MESSAGES and LANG that is set: a name starting with "en" is English,
// anything else (or nothing) Czech.
Language languageFromEnvironment();

// Chooses the language; English opens the catalogue in catalogueDir (locale/<lang>/LC_MESSAGES
// beside the program when empty). False when English was asked for and no catalogue was found
// (the screens then stay Czech).
bool setLanguage(Language language, const std::string& catalogueDir = "");
Language language();

// The text in the chosen language (CP437 in and out).
std::string tr(std::string_view czech);
// For static tables of texts: the same lookup, the result valid for the program's life.
const char* trStatic(const char* czech);

}  // namespace plat
