/*
 * Writes new files under temporary names in the target's own directory and renames them over the
 * old ones once they are complete. FileReplacement::create opens a temporary and remembers its
 * target, the caller writes and closes it, and commit syncs the temporaries before renaming them.
 * With more than one file, commit first writes a record of the pending renames, which
 * finishReplacement reads later to complete a commit that was cut short. Renames go through
 * gRename, so a test can make a chosen one fail.
 */
#include "platform/dos/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/devices.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"

namespace plat {
namespace {

RenameCall gRename = &::rename;
// Shared by the whole process, so two temporaries made for one target get different names.
unsigned gCounter = 0;

constexpr const char* kRecordHeader = "merak commit record";
constexpr const char* kRecordEnd = "end";

// The directory itself as a path: "/a/" gives "/a/.", and an empty dir gives "." for the current
// directory.
std::string syncName(const std::string& dir) { return dir.empty() ? std::string(".") : dir + "."; }

// A name beside `path` that nothing has yet; every temporary of this layer is made here, so
// the stale ones can be told by their form: ".~" + leaf + "." + process + "." + number.
int temporaryName(const std::string& path, std::string& temp) {
  const PathParts parts = splitPath(path);
  struct stat st {};
  for (int attempt = 0; attempt <= 100; ++attempt) {
    temp = parts.dir + ".~" + parts.name + parts.ext + "." + std::to_string(::getpid()) + "." +
           std::to_string(gCounter++);
    // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
    if (::lstat(temp.c_str(), &st) != 0) return io::kOk;
  }
  return io::kAccessDenied;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The writer's process of a temporary of `leaf`, or 0 when `name` is none.
pid_t temporaryOwner(std::string_view name, std::string_view leaf) {
  // The 3 covers ".~" and the dot after the leaf; at least one more character is required, so
  // rest.front() below has something to read. With leaf "a.cfg", the name ".~A.CFG.412.7" gives
  // 412.
  if (name.size() <= leaf.size() + 3 || name.substr(0, 2) != ".~" || !sameNoCase(name.substr(2, leaf.size()), leaf))
    return 0;
  std::string_view rest = name.substr(2 + leaf.size());
  if (rest.front() != '.') return 0;
  rest.remove_prefix(1);
  size_t dot = rest.find('.');
  // Both numbers must be there: "412", "412." and ".7" are refused here, and a second dot fails
  // the digit test below.
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return 0;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != dot && (rest[i] < '0' || rest[i] > '9')) return 0;
  // At most nine digits, so the value fits a 32-bit pid_t and stol cannot overflow.
  if (dot > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dot))));
}

// Signal 0 only asks whether the process exists. EPERM means it runs under another user, so ESRCH
// alone counts as gone.
bool processGone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

void removeStaleTemporaries(const std::string& dir, const std::vector<std::string>& leaves) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(syncName(dir), ec)) {
    const std::string name = e.path().filename().string();
    for (const auto& leaf : leaves) {
      pid_t owner = temporaryOwner(name, leaf);
      if (owner > 0 && processGone(owner)) ::unlink((dir + name).c_str());
    }
  }
}

struct RecordEntry {
  std::string temp, target;
  uint64_t size = 0;
};

std::string recordLeaf(const std::string& groupLeaf) { return ".~" + groupLeaf + ".commit"; }

// False when the record is not whole: it is renamed into place only when complete, so that
// means damage, and the group is not to be trusted.
bool readRecord(const std::string& path, std::vector<RecordEntry>& entries) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kRecordHeader) return false;
  while (std::getline(in, line)) {
    // The end line must be reached: running out of lines first gives false, and so does a record
    // without entries.
    if (line == kRecordEnd) return !entries.empty();
    std::istringstream fields(line);
    RecordEntry e;
    if (!std::getline(fields, e.temp, '\t') || !std::getline(fields, e.target, '\t') || !(fields >> e.size))
      return false;
    // Entries are bare names; a slash would let a record move files in other directories.
    if (e.temp.find('/') != std::string::npos || e.target.find('/') != std::string::npos) return false;
    entries.push_back(e);
  }
  return false;
}

// Puts every file of the record in place that is not there yet.
int rollForward(const std::string& dir, const std::vector<RecordEntry>& entries) {
  for (const auto& e : entries) {
    const std::string temp = dir + e.temp, target = dir + e.target;
    struct stat st {};
    // A temporary that still exists has not been renamed yet. If it is gone, a target of the
    // recorded size is taken as proof that its rename was done. A run that is itself interrupted
    // can therefore be repeated.
    if (::lstat(temp.c_str(), &st) == 0) {
      if (gRename(temp.c_str(), target.c_str()) != 0) return ioCodeFromErrno(errno, IoDirection::output);
    } else if (::lstat(target.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != e.size) {
      return io::kReadError;  // neither the new file nor its temporary: the group is mixed
    }
  }
  return syncToDisk(syncName(dir));
}

}  // namespace

RenameCall setRenameCall(RenameCall call) {
  RenameCall old = gRename;
  gRename = call ? call : &::rename;
  return old;
}

FileReplacement::~FileReplacement() {
  for (auto& f : files_) {
    // After a failed rename in a group the temporaries stay, because the record still names them.
    // Files already renamed have an empty temp and are skipped.
    if (!f.temp.empty() && !recordLeft_) ::unlink(f.temp.c_str());
    if (f.watch >= 0) ::close(f.watch);
  }
}

