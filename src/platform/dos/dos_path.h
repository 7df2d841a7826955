// DOS-style names on Linux: paths, masks, the current directory, free space, drives, and the
// file-level operations (exists, delete, rename).
//
// Conventions of this layer:
// - "/" is the separator; "\" in a name is read as "/" (names from old task files).
// - There are no drive letters: a name starting with a letter and ":" gives code 15, and the
//   drive list is empty (driveKind is 0 for every letter). Mount points are ordinary
//   directories of the one tree.
// - Every directory this layer returns ends with "/".
// - Paths are kept whole (no 8.3 or 67-character cuts); only the system's own limit applies.
// - Opening an existing file falls back to a case-insensitive match, component by component,
//   when the exact name is not there (files written under DOS names keep being found).
// - The device names (PRN, LPT1..3, COM1, COM2, AUX, NUL, CON) are not files: see devices.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// A name as Linux sees it: "\" becomes "/". Returns an I/O code: 1 for an empty name or one
// holding a NUL byte, 15 for a drive letter.
int linuxName(std::string_view name, std::string* out);

// The existing file or directory the name means: the exact name when it exists, else the
// case-insensitive match (the first in byte order when there are several). A name without a
// match comes back unchanged.
std::string resolveExisting(const std::string& path);
// The name to create: directories resolved as above, the last component matched against the
// existing names (so rewriting "TASK.CFG" replaces "task.cfg") or kept as given.
std::string resolveForCreate(const std::string& path);

// For a failed open: ENOENT becomes 3 when the directory of the name does not exist.
int openErrorCode(int err, const std::string& path);

// The full form of a name: absolute, "." and ".." taken out, repeated "/" folded; wildcards
// and case are kept. A drive-letter name comes back with "/" separators only.
std::string expandPath(std::string_view name);

struct PathParts {
  std::string dir;   // up to and including the last "/" (empty when there is none)
  std::string name;  // without the extension
  std::string ext;   // from the last "." of the name, the dot included (empty when none)
};
// dir + name + ext is the path again. "." and ".." and a name whose only dot leads
// (".profile") have no extension.
PathParts splitPath(std::string_view path);

// DOS mask matching, ASCII letters without regard to case. A mask with a "." matches name and
// extension separately ("*.*" also matches names without an extension, "*." only those); a
// mask without a "." is matched against the whole name. "*" matches any run of characters,
// "?" exactly one.
bool matchMask(std::string_view mask, std::string_view fileName);
bool hasWildcards(std::string_view name);

// Current directory, ending with "/". An unreadable one (deleted) gives 3.
int currentDir(std::string* dir);
std::string currentDir();
int changeDir(std::string_view dir);

// Bytes free for this user on the file system holding `path`.
int diskFree(std::string_view path, uint64_t* bytes);
uint64_t diskSize(std::string_view path);

// Drive queries for the browser: no drives on Linux (see above).
enum class DriveKind { none = 0, removable = 1, fixed = 2, remote = 3 };
DriveKind driveKind(char letter);

// True for an existing regular file (case fallback included); false for directories,
// devices and bad names.
bool fileExists(std::string_view name);
bool directoryExists(std::string_view name);
// Deletes a file (never a directory or a device: 5).
int deleteFile(std::string_view name);
// Renames a file; an existing target is not replaced (5), another file system gives 17.
int renameFile(std::string_view from, std::string_view to);
int makeDir(std::string_view name);
int removeDir(std::string_view name);
// Forces a file (or a directory's entries) to the disk, so a file renamed into place after it
// survives a crash. File systems that cannot sync a directory count as success.
int syncToDisk(const std::string& linuxPath);

}  // namespace plat
