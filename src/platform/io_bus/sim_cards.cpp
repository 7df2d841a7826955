#include "platform/io_bus/sim_cards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/clock.h"
#include "platform/io_bus/card_families.h"

namespace plat {
namespace {

bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return *end == '\0' && std::isfinite(out);
}

}  // namespace

bool parseSimSignal(const std::string& text, int32_t levelMin, int32_t levelMax, SimSignal& out) {
  SimSignal s;
  s.level = (levelMin + levelMax) / 2;
  auto colon = text.find(':');
  if (colon == std::string::npos) {
    s.kind = SimSignal::constant;
    return parseNumber(text, s.level) && (out = s, true);
  }
  std::string kind = text.substr(0, colon), rest = text.substr(colon + 1);
  if (kind == "da" || kind == "xda") {
    double k;
    if (!parseNumber(rest, k) || k < 0 || k > 7 || k != std::floor(k)) return false;
    s.kind = kind == "da" ? SimSignal::ownDa : SimSignal::extraDa;
    s.output = static_cast<int>(k);
    out = s;
    return true;
  }
  auto plus = rest.find('+', 1);
  if (plus != std::string::npos) {
    if (!parseNumber(rest.substr(plus + 1), s.level)) return false;
    rest = rest.substr(0, plus);
  }
  if (kind == "noise") {
    s.kind = SimSignal::noise;
    if (!parseNumber(rest, s.amplitude)) return false;
  } else if (kind == "sine" || kind == "square") {
    s.kind = kind == "sine" ? SimSignal::sine : SimSignal::square;
    auto at = rest.find('@');
    if (at == std::string::npos || !parseNumber(rest.substr(0, at), s.amplitude) ||
        !parseNumber(rest.substr(at + 1), s.frequency) || s.frequency <= 0)
      return false;
  } else {
    return false;
  }
  out = s;
  return true;
}

SimCardBus::SimCardBus(SimCardSpec spec) : spec_(std::move(spec)) {
  if (spec_.gainFactor.empty()) spec_.gainFactor = {1.0};
  spec_.zeroOffset.resize(spec_.gainFactor.size(), 0);
  spec_.busyReads = std::max(1, spec_.busyReads);
}

int32_t SimCardBus::topCode() const { return spec_.levelMax - 1; }

double SimCardBus::signalValue(int input) {
  double zero = (spec_.levelMin + spec_.levelMax) / 2;
  if (input < 0 || input >= spec_.inputCount || input >= static_cast<int>(spec_.inputs.size()))
    return zero;
  const SimSignal& s = spec_.inputs[static_cast<std::size_t>(input)];
  double t = pitToSeconds(clock().now());
  double phase = std::sin(2 * std::numbers::pi * s.frequency * t);
  switch (s.kind) {
    case SimSignal::constant: return s.level;
    case SimSignal::sine: return s.level + s.amplitude * phase;
    case SimSignal::square: return s.level + (phase >= 0 ? s.amplitude : -s.amplitude);
    case SimSignal::noise:
      return s.level + std::uniform_real_distribution<double>(-s.amplitude, s.amplitude)(random_);
    case SimSignal::ownDa: return ownDa_[static_cast<std::size_t>(s.output)];
    case SimSignal::extraDa: return extraDa_[static_cast<std::size_t>(s.output)];
  }
  return zero;
}

int32_t SimCardBus::levelOf(int input, int range) {
  std::size_t r = range >= 0 && range < static_cast<int>(spec_.gainFactor.size())
                      ? static_cast<std::size_t>(range)
                      : 0;
  double zero = (spec_.levelMin + spec_.levelMax) / 2;
  double v = signalValue(input);
  double level = zero - spec_.zeroOffset[r] + (v - zero) * spec_.gainFactor[r];
  level = std::clamp(std::nearbyint(level), static_cast<double>(spec_.levelMin),
                     static_cast<double>(topCode()));
  return static_cast<int32_t>(level);
}

