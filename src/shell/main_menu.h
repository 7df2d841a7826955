// The main menu bar and its quit and save questions.
#pragma once

#include <string>

namespace merak {

extern const std::string kMainMenuText;
// The main screen under the main menu bar with its current item, as a submenu shows it when
// it returns to its own level.
void redrawMainScreen();

// Runs the main menu until the user quits.
void mainMenu();

}  // namespace merak
