/*
 * Turns DOS names into Linux paths and carries out directory, disk and file operations on them. An
 * operation usually passes its name through linuxName, which refuses drive letters and changes
 * backslashes to slashes, and then through resolveExisting, or resolveForCreate for a new name,
 * which look for entries that differ only in case. The system call comes last, and its errno
 * becomes a DOS code. Nothing is cached: names are looked up on disk at every call, and relative
 * ones depend on the current directory, which changeDir sets for the whole process.
 */
#include "platform/dos/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/devices.h"
#include "platform/dos/io_result.h"

namespace plat {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool existsNoFollow(const std::string& path) {
  struct stat st;
  // lstat, so that a dangling link counts as an existing name.
  return ::lstat(path.c_str(), &st) == 0;
}

// The first entry of `dir` equal to `name` without regard to case.
bool findNoCase(const std::string& dir, std::string_view name, std::string* found) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // readdir has no fixed order, so the smallest name in byte order is taken: with "Data" and
    // "DATA" on disk, "data" finds "DATA" every time.
    if (equalNoCase(entry, name) && (!any || entry < *found)) {
      *found = std::string(entry);
      any = true;
    }
  }
  ::closedir(d);
  return any;
}

// Walks the components, taking the case-insensitive match where the exact one is missing.
// `all` false leaves the last component as given when nothing matches it.
std::string resolveComponents(const std::string& path) {
  // An exact match always wins over one that differs in case.
  if (path.empty() || existsNoFollow(path)) return path;
  std::string out;
  size_t i = 0;
  if (path[0] == '/') {
    out = "/";
    i = 1;
  }
  bool lost = false;  // once a component is missing, the rest cannot be looked up
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    if (!comp.empty()) {
      std::string candidate = out + comp;
      // out is the part resolved so far, empty or ending with "/". With "SUB/A.TXT" on disk,
      // "sub/a.txt" first becomes "SUB", then "SUB/A.TXT". After a component without a match the
      // rest is copied as given, and the caller's system call reports the missing path.
      if (!lost && comp != "." && comp != ".." && !existsNoFollow(candidate)) {
        std::string found;
        if (findNoCase(out, comp, &found)) candidate = out + found;
        else lost = true;
      }
      out = candidate;
    }
    if (j < path.size()) out += '/';
    i = j + 1;
  }
  return out;
}

}  // namespace

// Works on the text alone and does not look at the disk. On an error *out is left untouched, so
// callers must check the code before using it.
int linuxName(std::string_view name, std::string* out) {
  if (name.empty()) return io::kBadFileName;
  if (name.find('\0') != std::string_view::npos) return io::kBadFileName;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return io::kInvalidDrive;
  out->assign(name);
  for (char& c : *out)
    if (c == '\\') c = '/';
  return io::kOk;
}

std::string resolveExisting(const std::string& path) { return resolveComponents(path); }

// Keeps a directory from getting two names that differ only in case: creating "report.txt" where
// "REPORT.TXT" exists yields the existing name. A leaf without any match keeps the case it was
// given.
std::string resolveForCreate(const std::string& path) {
  if (path.empty() || existsNoFollow(path)) return path;
  PathParts parts = splitPath(path);
  std::string dir = parts.dir.empty() ? std::string() : resolveComponents(parts.dir);
  std::string leaf = parts.name + parts.ext;
  std::string found;
  if (!leaf.empty() && findNoCase(dir, leaf, &found)) leaf = found;
  return dir + leaf;
}

// Linux has one error for a missing file and a missing directory, DOS has two. For "sub/X.DAT" the
// directory "sub/" is checked: if it is there, the file is what is missing, otherwise the path is.
int openErrorCode(int err, const std::string& path) {
  if (err == ENOENT) {
    std::string dir = splitPath(path).dir;
    if (!dir.empty()) {
      struct stat st;
      if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return io::kPathNotFound;
    }
  }
  return ioCodeFromErrno(err);
}

