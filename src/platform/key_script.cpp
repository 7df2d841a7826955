/*
 * Turns a typed script into a list of steps, each a key event or a pause in milliseconds.
 * parseKeyScript walks the text once, handing a character outside braces to keyForChar and a
 * braced name to namedKey, except for waits, which it reads itself. The result is all or nothing:
 * the first malformed brace drops the steps gathered so far. Nothing is pressed or waited for
 * here; that is left to whoever runs the steps.
 */
#include "platform/key_script.h"

#include <cctype>
#include <charconv>

namespace plat {

const char* const kKeyScriptHelp =
    "KEYS: plain characters type themselves; named keys in braces: {Enter} {Esc} {Tab}\n"
    "  {Shift-Tab} {Backspace} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins}\n"
    "  {Del} {F1}..{F10} {Alt-X} (X a letter or digit) {Ctrl-X} (X a letter) {Space}\n"
    "  {LBrace} {RBrace}, and {Wait-N}, which lets N milliseconds pass.\n";

namespace {

// The casts to unsigned char matter because std::tolower is undefined for negative values, which a
// plain char above 0x7F may be.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<KeyEvent> namedKey(std::string_view name) {
  static constexpr struct {
    const char* name;
    KeyEvent key;
  } kNames[] = {
      {"Enter", {13, scan::enter}},   {"Esc", {27, scan::esc}},
      {"Tab", {9, scan::tab}},        {"Shift-Tab", {0, scan::tab}},
      {"Backspace", {8, scan::backspace}}, {"Space", {' ', scan::space}},
      {"Up", {0, scan::up}},          {"Down", {0, scan::down}},
      {"Left", {0, scan::left}},      {"Right", {0, scan::right}},
      {"Home", {0, scan::home}},      {"End", {0, scan::end}},
      {"PgUp", {0, scan::pgUp}},      {"PgDn", {0, scan::pgDn}},
      {"Ins", {0, scan::ins}},        {"Del", {0, scan::del}},
      {"LBrace", {'{', 26}},          {"RBrace", {'}', 27}},
  };
  for (const auto& n : kNames)
    if (equalsNoCase(name, n.name)) return n.key;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int f = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), f);
    // The number must fill the rest of the name, so F1x is refused. F3 gives 59 + 3 - 1 = 61; the
    // run of codes ends at F10 (68), hence the upper limit.
    if (ec == std::errc() && p == name.data() + name.size() && f >= 1 && f <= 10)
      return extendedKey(static_cast<uint8_t>(scan::f1 + f - 1));
  }
  // The exact length admits one character after the dash, so Alt-F1 is not a key here.
  if (name.size() == 5 && startsWithNoCase(name, "Alt-") &&
      std::isalnum(static_cast<unsigned char>(name[4])))
    return altKey(name[4]);
  // Letters only, since ctrlKey works out the character from the place in the alphabet.
  if (name.size() == 6 && startsWithNoCase(name, "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5])))
    return ctrlKey(name[5]);
  return std::nullopt;
}

std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, std::string* error) {
  std::vector<ScriptStep> steps;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '{') {
      ScriptStep s;
      s.key = keyForChar(c);
      steps.push_back(s);
      continue;
    }
    // The first closing brace ends the name, so a literal opening brace has to be written
    // {LBrace}. A closing brace outside a name types itself.
    size_t close = script.find('}', i + 1);
    if (close == std::string_view::npos) {
      if (error) *error = "unclosed '{' at position " + std::to_string(i + 1);
      return std::nullopt;
    }
    std::string_view name = script.substr(i + 1, close - i - 1);
    ScriptStep s;
    if (startsWithNoCase(name, "Wait-")) {
      std::string_view num = name.substr(5);
      auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), s.waitMs);
      // waitMs is unsigned, so from_chars refuses a minus sign, and a number too large for 32 bits
      // comes back as an error.
      if (num.empty() || ec != std::errc() || p != num.data() + num.size()) {
        if (error) *error = "bad wait {" + std::string(name) + "}";
        return std::nullopt;
      }
      s.isWait = true;
    } else if (auto k = namedKey(name)) {
      s.key = *k;
    } else {
      if (error) *error = "unknown key {" + std::string(name) + "}";
      return std::nullopt;
    }
    steps.push_back(s);
    // The loop's own increment then steps past the closing brace.
    i = close;
  }
  return steps;
}

}  // namespace plat
