// What the task's dialogs remember for the run back to what the program starts with.
#pragma once

namespace merak {

// The protocol device dialog's mask and last name, the names the file dialogs remember.
void resetTaskDialogState();

}  // namespace merak
