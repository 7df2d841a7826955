/*
 * Serves a DOS search from a snapshot: findFirst splits the pattern into a directory and a mask,
 * reads the whole directory, keeps the entries that pass both the mask and the attribute test,
 * sorts them and returns the first through findNext. Later findNext calls only walk the stored
 * list, so files created or deleted meanwhile do not disturb a running search. listDirectory
 * drives the same pair to its end.
 */
#include "platform/dos/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"

namespace plat {
namespace {

SearchRec recordOf(const std::string& name, const struct stat& st) {
  SearchRec r;
  r.name = name;
  r.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  r.modified = st.st_mtime;
  if (S_ISDIR(st.st_mode)) r.attr |= attr::kDirectory;
  else if (S_ISREG(st.st_mode)) r.attr |= attr::kArchive;
  else r.attr |= attr::kSystem;  // devices, sockets, pipes: not plain files
  if (name.size() > 1 && name[0] == '.' && name != "..") r.attr |= attr::kHidden;
  // From the mode bits, not access(): the attribute describes the file, not who asks.
  if ((st.st_mode & 0222) == 0) r.attr |= attr::kReadOnly;
  return r;
}

// Asked-for attributes widen a search and never narrow it. A hidden directory carries 0x12: with
// attributes 0x10 the bit 0x02 is left over and the entry is refused, with 0x12 nothing is left
// and it passes.
bool wanted(const SearchRec& r, uint8_t attributes) {
  // DOS: the special attributes a search did not ask for exclude an entry.
  uint8_t special = r.attr & (attr::kHidden | attr::kSystem | attr::kDirectory);
  return (special & ~attributes) == 0;
}

}  // namespace

int DirSearch::findFirst(std::string_view pattern, uint8_t attributes, SearchRec* rec) {
  found_.clear();
  next_ = 0;
  dir_.clear();
  std::string path;
  int code = linuxName(pattern.empty() ? std::string_view("*") : pattern, &path);
  if (code != io::kOk) return code == io::kBadFileName ? io::kPathNotFound : code;
  PathParts parts = splitPath(path);
  std::string mask(parts.name.empty() && parts.ext.empty() ? std::string_view("*")
                                                           : std::string_view());
  if (mask.empty()) mask = parts.name + parts.ext;
  std::string dir = parts.dir.empty() ? currentDir() : resolveExisting(parts.dir);
  if (dir.back() != '/') dir += '/';
  dir_ = dir;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    int err = errno;
    return err == ENOENT || err == ENOTDIR ? io::kPathNotFound : ioCodeFromErrno(err);
  }
  bool atRoot = expandPath(dir) == "/";
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == ".." && atRoot) continue;
    if (!matchMask(mask, name) && !((name == "." || name == "..") && mask == "*.*")) continue;
    struct stat st;
    // stat follows a link, so a link to a directory is listed as a directory. A dangling link
    // fails there but still has an lstat record, which keeps it in the listing as a system entry.
    if (::stat((dir + name).c_str(), &st) != 0 && ::lstat((dir + name).c_str(), &st) != 0)
      continue;  // vanished meanwhile
    SearchRec r = recordOf(name, st);
    if (wanted(r, attributes)) found_.push_back(std::move(r));
  }
  ::closedir(d);
  std::sort(found_.begin(), found_.end(), [](const SearchRec& a, const SearchRec& b) {
    bool ad = a.name == "." || a.name == "..", bd = b.name == "." || b.name == "..";
    if (ad != bd) return ad;
    return a.name < b.name;
  });
  return findNext(rec);
}

int DirSearch::findNext(SearchRec* rec) {
  if (next_ >= found_.size()) return io::kNoMoreFiles;
  if (rec) *rec = found_[next_];
  ++next_;
  return io::kOk;
}

int listDirectory(std::string_view pattern, uint8_t attributes, std::vector<SearchRec>* out) {
  out->clear();
  DirSearch search;
  SearchRec rec;
  int code = search.findFirst(pattern, attributes, &rec);
  while (code == io::kOk) {
    out->push_back(rec);
    code = search.findNext(&rec);
  }
  return code == io::kNoMoreFiles ? io::kOk : code;
}

}  // namespace plat
