/*
 * Keeps redrawing the main screen and its menu bar, hands the chosen item to its entry point and
 * stops once an item asks to end the program. The bar reopens at mainMenuPosition, which survives
 * between rounds. With unsaved changes, a wish to quit is dropped if the user presses Esc or the
 * save does not succeed.
 */
#include "shell/main_menu.h"

#include "shell/menu_entries.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/help.h"

namespace merak {

const std::string kMainMenuText =
    " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec] ";
int mainMenuPosition = 1;

namespace {

// Runs the chosen item; true when it ends the program.
bool dispatch(int item) {
  switch (item) {
    case 1: return entry::diskMenu();
    case 2: entry::systemMenu(); return false;
    case 3: entry::channelTableMenu(); return false;
    case 4: entry::measureMenu(); return false;
    case 5: entry::graphEditor(); return false;
    case 6: entry::analysisMenu(); return false;
    case 7: entry::runGenerator(); return false;
    case 8: return true;
    // A position below 1, from a bar left without a choice, lands here and needs a yes; item 8
    // skips this question.
    default: return askYesNo("Opravdu ukoncit program? [a/n]") == 'A';
  }
}

}  // namespace

void mainMenu() {
  HelpScope help(HelpTopic::mainMenu);
  bool quit = false;
  while (!quit) {
    clampBlock(task.currentChannel >= 1 ? task.currentChannel : 1);
    entry::drawTaskSummary();
    statusLine("Konfigurace: vyber cinnost z nabidky ...");
    int held = mainMenuPosition;
    int position = mainMenuPosition;
    menuBar(1, 1, kMainMenuText, attr::window, attr::selected, attr::hot, position);
    mainMenuPosition = position < 1 ? held : position;
    quit = dispatch(position);
    if (quit && task.taskModified) {
      uint8_t answer = askYesNo("Soucasna uloha neni ulozena. Ulozit? [a/n]");
      // Answers other than Esc and 'A' quit without saving.
      if (answer == key::esc || (answer == 'A' && entry::saveTaskDialog() != 0)) quit = false;
    }
  }
}

}  // namespace merak
