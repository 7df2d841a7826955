#include "platform/io_bus/raw_ports.h"

#include <atomic>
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

class RawPortBus final : public IoBus {
 public:
  explicit RawPortBus(std::vector<uint16_t> allowed) : allowed_(std::move(allowed)) {}

  uint8_t in8(uint16_t port) override {
    if (!permitted(port)) return 0xFF;
#if MERAK_HAVE_IOPERM
    return inb(port);
#else
    return 0xFF;
#endif
  }
  void out8(uint16_t port, uint8_t value) override {
    if (!permitted(port)) return;
#if MERAK_HAVE_IOPERM
    outb(value, port);
#else
    (void)value;
#endif
  }
  uint16_t in16(uint16_t port) override {
    if (!permitted(port) || !permitted(static_cast<uint16_t>(port + 1))) return 0xFFFF;
#if MERAK_HAVE_IOPERM
    return inw(port);
#else
    return 0xFFFF;
#endif
  }
  void out16(uint16_t port, uint16_t value) override {
    if (!permitted(port) || !permitted(static_cast<uint16_t>(port + 1))) return;
#if MERAK_HAVE_IOPERM
    outw(value, port);
#else
    (void)value;
#endif
  }

  bool openWindow(uint16_t base, uint16_t count, std::string& error) override {
    std::lock_guard lock(mutex_);
    bool allowed = false;
    for (uint16_t b : allowed_) allowed = allowed || b == base;
    if (!allowed) {
      std::ostringstream s;
      s << "port base 0x" << std::hex << base << " is not among the bases allowed by --card-ports";
      error = s.str();
      return false;
    }
    for (const Window& w : windows_)
      if (w.base == base && w.count >= count) return true;
#if MERAK_HAVE_IOPERM
    if (ioperm(base, count, 1) != 0) {
      error = std::string("no permission for the card's ports (") + std::strerror(errno) +
              "); give the program CAP_SYS_RAWIO, e.g. setcap cap_sys_rawio+ep merak";
      return false;
    }
    windows_.push_back({base, count});
    generation_.fetch_add(1);
    threadGeneration() = generation_.load();
    return true;
#else
    error = "real ports need an x86 Linux machine";
    return false;
#endif
  }

  void closeWindows() override {
    std::lock_guard lock(mutex_);
#if MERAK_HAVE_IOPERM
    for (const Window& w : windows_) ioperm(w.base, w.count, 0);
#endif
    windows_.clear();
    generation_.fetch_add(1);
    threadGeneration() = generation_.load();
  }

 private:
  static uint64_t& threadGeneration() {
    thread_local uint64_t g = 0;
    return g;
  }

  // The window must be open, and this thread must hold its permission.
  bool permitted(uint16_t port) {
    std::lock_guard lock(mutex_);
    bool inside = false;
    for (const Window& w : windows_) inside = inside || (port >= w.base && port < w.base + w.count);
    if (!inside) return false;
#if MERAK_HAVE_IOPERM
    if (threadGeneration() != generation_.load()) {
      for (const Window& w : windows_)
        if (ioperm(w.base, w.count, 1) != 0) return false;
      threadGeneration() = generation_.load();
    }
#endif
    return true;
  }

  std::vector<uint16_t> allowed_;
  std::vector<Window> windows_;
  std::mutex mutex_;
  std::atomic<uint64_t> generation_{1};
};

}  // namespace

bool rawPortsAvailable() { return MERAK_HAVE_IOPERM != 0; }

std::string useRawPorts(const std::string& allowedBases) {
  std::vector<uint16_t> bases;
  if (!parseBases(allowedBases, bases))
    return "--card-ports needs a list of hexadecimal port bases 100..3FF, e.g. 220,378";
  if (!rawPortsAvailable()) return "--card-ports: real ports need an x86 Linux machine";
  setIoBus(std::make_unique<RawPortBus>(std::move(bases)));
  return {};
}

}  // namespace plat
