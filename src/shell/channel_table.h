// The channel table: the eight-row channel list of the main screen with its cursor, the
// "Kanaly" menu that edits, inserts, deletes and copies channels, and the trigger setting.
#pragma once

#include <cstdint>
#include <string>

#include "task/task.h"

namespace merak {

// The "Kanaly" bar and its remembered position (1..10).
extern const std::string kChannelMenuText;

// Copies source onto channel dst as "Kopiruj" does: dst takes the source's converter bits under
// the input mask but keeps its input number, its samples and the size of its buffer; its
// extremes stay those of its own samples.
void copyChannelRecord(const ChannelRecord& source, int dst);

// Main menu item "Kanaly".
void channelTableMenu();
// System menu item "Trigger nastavit".
void triggerSetting();

}  // namespace merak