int FileReplacement::create(const std::string& name, BlockFile& file, NameMatch match) {
  std::string onDisk;
  if (int e = linuxName(name, &onDisk)) return e;
  std::string target = match == NameMatch::exact ? onDisk : resolveForCreate(onDisk);
  struct stat st {};
  // A symbolic link is seen as the link itself and so fails the regular-file test below.
  const bool replacing = ::lstat(target.c_str(), &st) == 0;
  if (replacing) {
    // The old file stays as long as it cannot be replaced the way a rewrite would.
    if (!S_ISREG(st.st_mode)) return io::kAccessDenied;
    // A rename needs write permission on the directory only, so without this test a read-only file
    // would be replaced.
    if (::access(target.c_str(), W_OK) != 0) return ioCodeFromErrno(errno, IoDirection::output);
  }
  std::string temp;
  if (int e = temporaryName(target, temp)) return e;
  if (int e = file.rewrite(temp, Target::freshFile)) return e;
  // Entered in the list before the chmod, so the destructor removes the temporary if that fails.
  // The extra descriptor serves startWriteback alone, and -1 is tolerated.
  files_.push_back({temp, target, ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)});
  if (replacing && ::chmod(temp.c_str(), st.st_mode & 07777) != 0) {
    file.close();
    return ioCodeFromErrno(errno, IoDirection::output);
  }
  return io::kOk;
}

void FileReplacement::startWriteback() {
  if (files_.empty() || files_.back().watch < 0) return;
  ::sync_file_range(files_.back().watch, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int FileReplacement::writeRecord(const std::string& path) {
  const std::string dir = splitPath(path).dir;
  std::string text = std::string(kRecordHeader) + "\n";
  for (const auto& f : files_) {
    // The record holds names without directories, so a group spread over two directories is
    // refused before any file is renamed.
    if (splitPath(f.target).dir != dir) return io::kNotSameDevice;
    struct stat st {};
    // The size is taken now and compared by rollForward, so the files must be fully written and
    // closed before commit.
    if (::lstat(f.temp.c_str(), &st) != 0) return ioCodeFromErrno(errno, IoDirection::output);
    const PathParts t = splitPath(f.temp), g = splitPath(f.target);
    text += t.name + t.ext + "\t" + g.name + g.ext + "\t" + std::to_string(st.st_size) + "\n";
  }
  text += std::string(kRecordEnd) + "\n";
  std::string temp;
  if (int e = temporaryName(path, temp)) return e;
  BlockFile f;
  int error = f.rewrite(temp, Target::plainFile);
  if (!error) error = f.write(text.data(), text.size());
  if (int closed = f.close(); !error) error = closed;
  // The text reaches the disk before the final name appears; in the other order a crash could
  // leave a record with lines missing.
  if (!error) error = syncToDisk(temp);
  if (!error && gRename(temp.c_str(), path.c_str()) != 0) error = ioCodeFromErrno(errno, IoDirection::output);
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  return syncToDisk(syncName(dir));
}

int FileReplacement::commit() {
  // Contents go first: if a rename reached the disk before the data, a crash could leave the
  // target's name on an incomplete file.
  for (auto& f : files_)
    if (int e = syncToDisk(f.temp)) return e;
  const bool grouped = files_.size() > 1;
  const std::string dir = files_.empty() ? std::string() : splitPath(files_.front().target).dir;
  std::string record;
  if (grouped) {
    const PathParts g = splitPath(group_);
    if (g.name.empty()) return io::kBadFileName;
    record = dir + recordLeaf(g.name + g.ext);
    if (int e = writeRecord(record)) return e;
  }
  for (auto& f : files_) {
    if (gRename(f.temp.c_str(), f.target.c_str()) != 0) {
      recordLeft_ = grouped;  // the record completes the rest at the next use of the group
      return ioCodeFromErrno(errno, IoDirection::output);
    }
    f.temp.clear();
  }
  // The new names are synced before the record is removed. If the removal reached the disk first,
  // a crash could leave a mixed group with nothing to complete it.
  if (!files_.empty()) syncToDisk(syncName(dir));
  if (grouped) {
    ::unlink(record.c_str());
    syncToDisk(syncName(dir));
  }
  for (auto& f : files_)
    if (f.watch >= 0) ::close(f.watch);
  files_.clear();
  return io::kOk;
}

int finishReplacement(const std::string& group, std::initializer_list<std::string_view> extensions) {
  std::string onDisk;
  if (int e = linuxName(group, &onDisk)) return e;
  const PathParts g = splitPath(onDisk);
  const std::string leaf = g.name + g.ext;
  // The match may differ in case, so the directory is taken from the name found.
  const std::string record = resolveExisting(g.dir + recordLeaf(leaf));
  const std::string dir = splitPath(record).dir;
  struct stat st {};
  if (::lstat(record.c_str(), &st) == 0) {
    std::vector<RecordEntry> entries;
    // A damaged record stays where it is, so later calls fail too.
    if (!readRecord(record, entries)) return io::kReadError;
    if (int e = rollForward(dir, entries)) return e;
    ::unlink(record.c_str());
    syncToDisk(syncName(dir));
  }
  std::vector<std::string> leaves{recordLeaf(leaf)};
  for (auto ext : extensions) leaves.push_back(leaf + std::string(ext));
  // This must follow the roll forward: the temporaries a record names usually belong to a dead
  // process and would be deleted here as stale.
  removeStaleTemporaries(dir, leaves);
  return io::kOk;
}

int writeFileReplacing(const std::string& path, const std::function<int(BlockFile&)>& write, NameMatch match) {
  BlockFile f;
  if (isDeviceName(path)) {
    if (int e = f.rewrite(path)) return e;
    int error = write(f);
    int closed = f.close();
    return error ? error : closed;
  }
  FileReplacement files;
  if (int e = files.create(path, f, match)) return e;
  int error = write(f);
  int closed = f.close();
  // Closing can fail after good writes, so commit needs both to succeed. Otherwise the destructor
  // of files removes the temporary and the old file stays.
  if (!error) error = closed;
  return error ? error : files.commit();
}

}  // namespace plat
