/*
 * Lets the user walk through directories and pick a file, and builds the browse and delete dialogs
 * on that. A mask is split into directory and name pattern; each round enters the directory,
 * collects its table and shows the list until a file is chosen, the user leaves or another
 * directory is selected. The pattern stays the same while the directory changes. Browsing really
 * changes the current directory of the process, so the entry function remembers it and restores it
 * at the end, together with the two screen rows it overwrites.
 */
#include "ui/directory_browser.h"

#include <algorithm>
#include <new>

#include "platform/dos/dir_search.h"
#include "platform/dos/dos_path.h"
#include "platform/language.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "ui/help.h"

namespace merak {
namespace {

constexpr int kWindowLeft = 31, kWindowTop = 3, kWindowRight = 48, kWindowBottom = 23;
constexpr size_t kMaskLength = 4095;

struct BrowseMask {
  std::string dir;      // absolute, ending with "/"
  std::string nameExt;  // "*.CFG"
};

std::string withSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// An existing directory "/data" gives "/data/" and "*.*". A missing name becomes "*" and a missing
// extension ".*", so a name "A" without extension searches for "A.*".
BrowseMask splitMask(const std::string& mask) {
  std::string full = plat::expandPath(mask);
  // A plain directory name means everything in it, as a user typing "/data" expects.
  if (!plat::hasWildcards(full) && plat::directoryExists(full)) return {withSlash(full), "*.*"};
  plat::PathParts p = plat::splitPath(full);
  if (p.name.empty()) p.name = "*";
  if (p.ext.empty()) p.ext = ".*";
  return {withSlash(p.dir), p.name + p.ext};
}

// The leading "/" is put there by collectBrowserTable; a file name cannot contain one, so the two
// kinds do not mix.
bool isDirectoryEntry(const std::string& e) { return !e.empty() && e[0] == '/'; }
// The form is "[-C-]", with the letter at index 2. A file could bear such a name, which is why
// browseOneDirectory checks the position in the table first.
bool isDriveEntry(const std::string& e) { return e.size() == 5 && e[0] == '[' && e[1] == '-'; }

void drawList(const BrowserTable& t, int first, int selected, uint8_t normalAttr,
              uint8_t selectedAttr) {
  const int count = static_cast<int>(t.entries.size());
  for (int i = 0; i < kBrowserRows; ++i) {
    int n = first + i;
    // Entry numbers count from 1. Rows behind the last entry are filled with blanks of the full
    // row width, so nothing of an earlier drawing remains.
    std::string text = n <= count ? browserRowText(t.entries[static_cast<size_t>(n - 1)])
                                  : std::string(kBrowserEntryWidth + 1, ' ');
    putText(kWindowLeft + 1, kWindowTop + 1 + i, text, n == selected ? selectedAttr : normalAttr);
  }
}

// The list of one directory until a choice: true when a file was chosen (result set) or the
// user left; false when the directory changed and the search must repeat.
bool browseOneDirectory(const BrowserTable& t, std::string& dir, std::string& result,
                        uint8_t normalAttr, uint8_t selectedAttr) {
  const int count = static_cast<int>(t.entries.size());
  openWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, true, normalAttr, true,
             normalAttr, " " + std::to_string(t.fileCount) + " Files ", normalAttr, "", normalAttr);
  int selected = 1;
  for (;;) {
    drawList(t, browserFirstShown(selected, count), selected, normalAttr, selectedAttr);
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = false;
    readNavigationBurst(count, kBrowserPage, dx, dy, k, "\r\x1b", fresh);
    // The clamp needs at least one entry; runBrowser does not open the list for an empty table.
    selected = std::clamp(selected + dy, 1, count);
    if (k == key::esc) {
      closeWindow();
      result.clear();
      return true;
    }
    if (k != key::enter) continue;
    closeWindow();
    const std::string& e = t.entries[static_cast<size_t>(selected - 1)];
    // Files stand first in the table, so the number alone tells a file from a directory or drive.
    if (selected <= t.fileCount) {
      result = dir + e;
      return true;
    }
    if (isDirectoryEntry(e)) {
      // The marker "/" is removed before joining: "/data/" and "/sub" give "/data/sub", which gets
      // its closing slash again.
      dir = withSlash(plat::expandPath(dir + e.substr(1)));
    } else if (isDriveEntry(e)) {
      dir = std::string(1, e[2]) + ":/";
    }
    // dir is the caller's variable and now names the new directory, from which runBrowser starts
    // its next round.
    return false;
  }
}

// dir is a copy because browseOneDirectory overwrites it. lastGood starts as the directory the
// process was in, so a bad first mask falls back to that one.
void runBrowser(std::string dir, const std::string& nameExt, const std::string& home,
                std::string& result, uint8_t normalAttr, uint8_t selectedAttr) {
  std::string lastGood = home;
  for (;;) {
    if (plat::changeDir(dir) != 0) {
      errorBox(dir + plat::tr(" - chybny adresar"), attr::error);
      // With no good directory to go back to there is nothing to show.
      if (lastGood.empty() || lastGood == dir) {
        result.clear();
        return;
      }
      // The next round tries the last directory that could be entered. Had that one failed itself,
      // the test above would have ended the browser instead of repeating the error forever.
      dir = lastGood;
      continue;
    }
    lastGood = dir;
    statusLine("Prohledavani disku ...");
    BrowserTable table;
    try {
      table.entries.reserve(kBrowserMaxFiles + kBrowserMaxDirs + 26);
    } catch (const std::bad_alloc&) {
      errorBox("Neni misto pro tabulku jmen souboru");
      result = "?";
      return;
    }
    // The returned code is not used; an empty table is what counts as failure. A directory without
    // matching files is still shown when it has subdirectories to walk to.
    collectBrowserTable(dir, nameExt, &table);
    if (table.entries.empty()) {
      errorBox("Nelze najit soubor");
      result.clear();
      return;
    }
    statusLine("\x18\x19   PgUp PgDo  Home End  Enter");
    uint64_t freeBytes = 0;
    plat::diskFree(dir, &freeBytes);
    putText(1, 1, browserHeading(dir, nameExt, freeBytes / 1024), attr::window);
    if (browseOneDirectory(table, dir, result, normalAttr, selectedAttr)) return;
  }
}

// The inner loop browses and the outer one asks for the mask. When deleting, each chosen file is
// removed and the list opens again; leaving the list returns to the mask line, and Esc there ends
// the dialog. Without deleting, one pass through the browser ends it.
void maskDialog(uint8_t attribute, const std::string& status, bool deleting) {
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(10, 5, 71, 9, true, attribute, true, attribute,
             " Adresar, jmeno a extenze libovolneho souboru ", attribute,
             " lze pouzit i znaky *, ? ", attribute);
  std::string mask = "*.*";
  for (;;) {
    statusLine(status);
    uint8_t k = 0;
    // The field shows 52 columns but takes up to kMaskLength characters, so a long path scrolls.
    editLine(mask, 52, 2, 2, "", "\r\x1b", k, kMaskLength);
    if (k == key::esc) break;
    std::string current = mask;
    for (;;) {
      std::string chosen;
      browseDirectory(chosen, current, 1, attr::window, attr::selected);
      if (!deleting || chosen.empty() || chosen == "?") break;
      int code = plat::deleteFile(chosen);
      if (code != 0) showIoError(code);
      // The next list opens in the directory of the file just chosen, not in the one of the typed
      // mask, and keeps the name pattern. This also holds when the deletion failed.
      current = plat::splitPath(chosen).dir + splitMask(current).nameExt;
    }
    if (!deleting) break;
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
}

}  // namespace

// Any earlier content of the table is discarded. The table is filled with whatever was found even
// when a search reports an error.
int collectBrowserTable(const std::string& dir, const std::string& nameExt, BrowserTable* table) {
  table->entries.clear();
  table->fileCount = table->dirCount = 0;
  std::vector<plat::SearchRec> found;
  int code = plat::listDirectory(
      dir + nameExt, plat::attr::kReadOnly | plat::attr::kArchive | plat::attr::kHidden, &found);
  std::vector<std::string> files;
  for (const auto& r : found)
    if (!(r.attr & plat::attr::kDirectory)) files.push_back(r.name);
  // Sorting comes before the cut, so the names kept are the first 512 in order and not whichever
  // the search returned first.
  std::sort(files.begin(), files.end());
  if (files.size() > kBrowserMaxFiles) files.resize(kBrowserMaxFiles);

  // Every subdirectory is listed whatever the mask, so the user can always walk on.
  std::vector<std::string> dirs;
  int dirCode = plat::listDirectory(dir + "*", plat::attr::kDirectory, &found);
  for (const auto& r : found)
    if ((r.attr & plat::attr::kDirectory) && r.name != ".") dirs.push_back("/" + r.name);
  std::sort(dirs.begin(), dirs.end());
  if (dirs.size() > kBrowserMaxDirs) dirs.resize(kBrowserMaxDirs);

  // The counts must be taken before the vector of files is moved into the table.
  table->fileCount = static_cast<int>(files.size());
  table->dirCount = static_cast<int>(dirs.size());
  table->entries = std::move(files);
  table->entries.insert(table->entries.end(), dirs.begin(), dirs.end());
  for (char c = 'A'; c <= 'Z'; ++c)
    if (driveKind(c) != 0) table->entries.push_back(std::string("[-") + c + "-]");
  // An error of the file search takes precedence over one of the directory search.
  return code != 0 ? code : dirCode;
}

// With 50 entries, number 25 gives 16 and stands in the tenth of 19 rows; number 50 gives 32, so
// the last page shows 32 to 50. A list shorter than the window starts at 1.
int browserFirstShown(int selected, int count) {
  return std::max(1, std::min(selected - 9, count - (kBrowserRows - 1)));
}

// A row is 14 characters wide with its leading blank. "CONFIGURATION.TXT" is shown as
// "CONFIGURATIO~"; the table keeps the whole name.
std::string browserRowText(const std::string& entry) {
  if (static_cast<int>(entry.size()) <= kBrowserEntryWidth)
    return " " + padRight(entry, kBrowserEntryWidth);
  return " " + entry.substr(0, kBrowserEntryWidth - 1) + "~";
}

// The free space is limited before the cast so that a huge value does not turn negative. Its text
// may outgrow six digits, and the room for the path shrinks accordingly.
std::string browserHeading(const std::string& dir, const std::string& nameExt, uint64_t freeKiB) {
  const std::string tail = intText(static_cast<int64_t>(std::min<uint64_t>(freeKiB, INT64_MAX)), 6) +
                           " kB Free ";
  const int room = kScreenColumns - static_cast<int>(tail.size());
  std::string path = dir + nameExt;
  std::string head = " Dir " + path + " :";
  if (static_cast<int>(head.size()) > room) {
    // The end of a long path says more than its start.
    int keep = std::max(0, room - 10);
    // The 10 characters subtracted above are " Dir ..." and " :". In a room of 65 the last 55
    // characters of the path remain.
    head = " Dir ..." + path.substr(path.size() - std::min<size_t>(path.size(), keep)) + " :";
  }
  return padRight(head, room) + tail;
}

void browseDirectory(std::string& result, const std::string& mask, int mode, uint8_t normalAttr,
                     uint8_t selectedAttr) {
  HelpScope help(HelpTopic::browser);
  hideCursor();
  std::string home;
  if (plat::currentDir(&home) != 0) home.clear();
  CellBuffer row1, row25;
  saveRow(1, row1);
  saveRow(kStatusRow, row25);
  result.clear();

  const BrowseMask m = splitMask(mask);
  statusLine("Prohledavani disku ...");
  std::vector<plat::SearchRec> found;
  // This search only decides whether to open the list at all; the table is collected separately in
  // runBrowser.
  plat::listDirectory(m.dir + m.nameExt, plat::attr::kReadOnly | plat::attr::kArchive, &found);
  if (found.empty() && mode != 1) {
    result = "?";
  } else {
    runBrowser(m.dir, m.nameExt, home, result, normalAttr, selectedAttr);
  }

  restoreRow(1, row1);
  restoreRow(kStatusRow, row25);
  // runBrowser has moved the process through the directories visited. When the starting directory
  // could not be read, there is nothing to return to.
  if (!home.empty()) plat::changeDir(home);
  popCursor();
}

int driveKind(char letter) { return static_cast<int>(plat::driveKind(letter)); }

void deleteFilesDialog() {
  maskDialog(attr::error, "Vybrane soubory lze zrusit pomoci Enter", true);
}

void browseOnly() { maskDialog(attr::window, "Prohlizeni adresare disku ...", false); }

}  // namespace merak
