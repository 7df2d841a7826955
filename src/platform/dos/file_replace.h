// Writing files so that existing ones are replaced only by complete new ones, one file or a
// group of files that belong together.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_file.h"

namespace plat {

// Files written beside their final names under temporary names and put in place together.
// Until commit nothing that was there is touched; whatever stays uncommitted is removed. A
// commit of several files first puts a commit record beside them that names every rename, so
// a commit cut short (a failed rename, a kill, a crash) is completed by finishReplacement
// before the files are used again: the group is then wholly old or wholly new. A replaced file
// keeps its mode; a new one gets the usual mode under the umask.
// Names are matched against the directory without regard to case, as every name of the
// program is; an exact name (the command line's output files) is taken as it is, which spares
// reading a large directory for every file written into it.
enum class NameMatch { anyCase, exact };

class FileReplacement {
 public:
  // `group`: the DOS name (directory and name, no extension) the files of a group share; it
  // names the commit record. A replacement of a single file needs none.
  explicit FileReplacement(std::string group = {}) : group_(std::move(group)) {}
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Opens the temporary file for the DOS name `name`; error as the open gives it. Only a
  // regular file that may be written is replaced.
  int create(const std::string& name, BlockFile& file, NameMatch match = NameMatch::anyCase);
  // Lets the disk take what the newest file holds so far while the rest is written, so the
  // sync at commit finds little left to do. Only a hint: the sync still decides.
  void startWriteback();
  // Every file onto its disk, then all renamed into place. An error after the commit record
  // is in place leaves the record and the temporaries for finishReplacement.
  int commit();

 private:
  struct Entry {
    std::string temp, target;
    int watch = -1;
  };
  int writeRecord(const std::string& path);
  std::string group_;
  std::vector<Entry> files_;
  bool recordLeft_ = false;
};

// Completes a commit of the group `group` that was cut short, if its record is there, and
// removes the temporaries of the group's files (`group` + each of `extensions`) that writers
// no longer running left behind. An error means the group may be mixed and must not be read.
int finishReplacement(const std::string& group, std::initializer_list<std::string_view> extensions);

// Writes `path` through `write`: a device name is written directly, a file through a
// FileReplacement of its own. Returns the DOS I/O result.
int writeFileReplacing(const std::string& path, const std::function<int(BlockFile&)>& write,
                       NameMatch match = NameMatch::anyCase);

// For tests: the call every rename of this layer goes through (::rename unless replaced).
using RenameCall = int (*)(const char* from, const char* to);
RenameCall setRenameCall(RenameCall call);  // gives the previous one

}  // namespace plat
