// The disk menu: reading, saving and replacing the task, the directory, import, export, merge.
#pragma once

namespace merak {

extern const char* const kDiskMenuItems;

// Runs the menu with the acquisition system stopped; true when its item "Konec" was chosen.
bool diskMenu();

// The question before an operation that would replace a modified task; true when the user
// cancelled (Esc, or a save that failed).
bool askSaveModified();
// The save dialog from a menu; true when the task was not saved (an error, or Esc).
bool saveTaskFailed();

}  // namespace merak
