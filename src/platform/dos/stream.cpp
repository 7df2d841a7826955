/*
 * Gives regular files, character devices and print commands one interface with DOS result codes.
 * open separates device names from file names; openPath opens whatever has a path, while
 * startCommand runs a command with a socket as its input. The flags they set steer the other
 * methods: seekable_ marks regular files, polled_ lets write wait for a busy device, and socket_
 * selects send. An open stream without a descriptor reads as empty and drops output. close resets
 * this state and waits for a command to end.
 */
#include "platform/dos/stream.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"

namespace plat {
namespace {

// The steady clock is not moved by changes to the system time, so time-outs keep their length.
int64_t msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

Stream::~Stream() {
  if (open_) close();
}

int Stream::open(std::string_view name, OpenMode mode, Target target, bool readable) {
  if (open_) close();
  Device d = deviceFromName(name);
  if (d != Device::none) {
    int code = openDevice(d, mode);
    if (code == io::kOk && readable) readable_ = true;
    return code;
  }
  std::string path;
  int code = linuxName(name, &path);
  if (code != io::kOk) return code;
  int flags = 0;
  switch (mode) {
    case OpenMode::read: flags = O_RDONLY; break;
    case OpenMode::readWrite: flags = O_RDWR; break;
    case OpenMode::rewrite: flags = (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    // There is no O_CREAT here: appending to a missing file fails, while rewrite creates it.
    case OpenMode::append: flags = (readable ? O_RDWR : O_WRONLY) | O_APPEND; break;
  }
  // A fresh file takes its path exactly as given, and O_EXCL fails if anything already has that
  // name.
  if (target == Target::freshFile)
    flags |= O_EXCL | O_NOFOLLOW;
  else
    path = mode == OpenMode::rewrite ? resolveForCreate(path) : resolveExisting(path);
  if (target == Target::plainFile) flags |= O_NOFOLLOW;
  code = openPath(path, flags, target, false);
  if (code != io::kOk) return code;
  readable_ = mode == OpenMode::read || mode == OpenMode::readWrite || readable;
  writable_ = mode != OpenMode::read;
  return io::kOk;
}

int Stream::openPath(const std::string& path, int flags, Target target, bool isDevice) {
  // Non-blocking for the open itself, so a FIFO or a modem line cannot hang it.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    int err = errno;
    // Tested before isDevice, so running out of descriptors is not reported as a device that is
    // not ready.
    if (err == EMFILE || err == ENFILE) return io::kTooManyOpenFiles;
    if (isDevice) return io::kNotReady;
    // With O_NOFOLLOW, a symbolic link as the last component fails with ELOOP.
    if (err == ELOOP && target != Target::any) return io::kAccessDenied;
    if (err == EEXIST && target == Target::freshFile) return io::kAccessDenied;
    return openErrorCode(err, path);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return io::kHardwareFailure;
  }
  bool regular = S_ISREG(st.st_mode);
  // A FIFO is accepted only as the path of a device; one named as an ordinary file is refused.
  bool stream = S_ISCHR(st.st_mode) || (isDevice && S_ISFIFO(st.st_mode));
  if (!regular && !(stream && target == Target::any)) {
    ::close(fd);
    return isDevice ? io::kNotReady : io::kAccessDenied;
  }
  // Devices stay non-blocking, because write needs EAGAIN to apply its time-out.
  if (regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  open_ = true;
  seekable_ = regular;
  polled_ = !regular;
  path_ = path;
  return io::kOk;
}

int Stream::openDevice(Device device, OpenMode mode) {
  if (open_) close();
  bool reading = mode == OpenMode::read;
  int code = io::kOk;
  switch (device) {
    case Device::none: return io::kBadFileName;
    case Device::nul:
      code = openPath("/dev/null", reading ? O_RDONLY : O_RDWR, Target::any, true);
      break;
    case Device::con:  // the display owns the screen: output dropped, input empty
      code = openPath("/dev/null", reading ? O_RDONLY : O_WRONLY, Target::any, true);
      break;
    default: {
      DeviceTarget t = deviceTarget(device);
      bool printer = printerIndex(device) >= 0;
      if (reading && (printer || t.pipe)) {
        // fd_ stays -1, so read succeeds with 0 bytes.
        open_ = true;  // nothing to read, and no job is started for it
        break;
      }
      if (t.pipe) {
        code = startCommand(t);
      } else if (printer) {
        // Appending keeps what earlier jobs printed into a file target, which is created if
        // missing.
        code = openPath(t.path, O_WRONLY | O_CREAT | O_APPEND, Target::any, true);
      } else {
        int flags = reading ? O_RDONLY : mode == OpenMode::readWrite ? O_RDWR : O_WRONLY | O_APPEND;
        code = openPath(t.path, flags, Target::any, true);
      }
    }
  }
  if (code != io::kOk) return code;
  device_ = device;
  readable_ = mode == OpenMode::read || mode == OpenMode::readWrite;
  writable_ = !reading;
  return io::kOk;
}

int Stream::startCommand(const DeviceTarget& target) {
  std::vector<char*> argv;
  // The pointers lead into target.words, which must stay unchanged until exec. The cast only suits
  // execvp's signature.
  for (const auto& w : target.words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int sv[2], status[2];
  // A socket rather than a pipe, so that write can pass MSG_NOSIGNAL: a command that has ended
  // then gives EPIPE instead of a SIGPIPE that could end the program.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return io::kTooManyOpenFiles;
  // Reports whether exec worked. A successful exec closes the child's write end and the parent
  // reads 0 bytes; a failed one sends its errno.
  if (::pipe2(status, O_CLOEXEC) != 0) {
    ::close(sv[0]);
    ::close(sv[1]);
    return io::kTooManyOpenFiles;
  }
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = devnull < 0 ? -1 : ::fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    ::dup2(sv[1], 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    // Nothing else of ours reaches the command (the window, the tick, other jobs).
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::signal(SIGPIPE, SIG_DFL);
    // The signal mask survives exec, so signals blocked here would stay blocked in the command.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = ::write(status[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  ::close(sv[1]);
  ::close(status[1]);
  if (devnull >= 0) ::close(devnull);
  if (pid < 0) {
    ::close(sv[0]);
    ::close(status[0]);
    return io::kNotReady;
  }
  int err = 0;
  ssize_t n;
  // The parent's own write end had to be closed first; otherwise no end of file would come after a
  // successful exec and this read would hang.
  do n = ::read(status[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(status[0]);
  if (n > 0) {  // exec failed: the command is not there
    ::close(sv[0]);
    int st;
    // Collects the exited child so that no zombie remains.
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return io::kNotReady;
  }
  ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
  ::shutdown(sv[0], SHUT_RD);
  // The stream owns this end from here on; closing it gives the command the end of its input.
  fd_ = sv[0];
  child_ = pid;
  open_ = true;
  socket_ = true;
  polled_ = true;
  seekable_ = false;
  path_.clear();
  return io::kOk;
}

int Stream::read(void* buffer, size_t bytes, size_t* got) {
  *got = 0;
  if (!open_) return io::kNotOpen;
  if (!readable_) return io::kNotOpenForInput;
  if (fd_ < 0 || bytes == 0) return io::kOk;
  auto* p = static_cast<char*>(buffer);
  // A regular file is read until the buffer is full or the file ends, a device only once. A short
  // count is still success, so callers must look at *got.
  while (*got < bytes) {
    ssize_t n = ::read(fd_, p + *got, bytes - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;  // a device with nothing waiting
      return ioCodeFromErrno(errno, IoDirection::input);
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
    if (!seekable_) break;  // a device gives what it has
  }
  return io::kOk;
}

int Stream::write(const void* buffer, size_t bytes) {
  if (!open_) return io::kNotOpen;
  if (!writable_) return io::kNotOpenForOutput;
  if (fd_ < 0) return io::kOk;
  const auto* p = static_cast<const char*>(buffer);
  auto start = std::chrono::steady_clock::now();
  while (bytes > 0) {
    ssize_t n = socket_ ? ::send(fd_, p, bytes, MSG_NOSIGNAL) : ::write(fd_, p, bytes);
    if (n < 0) {
      int err = errno;
      if (err == EINTR) continue;
      if (err == EAGAIN && polled_) {
        // The limit covers the whole call, not each wait: with 3000 ms allowed and 2000 gone, poll
        // waits at most 1000. Its result is not needed, as the next write shows whether there is
        // room.
        int64_t left = deviceTimeoutMs() - msSince(start);
        if (left <= 0) return io::kWriteFault;
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(left));
        continue;
      }
      return ioCodeFromErrno(err, IoDirection::output);
    }
    // Without this a write that takes nothing would repeat forever.
    if (n == 0) return io::kDiskFull;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return io::kOk;
}

int Stream::seek(uint64_t position) {
  if (!open_) return io::kNotOpen;
  if (!seekable_) return io::kOk;  // devices: DOS ignored the position
  // off_t is signed, so a larger value would turn negative in the cast.
  if (position > static_cast<uint64_t>(INT64_MAX)) return io::kSeekError;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return io::kSeekError;
  return io::kOk;
}

int Stream::position(uint64_t* position) {
  *position = 0;
  if (!open_) return io::kNotOpen;
  if (!seekable_) return io::kOk;
  off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return io::kSeekError;
  *position = static_cast<uint64_t>(p);
  return io::kOk;
}

int Stream::size(uint64_t* size) {
  *size = 0;
  if (!open_) return io::kNotOpen;
  if (!seekable_) return io::kOk;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return ioCodeFromErrno(errno);
  *size = static_cast<uint64_t>(st.st_size);
  return io::kOk;
}

int Stream::truncate() {
  if (!open_) return io::kNotOpen;
  if (!writable_) return io::kNotOpenForOutput;
  if (!seekable_) return io::kOk;
  // The file is cut at the current position: at 100 in a file of 300 bytes, 100 remain. A position
  // past the end makes it longer.
  off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0 || ::ftruncate(fd_, p) != 0) return ioCodeFromErrno(errno, IoDirection::output);
  return io::kOk;
}

int Stream::waitChild() {
  auto start = std::chrono::steady_clock::now();
  int st = 0;
  for (;;) {
    // WNOHANG returns 0 while the command runs, so the loop can check the time between its 5 ms
    // pauses.
    pid_t r = ::waitpid(child_, &st, WNOHANG);
    if (r == child_) break;
    if (r < 0 && errno != EINTR) return io::kWriteFault;
    if (msSince(start) >= deviceTimeoutMs()) {
      // A command that will not finish is stopped rather than waited for without end.
      ::kill(child_, SIGTERM);
      ::poll(nullptr, 0, 50);
      // SIGTERM gets 50 ms to work. SIGKILL cannot be caught, so the wait after it may block.
      if (::waitpid(child_, &st, WNOHANG) != child_) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, &st, 0) < 0 && errno == EINTR) {
        }
      }
      return io::kWriteFault;
    }
    ::poll(nullptr, 0, 5);
  }
  return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? io::kOk : io::kWriteFault;
}

int Stream::close() {
  if (!open_) return io::kNotOpen;
  int code = io::kOk;
  // On Linux the descriptor is already released when close reports EINTR, so it is neither retried
  // nor counted as a failure.
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR)
    code = ioCodeFromErrno(errno, IoDirection::output);
  fd_ = -1;
  if (child_ > 0) {
    // The socket has to be closed before this wait: a command reading to the end of its input
    // would otherwise run into the time-out. An earlier close error takes precedence over the
    // command's result.
    int c = waitChild();
    if (code == io::kOk) code = c;
  }
  child_ = -1;
  open_ = readable_ = writable_ = seekable_ = socket_ = polled_ = false;
  device_ = Device::none;
  path_.clear();
  return code;
}

}  // namespace plat
