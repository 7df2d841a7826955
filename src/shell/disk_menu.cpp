/*
 * Offers the file operations in a loop with the converter released, and starts the converter again
 * on the way out. Operations that replace the task first go through askSaveModified, and a
 * successful one closes the menu; saving, exporting, merging and deleting return to the list.
 * Successful imports and merges also write the statistics log when its mode asks for that.
 */
#include "shell/disk_menu.h"

#include <string>

#include "task/acquisition_services.h"
#include "ui/task_summary.h"
#include "shell/format_exchange.h"
#include "task/task.h"
#include "ui/directory_browser.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "task_dialogs/task_dialogs.h"
#include "task/data_exchange.h"
#include "task_dialogs/data_exchange_dialogs.h"
#include "processing/statistics_log.h"
#include "shell/main_menu.h"

namespace merak {

// Thirteen items of exactly 13 characters, in the order of DiskItem; a shorter or longer item
// would shift all that follow.
const char* const kDiskMenuItems =
    "Cti ulohu    Uloz ulohu   Nova uloha   Adresar      Zrus soubor  Import soub. "
    "Export vseho Merge soubor Blok export  aScii merge  Formaty exp. foRmaty imp. Konec        ";

namespace {

constexpr int kItemWidth = 13;
constexpr int kListX = 3, kListY = 3;

enum DiskItem {
  kRead = 1, kSave, kNew, kDirectory, kDelete, kImport, kExportAll, kMerge, kExportBlock,
  kAsciiMerge, kFormatExport, kFormatImport, kQuit
};

// Import and merges change the records the log describes; a failed one leaves nothing to log.
int importAndLog(int mode) {
  int error = 0;
  importData(mode, error);
  if (error == 0 && statLogSettings.statLogMode == kLogAfterImport) writeStatisticsLog();
  return error;
}

// The export shows its own failures; the menu goes on either way.
void exportRecords(int mode) {
  int error = 0;
  exportData(mode, error);
}

bool readTaskSucceeded() {
  int error = 0;
  readTaskDialog(error);
  return error == 0;
}

}  // namespace

// False lets the caller go on: nothing was modified, the save succeeded, or the user chose to drop
// the changes. The callers test it first in an && chain, so a cancelled question never reaches the
// reading or import dialog.
bool askSaveModified() {
  if (!task.taskModified) return false;
  uint8_t answer = askYesNo("Soucasna uloha neni ulozena. Ulozit? [a/n]");
  if (answer == key::esc) return true;
  if (answer == 'A') return saveTaskFailed();
  return false;
}

bool saveTaskFailed() {
  int error = 0;
  saveTaskDialog(error);
  return error != 0;
}

bool diskMenu() {
  // File work never runs with the acquisition interrupts active.
  releaseConverter();
  const std::string items = kDiskMenuItems;
  // quit is set by the last item alone; leave also ends the loop after the task was replaced. Esc
  // breaks out with quit still false.
  bool quit = false;
  bool leave = false;
  int position = 1;
  while (!leave) {
    statusLine("Sluzby obsluhy diskovych souboru - vyber z nabidky ...");
    pickListFrame(kListX, kListY, kItemWidth, pickListCount(items, kItemWidth), "", "",
                  attr::window);
    pickList(kListX, kListY, items, kItemWidth, attr::window, attr::selected, attr::hot, position);
    // The list is taken down before the operation opens its own windows.
    closeWindow();
    if (position < 1) break;
    switch (position) {
      case kRead:
        if (!askSaveModified() && readTaskSucceeded()) leave = true;
        break;
      case kSave: saveTaskFailed(); break;
      case kNew:
        if (!askSaveModified()) {
          initialiseTask();
          leave = true;
        }
        break;
      case kDirectory: browseOnly(); break;
      case kDelete: deleteFilesDialog(); break;
      case kImport:
        if (!askSaveModified() && importAndLog(0) == 0) leave = true;
        break;
      case kExportAll: exportRecords(0); break;
      // Merges do not ask about saving and keep the menu open whatever their result.
      case kMerge: importAndLog(1); break;
      case kExportBlock: exportRecords(1); break;
      case kAsciiMerge: importAndLog(2); break;
      case kFormatExport: formatExportDialog(); break;
      case kFormatImport:
        if (!askSaveModified() && formatImportDialog() == 0) {
          if (statLogSettings.statLogMode == kLogAfterImport) writeStatisticsLog();
          leave = true;
        }
        break;
      case kQuit:
        quit = true;
        leave = true;
        break;
      default: break;
    }
    redrawMainScreen();
  }
  // Both ways out of the loop come through here, so the converter is started again even after Esc.
  // This undoes the releaseConverter above.
  initConverter();
  converterAction(converterOp::recheckMaxRate);
  return quit;
}

}  // namespace merak
