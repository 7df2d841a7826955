#include "platform/io_bus/sim_cards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/clock.h"

namespace plat {
namespace {

// Family numbers as the catalogue gives them.
enum Family : int {
  kPcl812 = 0, kAdab = 1, kPcl714 = 2, kPcl818 = 3, kPca1215 = 4, kAdicom = 5, kPca1226 = 6,
  kLpm16 = 7, kEmmp = 8, kPca1408 = 10, kAdicomA = 11, kDas8 = 12, kDacPad = 13, kDt2812 = 14,
};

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
  int span = spec_.family == kEmmp || spec_.family == kDas8 ? 3 : 16;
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

uint16_t SimCardBus::dataWord() const { return static_cast<uint16_t>(result_); }

uint8_t SimCardBus::afterEnd(uint8_t value) const {
  return spec_.fault == SimFault::readsFF && ended_ ? 0xFF : value;
}

void SimCardBus::writeOwnDaByte(int k, bool high, uint8_t v, int shift) {
  auto i = static_cast<std::size_t>(k & 7);
  if (!high) {
    daLow_[i] = v;
    return;
  }
  ownDa_[i] = (daLow_[i] | v << 8) >> shift;
}

// ---- Ordinary ISA cards ----------------------------------------------------------------------
//
// PCL 812/711, PCA 1208 (family 0) and PCA 1408 (10):
//   off | read                          | write
//   4   | data low byte                 | output 0 low     (5: high, latches; 6/7 output 1)
//   5   | data high, busy bit 4 (10: 6) |
//   9   |                               | range
//   10  |                               | multiplexer input
//   11  |                               | mode (1 = software trigger)
//   12  | (read for settling)           | start conversion
//   13  |                               | digital output
// PCL 714 (2): as 812 with 14 bits, busy bit 6, start on a rising bit 0 of port 11, no range.
// PCL 818 (3): 0 data low (bits 0-3 channel) / start; 1 data high / range; 2 multiplexer
//   (first channel in bits 0-3); 3 digital output; 4..7 outputs (value << 4); 8 status, busy bit 7.
// PCA 1215 (4): 2 status (busy bits 4-7, data bits 11-8) / input and start; 3 data low / digital out.
// ADICOM 1216 (5), 1216A (11): 1 comparator bit 0 / DAC low byte; 2 multiplexer and DAC high
//   nibble; 3 (11 only) output in two 6-bit halves, bit 6 marking the high half.
// ADAB (1): 0 input and gain (bits 6-7 = 3 - gain); 1 control (0x10 convert, 0x90 continuous,
//   0x30 arm the external clock, 0 stop); 2..5 outputs; 6 digital output; 8/9 data word;
//   10 status (busy bit 7, clock edge bit 1) / acknowledge.
// LPM 16 (7): 0 status (done bit 0, calibrating bit 4) / input (bit 7 set); 1 reset of the done
//   flag; 2/3 data (two's complement); 4 digital output; 7 calibrate; 8 start on 0 after non-zero.
// DACPad 71 (13): 4/5 data (busy bit 4 of 5); 9 range bits 2-3; 10 input, or range bits 0-1 with
//   bit 3 set; 12 start; 13 digital output.
// DT 2812 (14): 0 status, done bit 7 / control; 1 input, range bits 6-7, start; 2/3 data;
//   2..5 outputs; 6 digital output.

uint8_t SimCardBus::readIsa(int off) {
  bool ff = spec_.fault == SimFault::readsFF && ended_;
  auto data = [&](int shift) { return ff ? uint8_t{0xFF} : static_cast<uint8_t>(dataWord() >> shift); };
  switch (spec_.family) {
    case kPcl812:
    case kPca1408:
    case kPcl714: {
      if (off == 4) return data(0);
      if (off != 5) return ff ? 0xFF : 0x00;
      bool busy = conversionBusy();
      if (ff) return 0xFF;
      if (spec_.family == kPcl812) return busy ? 0x10 : static_cast<uint8_t>((result_ >> 8) & 0x0F);
      uint8_t high = spec_.family == kPca1408 ? static_cast<uint8_t>(((result_ >> 8) + 32) & 0x3F)
                                              : static_cast<uint8_t>((result_ >> 8) & 0x3F);
      return busy ? uint8_t{0x40} : high;
    }
    case kPcl818:
      if (off == 0) return ff ? 0xFF : static_cast<uint8_t>(((result_ << 4) & 0xF0) | (input_ & 0x0F));
      if (off == 1) return ff ? 0xFF : static_cast<uint8_t>(result_ >> 4);
      if (off == 8) {
        bool busy = conversionBusy();
        return ff ? 0xFF : (busy ? 0x80 : 0x00);
      }
      return ff ? 0xFF : 0x00;
    case kPca1215:
      if (off == 2) {
        bool busy = conversionBusy();
        return ff ? 0xFF : (busy ? 0x80 : static_cast<uint8_t>((result_ >> 8) & 0x0F));
      }
      if (off == 3) return data(0);
      return ff ? 0xFF : 0x00;
    case kAdicom:
    case kAdicomA: {
      if (off != 1) return 0x00;
      if (spec_.fault == SimFault::readsFF) return 0xFF;
      if (spec_.fault == SimFault::silent) return 0x01;
      return levelOf(input_, 0) < saCode_ ? 0x01 : 0x00;
    }
    case kAdab:
      if (off == 8 || off == 9) {
        uint8_t v = data(off == 8 ? 0 : 8);
        if (off == 9 && continuous_) startConversion();
        return v;
      }
      if (off == 10) {
        bool busy = conversionBusy();
        edgeSeen_ = armed_ && clock().now() >= nextEdge_;
        return ff ? 0xFF : static_cast<uint8_t>((busy ? 0x80 : 0) | (edgeSeen_ ? 0x02 : 0));
      }
      return ff ? 0xFF : 0x00;
    case kLpm16:
      if (off == 0) {
        bool busy = conversionBusy();
        uint8_t v = static_cast<uint8_t>((!busy && ended_ ? 0x01 : 0) | (calibrationLeft_ > 0 ? 0x10 : 0));
        if (calibrationLeft_ > 0) --calibrationLeft_;
        return ff ? 0xFF : v;
      }
      if (off == 2) return data(0);
      if (off == 3) return data(8);
      return ff ? 0xFF : 0x00;
    case kDacPad:
      if (off == 4) return data(0);
      if (off == 5) {
        bool busy = conversionBusy();
        return ff ? 0xFF : (busy ? 0x10 : static_cast<uint8_t>((result_ >> 8) & 0x0F));
      }
      return ff ? 0xFF : 0x00;
    case kDt2812:
      if (off == 0) {
        bool busy = conversionBusy();
        return ff ? 0xFF : (!busy && ended_ ? 0x80 : 0x00);
      }
      if (off == 2) return data(0);
      if (off == 3) return data(8);
      return ff ? 0xFF : 0x00;
    default: return 0xFF;
  }
}

void SimCardBus::writeIsa(int off, uint8_t v) {
  switch (spec_.family) {
    case kPcl812:
    case kPca1408:
      if (off >= 4 && off <= 7) writeOwnDaByte((off - 4) / 2, off & 1, v, 0);
      else if (off == 9) range_ = spec_.family == kPcl812 ? (v & 7) : (v & 0x0F);
      else if (off == 10) input_ = v & 0x1F;
      else if (off == 12) startConversion();
      else if (off == 13) digitalOut_ = v;
      return;
    case kPcl714:
      if (off >= 4 && off <= 7) writeOwnDaByte((off - 4) / 2, off & 1, v, 0);
      else if (off == 10) input_ = v & 0x0F;
      else if (off == 11) {
        if ((v & 1) && !(lastB8_ & 1)) startConversion();
        lastB8_ = v;
      } else if (off == 13) digitalOut_ = v;
      return;
    case kPcl818:
      if (off == 0) startConversion();
      else if (off == 1) range_ = v & 0x0F;
      else if (off == 2) input_ = v & 0x0F;
      else if (off == 3) digitalOut_ = v;
      else if (off >= 4 && off <= 7) writeOwnDaByte((off - 4) / 2, off & 1, v, 4);
      return;
    case kPca1215:
      if (off == 2) {
        input_ = v & 0x0F;
        startConversion();
      } else if (off == 3) {
        digitalOut_ = v;
      }
      return;
    case kAdicom:
    case kAdicomA:
      if (off == 1) saCode_ = (saCode_ & 0xF00) | v;
      else if (off == 2) {
        input_ = v >> 4;
        saCode_ = (saCode_ & 0xFF) | (v & 0x0F) << 8;
      } else if (off == 3 && spec_.family == kAdicomA) {
        if (v & 0x40) ownDa_[0] = (ownDa_[0] & 0x3F) | (v & 0x3F) << 6;
        else ownDa_[0] = (ownDa_[0] & 0xFC0) | (v & 0x3F);
      }
      return;
    case kAdab:
      if (off == 0) {
        input_ = v & 0x3F;
        int gain = 3 - (v >> 6);
        range_ = gain < static_cast<int>(spec_.gainFactor.size()) ? gain : 0;
      } else if (off == 1) {
        continuous_ = v == 0x90;
        if (v == 0x30) {
          // The clock runs on its own; arming only lets its edges through.
          if (nextEdge_ == 0) nextEdge_ = clock().now() + static_cast<uint64_t>(kPitHz / spec_.externalClockHz);
          armed_ = true;
        } else {
          armed_ = false;
        }
        if (v == 0x10 || v == 0x90) startConversion();
      } else if (off >= 2 && off <= 5) {
        writeOwnDaByte((off - 2) / 2, off & 1, v, 0);
      } else if (off == 6) {
        digitalOut_ = v;
      } else if (off == 10 && (v & 0x10) && edgeSeen_) {
        uint64_t period = static_cast<uint64_t>(kPitHz / spec_.externalClockHz);
        nextEdge_ += std::max<uint64_t>(period, 1);
        uint64_t now = clock().now();
        if (nextEdge_ + period < now) nextEdge_ = now;  // a host far behind loses edges, as a card would
        edgeSeen_ = false;
      }
      return;
    case kLpm16:
      if (off == 0 && (v & 0x80)) input_ = v & 0x0F;
      else if (off == 1) ended_ = false;
      else if (off == 4) digitalOut_ = v;
      else if (off == 7 && v == 1) calibrationLeft_ = 3;
      else if (off == 8) {
        if (v == 0 && lastB8_ != 0) startConversion();
        lastB8_ = v;
      }
      return;
    case kDacPad:
      if (off == 9) range_ = (range_ & 3) | (v & 0x0C);
      else if (off == 10) {
        if (v & 8) range_ = (range_ & 0x0C) | (v & 3);
        else input_ = v & 7;
      } else if (off == 12) startConversion();
      else if (off == 13) digitalOut_ = v;
      return;
    case kDt2812:
      if (off == 1) {
        input_ = v & 0x0F;
        range_ = (v >> 6) & 3;
        startConversion();
      } else if (off >= 2 && off <= 5) {
        writeOwnDaByte((off - 2) / 2, off & 1, v, 0);
      } else if (off == 6) {
        digitalOut_ = v;
      }
      return;
    default: return;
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
  bool ff = spec_.fault == SimFault::readsFF && ended_;
  if (off == 0) return ppData_;
  if (off == 2) return ppControl_;
  bool busy = conversionBusy();
  // A broken cable still shows the busy line, but every data line reads 1.
  if (ff) return 0x7F;
  int shift = (ppControl_ & 3) == 2 ? 8 : (ppControl_ & 3) == 1 ? 4 : 0;
  int nibble = (result_ >> shift) & 0x0F;
  return static_cast<uint8_t>((busy ? 0x80 : 0) | nibble << 3);
}

void SimCardBus::writePrinterPort(int off, uint8_t v) {
  if (off == 0) {
    ppData_ = v;
    return;
  }
  if (off != 2) return;
  bool strobe = (v & 8) && !(ppControl_ & 8);
  ppControl_ = v;
  if (!strobe) return;
  int reg = v & 7;
  ppReg_[static_cast<std::size_t>(reg)] = ppData_;
  switch (reg) {
    case 0:
      input_ = ppData_ & 0x0F;
      range_ = ppData_ >> 4;
      break;
    case 1: startConversion(); break;
    case 2: digitalOut_ = ppData_; break;
    case 5: ownDa_[0] = ppReg_[4] | (ppReg_[5] & 0x0F) << 8; break;
    case 7: ownDa_[1] = ppReg_[6] | (ppReg_[7] & 0x0F) << 8; break;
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
  bool ff = spec_.fault == SimFault::readsFF && ended_;
  if (off == 2) {
    bool was = converting_;
    bool busy = conversionBusy();
    if (was && !busy) {
      scanWords_ = std::move(pendingWords_);
      scanRead_ = 0;
      scanLowNext_ = true;
    }
    if (was && !busy) scanReady_ = true;
    if (ff) return 0xFF;
    if (busy) return 0x01;
    return scanReady_ ? 0x02 : 0x00;
  }
  if (off == 3) {
    scanReady_ = false;
    return ff ? 0xFF : 0x00;
  }
  if (off == 0) {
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
  if (off == 0) {
    auto& e = list_[static_cast<std::size_t>(listIndex_)];
    if (scanControl_ == 0x60) e.digitalOut = v;
    else if (scanControl_ == 0x40) e.value = v;
    listHighest_ = std::max(listHighest_, listIndex_);
  } else if (off == 1) {
    listIndex_ = v & 0x3F;
  } else if (off == 2) {
    scanControl_ = v;
    if (v != 0x11) return;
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
  } else if (off == 3) {
    listCount_ = listHighest_ + 1;
    listHighest_ = -1;
  } else if (off >= 4 && off <= 7) {
    writeOwnDaByte((off - 4) / 2, off & 1, v, 0);
  } else if (off == 12) {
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
  if (spec_.family == kEmmp || spec_.family == kDas8) return readPrinterPort(off);
  if (spec_.family == kPca1226) return readScanCard(off);
  return readIsa(off);
}

void SimCardBus::out8(uint16_t port, uint8_t value) {
  if (onExtra(port)) {
    writeExtra(port - spec_.extraDaBase, value);
    return;
  }
  if (!onCard(port)) return;
  int off = port - spec_.base;
  if (spec_.family == kEmmp || spec_.family == kDas8) writePrinterPort(off, value);
  else if (spec_.family == kPca1226) writeScanCard(off, value);
  else writeIsa(off, value);
}

uint16_t SimCardBus::in16(uint16_t port) { return IoBus::in16(port); }
void SimCardBus::out16(uint16_t port, uint16_t value) { IoBus::out16(port, value); }

}  // namespace plat