bool SimCardBus::onCard(uint16_t port) const {
  int span = spec_.family == cards::emmp1208 || spec_.family == cards::das8 ? 3 : 16;
  return port >= spec_.base && port < spec_.base + span;
}

bool SimCardBus::onExtra(uint16_t port) const {
  return spec_.extraDaOutputs > 0 && port >= spec_.extraDaBase &&
         port < spec_.extraDaBase + 2 * spec_.extraDaOutputs;
}

// ---- Conversion engine -----------------------------------------------------------------------

void SimCardBus::startConversion() {
  converting_ = true;
  ended_ = false;
  busyLeft_ = spec_.busyReads;
  nextResult_ = levelOf(input_, range_);
  ++conversions_;
}

bool SimCardBus::conversionBusy() {
  if (!converting_) return false;
  if (spec_.fault == SimFault::silent) return true;
  if (--busyLeft_ > 0) return true;
  converting_ = false;
  result_ = nextResult_;
  ended_ = true;
  return false;
}

void SimCardBus::writeOwnDaByte(int k, bool high, uint8_t v, int shift) {
  auto i = static_cast<std::size_t>(k & 7);
  if (!high) {
    daLow_[i] = v;
    return;
  }
  ownDa_[i] = (daLow_[i] | v << 8) >> shift;
}

// ---- Cards that convert on their own -----------------------------------------------------------
//
// Their registers are the family descriptions the driver runs (card_families.h): the input and
// range fields, the start register, the status with its end-of-conversion bits, the data
// registers, the digital output and the analog outputs. What a description does not say is
// here, family by family: the ADAB control codes and external clock, the LPM 16 done flag and
// calibration, the DACPad range in two parts.

namespace {
const cards::Registers& registersOf(int family) { return cards::isaFamily(family)->registers; }
}  // namespace

uint8_t SimCardBus::highBits() const {
  const cards::DataRegisters& d = registersOf(spec_.family).data;
  return static_cast<uint8_t>(((result_ >> 8) + d.highBias) & d.highMask);
}

uint8_t SimCardBus::readIsa(int off) {
  const cards::Registers& r = registersOf(spec_.family);
  const cards::DataRegisters& d = r.data;
  // A card that reads 0xFF does so from the read after the one that saw its conversion end.
  const bool ff = spec_.fault == SimFault::readsFF && ended_;
  uint8_t v = 0;
  if (off == r.status) {
    const bool busy = conversionBusy();
    const bool flag = r.doneWhenSet ? !busy && ended_ : busy;
    v = flag ? r.endBits : 0;
    if (!busy && off == d.high) v |= highBits();
    if (spec_.family == cards::lpm16 && calibrationLeft_ > 0) {
      v |= 0x10;  // calibrating
      --calibrationLeft_;
    }
    if (spec_.family == cards::adab) {
      edgeSeen_ = armed_ && clock().now() >= nextEdge_;
      if (edgeSeen_) v |= 0x02;  // an edge of the external clock
    }
  } else if (off == d.low) {
    v = static_cast<uint8_t>(result_);
  } else if (off == d.high) {
    v = highBits();
  } else if (d.word >= 0 && (off == d.word || off == d.word + 1)) {
    const auto word = static_cast<uint16_t>(result_ << d.wordShift | (input_ & ((1 << d.wordShift) - 1)));
    v = static_cast<uint8_t>(off == d.word ? word : word >> 8);
    if (off == d.word + 1 && continuous_) startConversion();
  }
  return ff ? 0xFF : v;
}

