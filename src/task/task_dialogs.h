// The disk menu's dialogs for saving and reading the task, with the overwrite question and the
// directory browser for names with wildcards.
#pragma once

#include <functional>
#include <string>

namespace merak {

// Saves the task under a path the user edits; error -1 when left with Esc or not confirmed.
void saveTaskDialog(int& error);
// Reads a task the user names or picks; error -1 when nothing was chosen.
void readTaskDialog(int& error);

// The browser the read dialog opens on a pattern ("dir/mask.CFG"): the chosen file's path, or
// "" / "?" when none was chosen. Bound to the directory browser at start-up.
using TaskFileBrowser = std::function<std::string(const std::string& pattern)>;
void setTaskFileBrowser(TaskFileBrowser browser);
// The read dialog's remembered pattern ("*" in a fresh program).
std::string& lastReadPattern();

}  // namespace merak
