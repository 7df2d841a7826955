/*
 * Keeps three printer ports in static storage, each a Stream with a failed flag. Printing opens
 * the port on demand and writes one byte; an error sets the flag, which refuses further bytes
 * until a status check, an initialise or the end of the job clears it.
 */
#include "platform/dos/printer.h"

#include <array>

#include "platform/dos/devices.h"
#include "platform/dos/io_result.h"
#include "platform/dos/stream.h"

namespace plat {
namespace {

struct Port {
  Stream stream;
  bool failed = false;
};

struct Ports {
  std::array<Port, 3> port;
  // The port array is destroyed only after this body, so the streams can still be closed here.
  ~Ports() { closePrinters(); }
};

Ports& ports() {
  static Ports p;
  return p;
}

constexpr uint8_t kReady = lpt::kNotBusy | lpt::kSelected;
constexpr uint8_t kFailed = lpt::kTimeOut | lpt::kIoError;

bool valid(int port) { return port >= 0 && port < 3; }

bool ensureOpen(int port) {
  Port& p = ports().port[port];
  if (p.stream.isOpen()) return true;
  return p.stream.openDevice(printerDevice(port), OpenMode::rewrite) == io::kOk;
}

}  // namespace

uint8_t printerStatus(int port) {
  if (!valid(port)) return kFailed;
  Port& p = ports().port[port];
  if (p.failed) {
    p.stream.close();
    p.failed = false;
  }
  return ensureOpen(port) ? kReady : lpt::kIoError;
}

uint8_t printerInitialise(int port) {
  if (!valid(port)) return kFailed;
  printerEndJob(port);
  return printerStatus(port);
}

uint8_t printerPrintByte(int port, uint8_t byte) {
  if (!valid(port)) return kFailed;
  Port& p = ports().port[port];
  if (p.failed) return kFailed;
  if (!ensureOpen(port) || p.stream.write(&byte, 1) != io::kOk) {
    p.failed = true;
    return kFailed;
  }
  return kReady;
}

int printerEndJob(int port) {
  if (!valid(port)) return io::kUnknownUnit;
  Port& p = ports().port[port];
  int code = p.stream.isOpen() ? p.stream.close() : io::kOk;
  // Closing may succeed although a byte was refused earlier, so the flag still makes the job
  // report 160.
  if (p.failed && code == io::kOk) code = io::kWriteFault;
  p.failed = false;
  return code;
}

void closePrinters() {
  for (int i = 0; i < 3; ++i) printerEndJob(i);
}

}  // namespace plat
