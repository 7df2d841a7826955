// The I/O bus the converter drivers talk to: byte and word reads and writes at port addresses.
//
// Backends: none (every read is 0xFF, as a bus without a card floats), simulated cards (register
// models on the bus, for tests and demonstrations), and the real ports of an x86 PC through
// ioperm windows opened for exactly the card's ports. A recording wrapper logs every access so a
// test can state the sequence a protocol sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Why a window of ports could not be opened.
struct PortRefusal {
  enum class Cause : uint8_t {
    none,
    baseNotAllowed,  // not among the bases the command line allowed
    noPermission,    // the kernel refused (EPERM, EACCES): the capability is missing
    notImplemented,  // this kernel has no ioperm (ENOSYS), whatever the capabilities
    failed,          // any other error; errorNumber tells it
  };
  Cause cause = Cause::none;
  int errorNumber = 0;
  std::string text;  // for logs and the command line, in English
};

class IoBus {
 public:
  virtual ~IoBus() = default;
  virtual uint8_t in8(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;
  // A word access is the low byte at port, the high byte at port + 1, unless a device says
  // otherwise.
  virtual uint16_t in16(uint16_t port);
  virtual void out16(uint16_t port, uint16_t value);
  // Makes base..base+count-1 usable; false with the reason when it cannot be had. Buses that
  // need no permission always agree.
  virtual bool openWindow(uint16_t base, uint16_t count, PortRefusal& refusal);
  // Forgets every window opened so far.
  virtual void closeWindows() {}
  // False where nothing can answer (no card simulated, no real ports given).
  virtual bool reachesDevices() const { return true; }
  // True for the real ports of the machine, where the card keeps its own time.
  virtual bool realHardware() const { return false; }
};

// Nothing on the bus.
class NullBus final : public IoBus {
 public:
  uint8_t in8(uint16_t) override { return 0xFF; }
  void out8(uint16_t, uint8_t) override {}
  bool reachesDevices() const override { return false; }
};

// One access as the recording bus saw it.
struct BusAccess {
  enum Kind : uint8_t { read8, write8, read16, write16 };
  Kind kind;
  uint16_t port;
  uint16_t value;
  bool operator==(const BusAccess&) const = default;
};

// Passes every access on to `inner` and logs it.
class RecordingBus final : public IoBus {
 public:
  explicit RecordingBus(IoBus& inner) : inner_(inner) {}
  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint16_t in16(uint16_t port) override;
  void out16(uint16_t port, uint16_t value) override;
  bool openWindow(uint16_t base, uint16_t count, PortRefusal& refusal) override {
    return inner_.openWindow(base, count, refusal);
  }
  void closeWindows() override { inner_.closeWindows(); }
  bool reachesDevices() const override { return inner_.reachesDevices(); }
  bool realHardware() const override { return inner_.realHardware(); }
  std::vector<BusAccess>& log() { return log_; }
  // Only the writes, in order, as (port, value) pairs: what a protocol sends.
  std::vector<BusAccess> writes() const;

 private:
  IoBus& inner_;
  std::vector<BusAccess> log_;
};

// The bus of the program; NullBus until something else is attached.
IoBus& ioBus();
void setIoBus(std::unique_ptr<IoBus> bus);
// Attaches a bus owned elsewhere (tests); nullptr goes back to the owned one.
void borrowIoBus(IoBus* bus);

// The three printer port bases the BIOS data area listed (words at 0040h:0008h, 000Ah, 000Ch).
const std::vector<uint16_t>& printerPortBases();
void setPrinterPortBases(std::vector<uint16_t> bases);

}  // namespace plat
