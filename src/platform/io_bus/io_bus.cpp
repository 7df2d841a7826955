/*
 * Keeps the program's current bus and the printer port bases in function statics, and supplies the
 * default word access and the access log. A borrowed bus takes precedence over the owned one,
 * which setIoBus never leaves null, so ioBus() can dereference without a check. Nothing here
 * locks.
 */
#include "platform/io_bus/io_bus.h"

namespace plat {
namespace {

std::unique_ptr<IoBus>& ownedBus() {
  static std::unique_ptr<IoBus> bus = std::make_unique<NullBus>();
  return bus;
}
IoBus* gBorrowed = nullptr;

std::vector<uint16_t>& printerBases() {
  static std::vector<uint16_t> bases{0x378, 0x278, 0x3BC};
  return bases;
}

}  // namespace

// Reads low byte first: 0x34 then 0x12 gives 0x1234. Port 0xFFFF wraps to 0 for the high byte.
uint16_t IoBus::in16(uint16_t port) {
  uint8_t lo = in8(port);
  uint8_t hi = in8(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(lo | hi << 8);
}

void IoBus::out16(uint16_t port, uint16_t value) {
  out8(port, static_cast<uint8_t>(value));
  out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

bool IoBus::openWindow(uint16_t, uint16_t, PortRefusal&) { return true; }

uint8_t RecordingBus::in8(uint16_t port) {
  uint8_t v = inner_.in8(port);
  log_.push_back({BusAccess::read8, port, v});
  return v;
}
void RecordingBus::out8(uint16_t port, uint8_t value) {
  log_.push_back({BusAccess::write8, port, value});
  inner_.out8(port, value);
}
// Forwarded whole, so the inner bus's own word access applies and the log gets one read16, not two
// read8.
uint16_t RecordingBus::in16(uint16_t port) {
  uint16_t v = inner_.in16(port);
  log_.push_back({BusAccess::read16, port, v});
  return v;
}
void RecordingBus::out16(uint16_t port, uint16_t value) {
  log_.push_back({BusAccess::write16, port, value});
  inner_.out16(port, value);
}

std::vector<BusAccess> RecordingBus::writes() const {
  std::vector<BusAccess> w;
  for (const BusAccess& a : log_)
    if (a.kind == BusAccess::write8 || a.kind == BusAccess::write16) w.push_back(a);
  return w;
}

IoBus& ioBus() { return gBorrowed ? *gBorrowed : *ownedBus(); }
// Ends any borrowing and destroys the previous owned bus, so references to it from ioBus() dangle.
void setIoBus(std::unique_ptr<IoBus> bus) {
  gBorrowed = nullptr;
  ownedBus() = bus ? std::move(bus) : std::make_unique<NullBus>();
}
void borrowIoBus(IoBus* bus) { gBorrowed = bus; }

const std::vector<uint16_t>& printerPortBases() { return printerBases(); }
void setPrinterPortBases(std::vector<uint16_t> bases) {
  // Keeps exactly three entries: {0x378} becomes {0x378, 0, 0}, and a fourth is dropped.
  bases.resize(3, 0);
  printerBases() = std::move(bases);
}

}  // namespace plat
