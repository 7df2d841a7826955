// The directory browser: a scrolling list of the files matching a mask, the subdirectories and
// the drives, in which the user walks through directories and picks one file. It also serves
// the disk menu alone ("Adresar") and for deleting files ("Zrus soubor").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace merak {

constexpr int kBrowserMaxFiles = 512;
constexpr int kBrowserMaxDirs = 64;
constexpr int kBrowserRows = 19;  // entries visible at once
constexpr int kBrowserPage = 18;
constexpr int kBrowserEntryWidth = 13;

// The name table of one directory: the matching files, then "/" + each subdirectory, then
// "[-X-]" for each drive. Names are kept whole; only the list cuts them for display.
struct BrowserTable {
  std::vector<std::string> entries;
  int fileCount = 0;
  int dirCount = 0;
};

// Collects the table for directory dir (ending with "/") and the mask nameExt ("*.CFG"):
// up to 512 files (hidden ones too) and 64 subdirectories ("." left out, ".." kept), each part
// in ascending byte order, then the drives driveKind knows. Returns the search's I/O code.
int collectBrowserTable(const std::string& dir, const std::string& nameExt, BrowserTable* table);

// The first entry shown (1-based) when `selected` of `count` entries is selected: about the
// middle of the window, the last page full.
int browserFirstShown(int selected, int count);

// One list row: a blank and the entry, padded (or cut, marked with "~") to 13 characters.
std::string browserRowText(const std::string& entry);

// Row 1 while browsing: " Dir " + directory + mask + " :" then the free space in KiB and
// " kB Free ", 80 columns in all (a long directory shows its end).
std::string browserHeading(const std::string& dir, const std::string& nameExt, uint64_t freeKiB);

// Browses from mask (a path with * and ? allowed). result: the full path of the chosen file,
// "" for Esc, "?" when nothing matched at the first search and mode is not 1 (the list does not
// open). The current directory of the process is the same afterwards.
void browseDirectory(std::string& result, const std::string& mask, int mode, uint8_t normalAttr,
                     uint8_t selectedAttr);

// 0 no such drive, 1 removable, 2 fixed, 3 remote. There are no drive letters on Linux: 0.
int driveKind(char letter);

// The disk menu's "Zrus soubor": every file chosen with Enter is deleted at once.
void deleteFilesDialog();
// The disk menu's "Adresar": browses a mask; the choice is not used.
void browseOnly();

}  // namespace merak
