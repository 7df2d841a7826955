// A display check: all 256 characters in the attributes of the program, frames and colours.
#pragma once

namespace plat {

// Draws the chart on the text screen.
void drawCharacterChart();
// Shows the chart until Esc.
int runCharacterChart();

}  // namespace plat