// The ADAB control register: 0x10 converts once, 0x90 continuously, 0x30 arms the external
// clock; the status register takes the acknowledge of a clock edge.
void SimCardBus::writeAdabControl(int off, uint8_t v) {
  if (off == 1) {
    continuous_ = v == 0x90;
    if (v == 0x30) {
      // The clock runs on its own; arming only lets its edges through.
      if (nextEdge_ == 0) nextEdge_ = clock().now() + static_cast<uint64_t>(kPitHz / spec_.externalClockHz);
      armed_ = true;
    } else {
      armed_ = false;
    }
    if (v == 0x10 || v == 0x90) startConversion();
  } else if ((v & 0x10) && edgeSeen_) {
    uint64_t period = static_cast<uint64_t>(kPitHz / spec_.externalClockHz);
    nextEdge_ += std::max<uint64_t>(period, 1);
    uint64_t now = clock().now();
    if (nextEdge_ + period < now) nextEdge_ = now;  // a host far behind loses edges, as a card would
    edgeSeen_ = false;
  }
}

// The family's own quirks of a write; true when the write is fully taken.
bool SimCardBus::writeIsaQuirk(int off, uint8_t v) {
  const cards::Registers& r = registersOf(spec_.family);
  switch (spec_.family) {
    case cards::adab:
      if (off == r.start || off == r.status) {
        writeAdabControl(off, v);
        return true;
      }
      if (off == r.range.offset) {
        int gain = 3 - (v >> r.range.shift);  // stored as 3 - gain index
        range_ = gain < static_cast<int>(spec_.gainFactor.size()) ? gain : 0;
        input_ = (v >> r.input.shift) & r.input.mask;
        return true;
      }
      return false;
    case cards::lpm16:
      if (off == r.input.offset) {
        if (v & 0x80) input_ = v & r.input.mask;
        return true;
      }
      if (off == 1) ended_ = false;
      else if (off == 7 && v == 1) calibrationLeft_ = 3;
      return off == 1 || off == 7;
    case cards::dacPad71:
      if (off == r.range.offset) {
        range_ = (range_ & 3) | (v & r.range.mask);
        return true;
      }
      if (off == r.input.offset && (v & 8)) {
        range_ = (range_ & 0x0C) | (v & 3);
        return true;
      }
      return false;
    default: return false;
  }
}

void SimCardBus::startOn(const cards::Registers& r, uint8_t v) {
  switch (r.startKind) {
    case cards::StartKind::risingBit0:
      if ((v & 1) && !(lastStart_ & 1)) startConversion();
      break;
    case cards::StartKind::zeroAfterNonZero:
      if (v == 0 && lastStart_ != 0) startConversion();
      break;
    default: startConversion(); break;
  }
  lastStart_ = v;
}

void SimCardBus::writeIsa(int off, uint8_t v) {
  if (writeIsaQuirk(off, v)) return;
  const cards::Registers& r = registersOf(spec_.family);
  if (off == r.digitalOut) {
    digitalOut_ = v;
    return;
  }
  if (r.da >= 0 && off >= r.da && off < r.da + 4) {
    writeOwnDaByte((off - r.da) / 2, (off - r.da) & 1, v, r.daShift);
    return;
  }
  if (off == r.input.offset) input_ = (v >> r.input.shift) & r.input.mask;
  if (off == r.range.offset) range_ = (v >> r.range.shift) & r.range.mask;
  if (off == r.start) startOn(r, v);
}

// ---- Software converters (ADICOM 1216, 1216A) ---------------------------------------------------
// A 12-bit DAC and a comparator: the comparator reads 1 while the input lies below the code.

uint8_t SimCardBus::readSoftwareConverter(int off) {
  namespace sa = cards::successiveApproximation;
  if (off != sa::comparator) return 0x00;
  if (spec_.fault == SimFault::readsFF) return 0xFF;
  if (spec_.fault == SimFault::silent) return 0x01;
  return levelOf(input_, 0) < saCode_ ? 0x01 : 0x00;
}

void SimCardBus::writeSoftwareConverter(int off, uint8_t v) {
  namespace sa = cards::successiveApproximation;
  if (off == sa::dacLow) {
    saCode_ = (saCode_ & 0xF00) | v;
  } else if (off == sa::dacHigh) {
    input_ = v >> 4;
    saCode_ = (saCode_ & 0xFF) | (v & 0x0F) << 8;
  } else if (off == sa::output && spec_.family == cards::adicom1216A) {
    if (v & sa::outputHighHalf) ownDa_[0] = (ownDa_[0] & 0x3F) | (v & 0x3F) << 6;
    else ownDa_[0] = (ownDa_[0] & 0xFC0) | (v & 0x3F);
  }
}

