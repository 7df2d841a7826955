// Register-level models of the converter card families, answering on the I/O bus exactly the
// port sequences the drivers send: multiplexer, range, conversion start, end-of-conversion bits,
// data registers, digital output, analog outputs, the comparator of the cards that convert by
// successive approximation in software, the printer-port nibble protocol, the scan list of the
// scanning card and the external clock of the externally clocked card.
//
// Every input carries a signal, given in levels of range 0 (the level a conversion in range 0
// would return); another range r returns zero0 - zeroOffset[r] + (v - zero0) * gain[r], where
// zero0 is the middle of the level span, cut to the converter's levels.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/io_bus/card_families.h"
#include "platform/io_bus/io_bus.h"

namespace plat {

struct SimSignal {
  enum Kind : uint8_t { constant, sine, square, noise, ownDa, extraDa };
  Kind kind = constant;
  double level = 0;      // constant level; the centre of sine, square and noise
  double amplitude = 0;  // peak deviation of sine, square and noise
  double frequency = 1;  // Hz, sine and square
  int output = 0;        // analog output looped back (ownDa, extraDa)
};

// Parses one signal: "2048", "sine:A@F[+C]", "square:A@F[+C]", "noise:A[+C]", "da:K", "xda:K".
// The centre C defaults to the middle of the level span given. False on a malformed text.
bool parseSimSignal(const std::string& text, int32_t levelMin, int32_t levelMax, SimSignal& out);

enum class SimFault : uint8_t {
  none,
  silent,     // never ends a conversion (the comparator of the software converters never answers)
  readsFF,    // ends conversions, but its data registers read 0xFF
};

struct SimCardSpec {
  int family = 0;
  uint16_t base = 0x220;
  int32_t levelMin = 0, levelMax = 4096;  // as the catalogue gives them; the top code is one less
  std::vector<double> gainFactor{1.0};
  std::vector<int> zeroOffset{0};
  int inputCount = 16;
  SimFault fault = SimFault::none;
  std::vector<SimSignal> inputs;  // input i takes inputs[i], missing ones read the zero level
  // The analog output card beside the converter card (0 = none).
  uint16_t extraDaBase = 0;
  bool extraDaIsPca1204 = false;
  int extraDaOutputs = 0;
  // The external sample clock of the ADAB family.
  double externalClockHz = 1000;
  // Status reads a conversion or scan takes before it ends.
  int busyReads = 2;
};

// A bus with one simulated card (and its extra analog output card); other ports read 0xFF.
class SimCardBus final : public IoBus {
 public:
  explicit SimCardBus(SimCardSpec spec);
  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint16_t in16(uint16_t port) override;
  void out16(uint16_t port, uint16_t value) override;

  SimCardSpec& spec() { return spec_; }
  // The level input `input` gives in range `range` now (what a conversion returns).
  int32_t levelOf(int input, int range);
  // Inspection for tests.
  int selectedInput() const { return input_; }
  int selectedRange() const { return range_; }
  uint8_t digitalOut() const { return digitalOut_; }
  int32_t ownDa(int k) const { return ownDa_[static_cast<std::size_t>(k & 7)]; }
  int32_t extraDa(int k) const { return extraDa_[static_cast<std::size_t>(k & 7)]; }
  int conversions() const { return conversions_; }

 private:
  bool onCard(uint16_t port) const;
  bool onExtra(uint16_t port) const;
  double signalValue(int input);
  int32_t topCode() const;

  // Conversion engine shared by all families.
  void startConversion();
  bool conversionBusy();  // one status read: counts down, latches the result when it ends

  uint8_t highBits() const;
  uint8_t readIsa(int off);
  void writeIsa(int off, uint8_t v);
  bool writeIsaQuirk(int off, uint8_t v);
  void writeAdabControl(int off, uint8_t v);
  void startOn(const cards::Registers& r, uint8_t v);
  uint8_t readSoftwareConverter(int off);
  void writeSoftwareConverter(int off, uint8_t v);
  uint8_t readPrinterPort(int off);
  void writePrinterPort(int off, uint8_t v);
  uint8_t readScanCard(int off);
  void writeScanCard(int off, uint8_t v);
  void writeExtra(int off, uint8_t v);
  void writeOwnDaByte(int k, bool high, uint8_t v, int shift);

  SimCardSpec spec_;
  std::mt19937 random_{12345};
  int input_ = 0, range_ = 0;
  uint8_t digitalOut_ = 0;
  std::array<int32_t, 8> ownDa_{}, extraDa_{};
  std::array<uint8_t, 8> daLow_{}, extraHigh_{};
  int busyLeft_ = 0;
  bool converting_ = false;
  bool ended_ = false;  // a conversion ended and its status was seen
  int32_t result_ = 0;
  int32_t nextResult_ = 0;
  int conversions_ = 0;
  // Family specifics.
  uint8_t lastStart_ = 0;
  int calibrationLeft_ = 0;
  int saCode_ = 0;
  bool continuous_ = false;
  bool armed_ = false;
  uint64_t nextEdge_ = 0;
  bool edgeSeen_ = false;
  // Printer port: data latch, control, the card's registers behind them.
  uint8_t ppData_ = 0, ppControl_ = 0;
  std::array<uint8_t, 8> ppReg_{};
  // Scan list.
  struct ListEntry {
    uint8_t value = 0, digitalOut = 0;
  };
  std::array<ListEntry, 64> list_{};
  int listIndex_ = 0, listCount_ = 0, listHighest_ = -1;
  uint8_t scanControl_ = 0;
  std::vector<uint16_t> scanWords_, pendingWords_;
  std::size_t scanRead_ = 0;
  bool scanLowNext_ = true;
  bool scanReady_ = false;
};

}  // namespace plat
