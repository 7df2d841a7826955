// One open file or device: the handle under BlockFile, TextFile and the printer service.
// Opens by DOS name (devices included), reads, writes, seeks, and closes, every step giving
// an I/O result code. Not copyable; closing waits for a print command to finish.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/devices.h"

namespace plat {

enum class OpenMode {
  read,       // an existing file, reading only
  readWrite,  // an existing file, reading and writing
  rewrite,    // created or emptied, writing (and reading for block files)
  append,     // an existing file, writing at its end
};

// plainFile: a name that is not a device must be a regular file that is not a symbolic link
// (for names that came from outside, such as a task file's protocol device).
// freshFile: a name of the program's own (a temporary beside a file being replaced), created
// anew and taken exactly as written: no case matching against the directory, no link followed.
enum class Target { any, plainFile, freshFile };

class Stream {
 public:
  Stream() = default;
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // `readable` asks for read access in rewrite mode (block files).
  int open(std::string_view name, OpenMode mode, Target target = Target::any,
           bool readable = false);
  // Opens a device directly (the printer service).
  int openDevice(Device device, OpenMode mode);

  // Reads up to `bytes`; *got says how many came (0 at the end).
  int read(void* buffer, size_t bytes, size_t* got);
  // Writes all or fails.
  int write(const void* buffer, size_t bytes);
  int seek(uint64_t position);
  int position(uint64_t* position);
  int size(uint64_t* size);
  // Cuts the file at the current position.
  int truncate();
  // Closes; a print command that failed, or could not be waited for, gives 160.
  int close();

  bool isOpen() const { return open_; }
  bool canRead() const { return open_ && readable_; }
  bool canWrite() const { return open_ && writable_; }
  Device device() const { return device_; }
  // The Linux path opened (empty for a command).
  const std::string& path() const { return path_; }

 private:
  int openPath(const std::string& path, int flags, Target target, bool isDevice);
  int startCommand(const DeviceTarget& target);
  int waitChild();

  int fd_ = -1;
  pid_t child_ = -1;
  bool open_ = false;
  bool readable_ = false;
  bool writable_ = false;
  bool seekable_ = false;
  bool socket_ = false;  // a print command's input: sends never raise SIGPIPE
  bool polled_ = false;  // writes wait at most the device time-out
  Device device_ = Device::none;
  std::string path_;
};

}  // namespace plat
