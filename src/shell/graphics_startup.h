// What start-up needs of the graphics library: registering the built-in drivers and the small
// font, the detection check, and the graphics test that finds the highest colour.
#pragma once

#include <string>

namespace merak {

// False when a registration fails: failedName is "CGA", "EGA/VGA", "Herc" or "Small" and error
// the library's text for the failure.
bool registerGraphics(std::string& failedName, std::string& error);
// Opens graphics with detection and closes it again; false with the error text on failure.
bool probeGraphics(std::string& error);
// Opens graphics with detection, switches to the highest mode of the detected driver, notes its
// highest colour and returns to text mode. False when graphics cannot be had.
bool testGraphics();
// The highest colour number found by testGraphics (0 when graphics cannot be used).
extern int graphicsMaxColour;
extern bool graphicsAvailable;
// Leaves graphics if it is open (the end of the program, normal or not).
void closeGraphicsIfOpen();

}  // namespace merak
