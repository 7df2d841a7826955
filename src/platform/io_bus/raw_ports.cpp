#include "platform/io_bus/raw_ports.h"

#include <sys/capability.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define MERAK_HAVE_IOPERM 1
#else
#define MERAK_HAVE_IOPERM 0
#endif

namespace plat {
namespace {

struct Window {
  uint16_t base, count;
  bool covers(uint16_t from, uint16_t n) const { return from >= base && from + n <= base + count; }
};

bool parseBases(const std::string& text, std::vector<uint16_t>& out) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(item.c_str(), &end, 16);
    if (errno || *end || v < 0x100 || v > 0x3FF) return false;
    out.push_back(static_cast<uint16_t>(v));
  }
  return !out.empty();
}

// A printer port has 3 registers; a card base 16.
uint16_t portCountAt(uint16_t base) {
  for (uint16_t b : printerPortBases())
    if (b == base) return 3;
  return 16;
}

// Clears the capability from every set of this thread and, where allowed, from the bounding
// set, so neither this process nor a program it starts can open ports again.
bool dropRawIoCapability(std::string& error) {
  cap_t caps = cap_get_proc();
  if (!caps) {
    error = std::string("cannot read the capabilities: ") + std::strerror(errno);
    return false;
  }
  cap_value_t rawio[] = {CAP_SYS_RAWIO};
  bool ok = true;
  for (cap_flag_t set : {CAP_EFFECTIVE, CAP_PERMITTED, CAP_INHERITABLE})
    ok = ok && cap_set_flag(caps, set, 1, rawio, CAP_CLEAR) == 0;
  ok = ok && cap_set_proc(caps) == 0;
  if (!ok) error = std::string("cannot drop CAP_SYS_RAWIO: ") + std::strerror(errno);
  cap_free(caps);
  prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0);  // needs CAP_SETPCAP; without it nothing is lost
  return ok;
}

// The kernel opens every allowed window at once, in the thread that reads the command line,
// before any other thread exists: threads started later inherit the permission, and the
// capability can go right away. Which of those ports the driver may touch is kept here.
class RawPortBus final : public IoBus {
 public:
  explicit RawPortBus(std::vector<uint16_t> allowed) : allowed_(std::move(allowed)) {}

  // Opens the kernel's windows; a failure is kept and reported when the driver asks.
  void openKernelWindows() {
    for (uint16_t base : allowed_) {
      const Window w{base, portCountAt(base)};
      if (ioperm(w.base, w.count, 1) != 0) {
        kernelRefusal_ = portRefusalOf(errno);
        return;
      }
      kernelWindows_.push_back(w);
    }
  }

  uint8_t in8(uint16_t port) override { return permitted(port, 1) ? inb(port) : 0xFF; }
  void out8(uint16_t port, uint8_t value) override {
    if (permitted(port, 1)) outb(value, port);
  }
  uint16_t in16(uint16_t port) override { return permitted(port, 2) ? inw(port) : 0xFFFF; }
  void out16(uint16_t port, uint16_t value) override {
    if (permitted(port, 2)) outw(value, port);
  }

  bool openWindow(uint16_t base, uint16_t count, PortRefusal& refusal) override {
    std::lock_guard lock(mutex_);
    bool allowed = false;
    for (uint16_t b : allowed_) allowed = allowed || b == base;
    if (!allowed) {
      std::ostringstream s;
      s << "port base 0x" << std::hex << base << " is not among the bases allowed by --card-ports";
      refusal = {PortRefusal::Cause::baseNotAllowed, 0, s.str()};
      return false;
    }
    if (kernelRefusal_.cause != PortRefusal::Cause::none) {
      refusal = kernelRefusal_;
      return false;
    }
    bool covered = false;
    for (const Window& w : kernelWindows_) covered = covered || w.covers(base, count);
    if (!covered) {
      refusal = {PortRefusal::Cause::failed, ERANGE, "the window is wider than the ports opened at start"};
      return false;
    }
    windows_.push_back({base, count});
    return true;
  }

  void closeWindows() override {
    std::lock_guard lock(mutex_);
    windows_.clear();
  }
  bool realHardware() const override { return true; }

 private:
  bool permitted(uint16_t port, uint16_t n) {
    std::lock_guard lock(mutex_);
    for (const Window& w : windows_)
      if (w.covers(port, n)) return true;
    return false;
  }

#if !MERAK_HAVE_IOPERM
  static int ioperm(unsigned long, unsigned long, int) {
    errno = ENOSYS;
    return -1;
  }
  static uint8_t inb(uint16_t) { return 0xFF; }
  static uint16_t inw(uint16_t) { return 0xFFFF; }
  static void outb(uint8_t, uint16_t) {}
  static void outw(uint16_t, uint16_t) {}
#endif

  std::vector<uint16_t> allowed_;
  std::vector<Window> kernelWindows_;
  PortRefusal kernelRefusal_;
  std::vector<Window> windows_;  // the ones the driver opened
  std::mutex mutex_;
};

}  // namespace

PortRefusal portRefusalOf(int errorNumber) {
  PortRefusal r;
  r.errorNumber = errorNumber;
  r.text = std::string("ioperm: ") + std::strerror(errorNumber);
  switch (errorNumber) {
    case EPERM:
    case EACCES:
      r.cause = PortRefusal::Cause::noPermission;
      r.text += "; give the program CAP_SYS_RAWIO, e.g. setcap cap_sys_rawio+ep merak";
      break;
    case ENOSYS: r.cause = PortRefusal::Cause::notImplemented; break;
    default: r.cause = PortRefusal::Cause::failed; break;
  }
  return r;
}

bool rawPortsAvailable() { return MERAK_HAVE_IOPERM != 0; }

std::string useRawPorts(const std::string& allowedBases) {
  std::vector<uint16_t> bases;
  if (!parseBases(allowedBases, bases))
    return "--card-ports needs a list of hexadecimal port bases 100..3FF, e.g. 220,378";
  if (!rawPortsAvailable()) return "--card-ports: real ports need an x86 Linux machine";
  auto bus = std::make_unique<RawPortBus>(std::move(bases));
  bus->openKernelWindows();
  std::string error;
  if (!dropRawIoCapability(error)) return "--card-ports: " + error;
  setIoBus(std::move(bus));
  return {};
}

}  // namespace plat
