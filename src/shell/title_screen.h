// The title screen shown once at start-up.
#pragma once

#include <string>

namespace merak {

extern const std::string kDriverName;
extern const std::string kVersionText;

// Draws the banner, the title lines and the driver and version line on a cleared screen.
void drawTitleScreen();
// Draws it, waits for one key and discards any further waiting keys.
void showTitleScreen();

}  // namespace merak