// ---- Printer-port cards (EMMP 1208, DAS 8) ---------------------------------------------------
//
//   off | read                                   | write
//   0   | data latch                             | data
//   1   | status: busy bit 7, a data nibble in bits 3-6 (control 2: bits 11-8, 1: 7-4, 0: 3-0)
//   2   | control                                | control: bits 0-2 register, rising bit 3 latches
// Registers: 0 input (bits 0-3) and gain (4-7), 1 start, 2 digital output, 3 initialisation, 4/5 output 0, 6/7 output 1.

uint8_t SimCardBus::readPrinterPort(int off) {
  namespace pp = cards::printerPort;
  bool ff = spec_.fault == SimFault::readsFF && ended_;
  if (off == pp::data) return ppData_;
  if (off == pp::control) return ppControl_;
  bool busy = conversionBusy();
  // A broken cable still shows the busy line, but every data line reads 1.
  if (ff) return 0x7F;
  const int shown = ppControl_ & 3;
  int shift = shown == pp::nibbleHigh ? 8 : shown == pp::nibbleMiddle ? 4 : 0;
  int nibble = (result_ >> shift) & 0x0F;
  return static_cast<uint8_t>((busy ? pp::busy : 0) | nibble << pp::nibbleShift);
}

void SimCardBus::writePrinterPort(int off, uint8_t v) {
  namespace pp = cards::printerPort;
  if (off == pp::data) {
    ppData_ = v;
    return;
  }
  if (off != pp::control) return;
  bool strobe = (v & pp::strobe) && !(ppControl_ & pp::strobe);
  ppControl_ = v;
  if (!strobe) return;
  int reg = v & 7;
  ppReg_[static_cast<std::size_t>(reg)] = ppData_;
  switch (reg) {
    case pp::regInput:
      input_ = ppData_ & 0x0F;
      range_ = ppData_ >> 4;
      break;
    case pp::regStart: startConversion(); break;
    case pp::regDigitalOut: digitalOut_ = ppData_; break;
    case pp::regOutput0 + 1: ownDa_[0] = ppReg_[pp::regOutput0] | (ppReg_[pp::regOutput0 + 1] & 0x0F) << 8; break;
    case pp::regOutput1 + 1: ownDa_[1] = ppReg_[pp::regOutput1] | (ppReg_[pp::regOutput1 + 1] & 0x0F) << 8; break;
    default: break;
  }
}

// ---- The scanning card (PCA 1226) --------------------------------------------------------------
//
//   off | read                                     | write
//   0   | result bytes, low then high, last list   | list data (control 0x60: digital output,
//       | position first                           | 0x40: entry = input, range bit 4, class 6-7)
//   1   |                                          | list index
//   2   | status: bit 0 scanning, bit 1 data ready | control (0x11 start a scan)
//   3   | acknowledge                              | end of list
//   4.. | outputs (low, high); 12 digital output

uint8_t SimCardBus::readScanCard(int off) {
  namespace sc = cards::scanCard;
  bool ff = spec_.fault == SimFault::readsFF && ended_;
  if (off == sc::p2) {
    bool was = converting_;
    bool busy = conversionBusy();
    if (was && !busy) {
      scanWords_ = std::move(pendingWords_);
      scanRead_ = 0;
      scanLowNext_ = true;
    }
    if (was && !busy) scanReady_ = true;
    if (ff) return 0xFF;
    if (busy) return sc::scanning;
    return scanReady_ ? sc::dataReady : 0x00;
  }
  if (off == sc::p3) {
    scanReady_ = false;
    return ff ? 0xFF : 0x00;
  }
  if (off == sc::p0) {
    if (ff) return 0xFF;
    if (scanRead_ >= scanWords_.size()) return 0;
    uint16_t w = scanWords_[scanRead_];
    uint8_t v = scanLowNext_ ? static_cast<uint8_t>(w) : static_cast<uint8_t>(w >> 8);
    if (!scanLowNext_) ++scanRead_;
    scanLowNext_ = !scanLowNext_;
    return v;
  }
  return ff ? 0xFF : 0x00;
}