// Purely textual: links are not followed, case is not corrected and the name need not exist. In
// "/home/u/" the name "..\x" becomes "/home/x". A name with a drive letter comes back with only
// its slashes changed.
std::string expandPath(std::string_view name) {
  std::string path;
  for (char c : name) path += c == '\\' ? '/' : c;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return path;
  if (path.empty() || path[0] != '/') path = currentDir() + path;
  bool trailingSlash = path.back() == '/';
  std::vector<std::string> comps;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    if (comp == "..") {
      // At the root there is nothing to remove, so "/.." stays "/".
      if (!comps.empty()) comps.pop_back();
    } else if (!comp.empty() && comp != ".") {
      comps.push_back(std::move(comp));
    }
    i = j + 1;
  }
  std::string out = "/";
  for (size_t k = 0; k < comps.size(); ++k) {
    out += comps[k];
    if (k + 1 < comps.size()) out += '/';
  }
  // "dir/", "dir/." and "dir/.." name directories: keep them ending with "/".
  std::string_view tail = name.substr(name.find_last_of("/\\") == std::string_view::npos
                                          ? 0
                                          : name.find_last_of("/\\") + 1);
  if ((trailingSlash || tail == "." || tail == "..") && out.back() != '/') out += '/';
  return out;
}

// The three parts joined again give the path unchanged; resolveForCreate relies on that.
// "/a/b.c.txt" gives "/a/", "b.c" and ".txt". A leading dot starts no extension, so ".profile" is
// all name.
PathParts splitPath(std::string_view path) {
  PathParts p;
  size_t slash = path.find_last_of('/');
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  p.dir = std::string(path.substr(0, start));
  std::string_view leaf = path.substr(start);
  size_t dot = leaf.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0 || leaf == "..") {
    p.name = std::string(leaf);
  } else {
    p.name = std::string(leaf.substr(0, dot));
    p.ext = std::string(leaf.substr(dot));
  }
  return p;
}

namespace {

// Glob with * and ?, case-insensitive for ASCII letters; linear backtracking on the last *.
bool globMatch(std::string_view mask, std::string_view text) {
  // On a mismatch the last * takes one more character and matching resumes behind it. For "A*BC"
  // and "abbc" the first b is tried as B, the next b fails as C, so the * takes the first b and
  // "bc" then matches. Earlier stars need no retry, as the last one can absorb whatever they would
  // have.
  size_t m = 0, t = 0, starM = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(text[t]))) {
      ++m;
      ++t;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starT = t;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool matchMask(std::string_view mask, std::string_view fileName) {
  // With a dot in the mask, name and extension are matched apart, as DOS did: "*.*" also finds
  // "README", and "*." finds only names without an extension. A mask without a dot is held against
  // the whole name, so "A*" finds "a.txt".
  size_t dot = mask.find_last_of('.');
  if (dot == std::string_view::npos) return globMatch(mask, fileName);
  PathParts f = splitPath(fileName);
  std::string_view fileExt = f.ext.empty() ? std::string_view() : std::string_view(f.ext).substr(1);
  return globMatch(mask.substr(0, dot), f.name) && globMatch(mask.substr(dot + 1), fileExt);
}

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

int currentDir(std::string* dir) {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    // Only a buffer that is too small is worth another try, and the doubling stops once it is past
    // 1 MiB. Other failures, such as a current directory that was removed, end here.
    if (errno != ERANGE || buf.size() > (1u << 20)) {
      dir->clear();
      return io::kPathNotFound;
    }
    buf.resize(buf.size() * 2);
  }
  *dir = buf.data();
  if (dir->empty() || dir->back() != '/') *dir += '/';
  return io::kOk;
}

// The fallback to "/" means the result always begins and ends with "/", which expandPath needs
// when it puts a relative name behind it.
std::string currentDir() {
  std::string dir;
  if (currentDir(&dir) != io::kOk) dir = "/";
  return dir;
}

int changeDir(std::string_view dir) {
  std::string path;
  int code = linuxName(dir, &path);
  if (code != io::kOk) return code == io::kBadFileName ? io::kPathNotFound : code;
  path = resolveExisting(path);
  if (::chdir(path.c_str()) == 0) return io::kOk;
  int err = errno;
  return err == ENOENT ? io::kPathNotFound : ioCodeFromErrno(err);
}

// Counts the blocks open to ordinary users (f_bavail), leaving out those reserved for root. The
// cast comes before the multiplication so that the product is made in 64 bits.
int diskFree(std::string_view path, uint64_t* bytes) {
  *bytes = 0;
  std::string p;
  int code = linuxName(path.empty() ? std::string_view(".") : path, &p);
  if (code != io::kOk) return code;
  struct statvfs vfs;
  if (::statvfs(resolveExisting(p).c_str(), &vfs) != 0) return openErrorCode(errno, p);
  *bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return io::kOk;
}

