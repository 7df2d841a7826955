// Typed key scripts: plain characters as themselves, named keys in braces ({Enter}, {F1},
// {Alt-X}, {Ctrl-X}, {Wait-N}, ...). Used by --keys and by the scripted-run tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace plat {

struct ScriptStep {
  bool isWait = false;
  KeyEvent key;
  uint32_t waitMs = 0;
};

// Parses a script; on a malformed one returns nothing and describes the fault in *error.
std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, std::string* error);

// The key of a brace name without the braces ("Enter", "Alt-X", "F10"), if it is one.
std::optional<KeyEvent> namedKey(std::string_view name);

// The help text listing the names.
extern const char* const kKeyScriptHelp;

}  // namespace plat