void SimCardBus::writeScanCard(int off, uint8_t v) {
  namespace sc = cards::scanCard;
  if (off == sc::p0) {
    auto& e = list_[static_cast<std::size_t>(listIndex_)];
    if (scanControl_ == sc::listDigitalOut) e.digitalOut = v;
    else if (scanControl_ == sc::listEntry) e.value = v;
    listHighest_ = std::max(listHighest_, listIndex_);
  } else if (off == sc::p1) {
    listIndex_ = v & 0x3F;
  } else if (off == sc::p2) {
    scanControl_ = v;
    if (v != sc::startScan) return;
    // The words of the finished scan stay readable while the next one converts.
    converting_ = true;
    busyLeft_ = spec_.busyReads;
    ++conversions_;
    std::vector<uint16_t> words;
    for (int i = listCount_ - 1; i >= 0; --i) {
      const ListEntry& e = list_[static_cast<std::size_t>(i)];
      digitalOut_ = e.digitalOut;
      words.push_back(static_cast<uint16_t>(levelOf(e.value & 0x0F, (e.value >> 4) & 3)));
    }
    pendingWords_ = std::move(words);
  } else if (off == sc::p3) {
    listCount_ = listHighest_ + 1;
    listHighest_ = -1;
  } else if (off >= sc::da && off < sc::da + 4) {
    writeOwnDaByte((off - sc::da) / 2, off & 1, v, 0);
  } else if (off == sc::digitalOut) {
    digitalOut_ = v;
  }
}

// ---- The extra analog output card -------------------------------------------------------------
// PCL 726: output k high nibble at +2k, low byte at +2k+1 (latches). PCA 1204: low byte at +2k,
// high nibble at +2k+1 (latches).

void SimCardBus::writeExtra(int off, uint8_t v) {
  auto k = static_cast<std::size_t>(off / 2);
  bool second = off & 1;
  if (!second) {
    extraHigh_[k] = v;
    return;
  }
  if (spec_.extraDaIsPca1204) extraDa_[k] = extraHigh_[k] | (v & 0x0F) << 8;
  else extraDa_[k] = (extraHigh_[k] & 0x0F) << 8 | v;
}

// ---- Bus ---------------------------------------------------------------------------------------

uint8_t SimCardBus::in8(uint16_t port) {
  if (!onCard(port)) return 0xFF;
  int off = port - spec_.base;
  if (spec_.family == cards::emmp1208 || spec_.family == cards::das8) return readPrinterPort(off);
  if (spec_.family == cards::pca1226) return readScanCard(off);
  if (!cards::isaFamily(spec_.family)) return readSoftwareConverter(off);
  return readIsa(off);
}

void SimCardBus::out8(uint16_t port, uint8_t value) {
  if (onExtra(port)) {
    writeExtra(port - spec_.extraDaBase, value);
    return;
  }
  if (!onCard(port)) return;
  int off = port - spec_.base;
  if (spec_.family == cards::emmp1208 || spec_.family == cards::das8) writePrinterPort(off, value);
  else if (spec_.family == cards::pca1226) writeScanCard(off, value);
  else if (!cards::isaFamily(spec_.family)) writeSoftwareConverter(off, value);
  else writeIsa(off, value);
}

uint16_t SimCardBus::in16(uint16_t port) { return IoBus::in16(port); }
void SimCardBus::out16(uint16_t port, uint16_t value) { IoBus::out16(port, value); }

}  // namespace plat
