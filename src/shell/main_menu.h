// The main menu bar and its quit and save questions.
#pragma once

#include <string>

namespace merak {

extern const std::string kMainMenuText;

// Runs the main menu until the user quits.
void mainMenu();

}  // namespace merak
