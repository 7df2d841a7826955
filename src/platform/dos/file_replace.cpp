#include "platform/dos/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/devices.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"

namespace plat {

int writeFileReplacing(const std::string& path, const std::function<int(BlockFile&)>& write, NameMatch match) {
  BlockFile f;
  if (isDeviceName(path)) {
    if (int e = f.rewrite(path)) return e;
    int error = write(f);
    int closed = f.close();
    return error ? error : closed;
  }
  std::string onDisk;
  if (int e = linuxName(path, &onDisk)) return e;
  const std::string target = match == NameMatch::exact ? onDisk : resolveForCreate(onDisk);
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return io::kAccessDenied;
    if (::access(target.c_str(), W_OK) != 0) return ioCodeFromErrno(errno, IoDirection::output);
  }
  const PathParts parts = splitPath(target);
  static unsigned counter = 0;
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = parts.dir + ".~" + parts.name + parts.ext + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++);
    if (::lstat(temp.c_str(), &st) != 0) break;
    if (attempt > 100) return io::kAccessDenied;
  }
  if (int e = f.rewrite(temp, Target::freshFile)) return e;
  int error = write(f);
  int closed = f.close();
  if (!error) error = closed;
  if (!error) error = syncToDisk(temp);
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
    error = ioCodeFromErrno(errno, IoDirection::output);
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  syncToDisk(parts.dir.empty() ? std::string(".") : parts.dir + ".");
  return io::kOk;
}

}  // namespace plat
