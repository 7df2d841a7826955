/*
 * Runs the two disk dialogs, which share one path editor and one window guard. Saving asks again
 * until the name is usable, then hands the path to the task files. Reading settles on one
 * configuration file, by name or through the browser, and loads it once its window is closed. Both
 * return -1 in error when the user backs out, and show I/O errors themselves.
 */
#include "task/task_dialogs.h"

#include "platform/dos/dos_path.h"
#include "platform/language.h"
#include "task/task.h"
#include "task/task_files.h"
#include "ui/directory_browser.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace merak {

namespace {

constexpr int kFieldWidth = 52;
constexpr size_t kPathLength = kTaskDirLength + kTaskFileNameLength;
const std::string kEditExitKeys = "\x0d\x1b";

// The path field of both dialogs; false for Esc.
bool editPath(std::string& text) {
  uint8_t key = 0;
  editLine(text, kFieldWidth, 2, 2, "", kEditExitKeys, key, kPathLength);
  return key != key::esc;
}

// The closing of the dialog's window whichever way it ends.
struct DialogWindow {
  DialogWindow(const std::string& title, const std::string& bottom) {
    openWindow(10, 5, 71, 9, true, attr::window, true, attr::window, title, attr::window, bottom,
               attr::window);
  }
  // Early returns close the window too; in the read dialog the inner block ends it before loading
  // starts.
  ~DialogWindow() { closeWindow(); }
};

}  // namespace

std::string& lastReadPattern() {
  static std::string pattern = "*";
  return pattern;
}

void saveTaskDialog(int& error) {
  DialogWindow window(" Adresar a jmeno konfigurace pro ulozeni do souboru ", "");
  statusLine("Zapisuje soucasnou konfiguraci a data do diskoveho souboru ...");
  std::string text = std::string(task.taskDir) + std::string(task.taskFileName);
  for (;;) {
    if (!editPath(text)) {
      error = -1;
      return;
    }
    // A typed extension plays no part in saving: "X.DAT" checks for and writes X.CFG.
    plat::PathParts p = plat::splitPath(plat::expandPath(text));
    if (p.name.empty() || plat::hasWildcards(p.name) || plat::hasWildcards(p.dir)) {
      errorBox(text + plat::tr(" ... chybne jmeno"));
      continue;
    }
    if (plat::fileExists(p.dir + p.name + ".CFG") &&
        askYesNo("Konfigurace jiz existuje. Prepsat? [a/n]") != 'A') {
      error = -1;
      return;
    }
    // The -1 means no series number, so the name is not cut and given three digits.
    saveTaskComplete(p.dir + p.name, -1, error);
    if (error) showIoError(error);
    return;
  }
}

void readTaskDialog(int& error) {
  std::string chosen;
  std::string typedName;
  {
    DialogWindow window(" Adresar a jmeno souboru dat a konfigurace ",
                        " ve jmene lze pouzit i znaky *, ? ");
    statusLine("Cteni konfigurace a dat z diskoveho souboru ...");
    std::string text = lastReadPattern();
    if (!editPath(text)) {
      error = -1;
      return;
    }
    plat::PathParts p = plat::splitPath(plat::expandPath(text));
    // Keeps the typed extension for the remembered pattern, though the search below uses .CFG
    // regardless.
    typedName = p.name.empty() && p.ext.empty() ? "*" : p.name + p.ext;
    std::string name = p.name.empty() ? "*" : p.name;
    std::string file = p.dir + name + ".CFG";
    if (plat::hasWildcards(file) || !plat::fileExists(file)) {
      browseDirectory(chosen, file, 0, attr::window, attr::selected);
    } else {
      chosen = file;
    }
  }
  if (chosen.empty() || chosen == "?") {
    error = -1;
    return;
  }
  plat::PathParts c = plat::splitPath(chosen);
  // The chosen directory is joined to the typed mask, not the chosen name: "AB*" is offered again
  // after AB1 was picked.
  lastReadPattern() = c.dir + typedName;
  // The task in memory is given up here, so a failed or declined read leaves the initial task.
  initialiseTask();
  readTaskComplete(c.dir + c.name, error);
  if (error) {
    initialiseTask();
    if (error > 0) showIoError(error);  // -1: the user chose not to read it
  }
}

}  // namespace merak