// There is no error code here: 0 stands for any failure.
uint64_t diskSize(std::string_view path) {
  std::string p;
  if (linuxName(path.empty() ? std::string_view(".") : path, &p) != io::kOk) return 0;
  struct statvfs vfs;
  if (::statvfs(resolveExisting(p).c_str(), &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
}

DriveKind driveKind(char) { return DriveKind::none; }

namespace {

// stat of an existing name with the case fallback; false for bad names and devices.
bool statName(std::string_view name, struct stat* st, std::string* resolved = nullptr) {
  // Tested before the disk is looked at, so "NUL" or "LPT1" never counts as an existing file or
  // directory, even if an entry has that name.
  if (isDeviceName(name)) return false;
  std::string path;
  if (linuxName(name, &path) != io::kOk) return false;
  path = resolveExisting(path);
  if (resolved) *resolved = path;
  return ::stat(path.c_str(), st) == 0;
}

}  // namespace

bool fileExists(std::string_view name) {
  struct stat st;
  return statName(name, &st) && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view name) {
  struct stat st;
  return statName(name, &st) && S_ISDIR(st.st_mode);
}

int deleteFile(std::string_view name) {
  if (isDeviceName(name)) return io::kAccessDenied;
  std::string path;
  int code = linuxName(name, &path);
  if (code != io::kOk) return code;
  path = resolveExisting(path);
  struct stat st;
  // lstat looks at a link itself, so a link to a directory is not taken for a directory: the link
  // is removed and its target stays.
  if (::lstat(path.c_str(), &st) != 0) return openErrorCode(errno, path);
  if (S_ISDIR(st.st_mode)) return io::kAccessDenied;
  if (::unlink(path.c_str()) != 0) return openErrorCode(errno, path);
  return io::kOk;
}

int syncToDisk(const std::string& linuxPath) {
  // fsync does not need write access, and opening read-only lets directories be synced as well.
  int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ioCodeFromErrno(errno, IoDirection::output);
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  // EINVAL and EROFS mean that the object does not support syncing, so there is nothing to wait
  // for and they count as success.
  if (rc != 0 && err != EINVAL && err != EROFS) return ioCodeFromErrno(err, IoDirection::output);
  return io::kOk;
}

int renameFile(std::string_view from, std::string_view to) {
  if (isDeviceName(from) || isDeviceName(to)) return io::kAccessDenied;
  std::string a, b;
  int code = linuxName(from, &a);
  if (code == io::kOk) code = linuxName(to, &b);
  if (code != io::kOk) return code;
  a = resolveExisting(a);
  b = resolveForCreate(b);
  struct stat st;
  if (::lstat(a.c_str(), &st) != 0) return openErrorCode(errno, a);
  // A target that differs from the source only in case resolves to the source itself. It has to be
  // settled here, since the call below would refuse it as an existing name.
  if (a == b) return io::kOk;
  // renameat2 with RENAME_NOREPLACE keeps an existing target, as DOS did.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0)
    return io::kOk;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {  // a file system without the flag
    // Plain rename would silently replace the target, so it is looked for first.
    if (::lstat(b.c_str(), &st) == 0) return io::kAccessDenied;
    if (::rename(a.c_str(), b.c_str()) == 0) return io::kOk;
    err = errno;
  }
  // Judged by the target's path, the source having been found above: a missing target directory
  // gives path not found.
  return openErrorCode(err, b);
}

int makeDir(std::string_view name) {
  std::string path;
  int code = linuxName(name, &path);
  if (code != io::kOk) return code;
  // The mode is narrowed by the process's umask.
  if (::mkdir(path.c_str(), 0777) != 0) return openErrorCode(errno, path);
  return io::kOk;
}

int removeDir(std::string_view name) {
  std::string path;
  int code = linuxName(name, &path);
  if (code != io::kOk) return code;
  path = resolveExisting(path);
  if (::rmdir(path.c_str()) != 0) return openErrorCode(errno, path);
  return io::kOk;
}

}  // namespace plat
