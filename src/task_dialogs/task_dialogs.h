// The disk menu's dialogs for saving and reading the task, with the overwrite question and the
// directory browser for names with wildcards.
#pragma once

#include <string>

namespace merak {

// Saves the task under a path the user edits; error -1 when left with Esc or not confirmed.
void saveTaskDialog(int& error);
// Reads a task the user names or picks; error -1 when nothing was chosen.
void readTaskDialog(int& error);

// The read dialog's remembered pattern ("*" in a fresh program).
std::string& lastReadPattern();

}  // namespace merak
