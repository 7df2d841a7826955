// The cards on the ISA bus that convert on their own: PCL 812/711 and PCA 1208 (family 0),
// ADAB (1), PCL 714 (2), PCL 818 (3), PCA 1215 (4), LPM 16 (7), PCA 1408 (10), DACPad 71 (13)
// and DT 2812 (14). Their registers, reset and single conversion are the family descriptions of
// platform/io_bus/card_families.h, run here step by step; the card tests and bursts follow.
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/clock.h"
#include "platform/io_bus/card_families.h"
#include "task/task.h"

namespace merak::detail {
namespace {

bool bitSet(int offset, uint8_t mask) { return (in(offset) & mask) != 0; }

void lpmReset() {
  out(1, 0);
  in(2);
  in(3);
}

using plat::cards::Family;
using plat::cards::Registers;
using plat::cards::Step;
using plat::cards::Value;

const Family& describe(int fam) { return *plat::cards::isaFamily(fam); }

// The digital output and analog output offsets of the family.
void setOffsets(int fam) {
  const Registers& r = describe(fam).registers;
  driver.digitalOutOffset = r.digitalOut;
  driver.daOffset = std::max<int>(r.da, 0);
}

uint32_t valueOf(const Value& v, uint16_t w) {
  switch (v.source) {
    case Value::controlWord: return ((w >> v.shift) & v.mask) + v.add;
    case Value::settling: return ((driver.settlingCount >> v.shift) & v.mask) + v.add;
    case Value::constant: break;
  }
  return v.add;
}

bool running(const Registers& r, uint8_t status) {
  const bool set = (status & r.endBits) != 0;
  return r.doneWhenSet ? !set : set;
}

// Waits for the end of a conversion; false (and the time-out noted) when it never comes.
template <class F>
bool waitEnd(F busy, uint32_t limit = kConversionPollLimit) {
  if (pollWhile(busy, limit)) return true;
  driver.conversionTimedOut = true;
  return false;
}


// Runs the steps of an operation for control word w; false when the end of the conversion
// never came. `status` keeps the last status read.
bool runSteps(const Family& f, std::span<const Step> steps, uint16_t w, uint8_t& status) {
  const Registers& r = f.registers;
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::write: out(s.offset, static_cast<uint8_t>(valueOf(s.value, w))); break;
      case Step::read: in(s.offset); break;
      case Step::readWord: inw(s.offset); break;
      case Step::readRepeat:
        for (uint32_t i = 0, n = valueOf(s.value, w); i < n; ++i) in(s.offset);
        break;
      case Step::settle: settle(valueOf(s.value, w)); break;
      case Step::settleLong: settle(valueOf(s.value, w), true); break;
      case Step::waitEnd:
        if (!waitEnd([&] { return running(r, status = in(r.status)); })) return false;
        break;
    }
  }
  return true;
}

// The level of the conversion that just ended, read from the data registers in their order.
int16_t readResult(const Registers& r, uint8_t status) {
  const plat::cards::DataRegisters& d = r.data;
  if (d.word >= 0) return static_cast<int16_t>(inw(d.word) >> d.wordShift);
  uint8_t high = 0, low = 0;
  if (d.highFromStatus) {
    high = status;
    low = in(d.low);
  } else if (d.highFirst) {
    high = in(d.high);
    low = in(d.low);
  } else {
    low = in(d.low);
    high = in(d.high);
  }
  return static_cast<int16_t>((((high - d.highBias) & d.highMask) << 8) | low);
}

}  // namespace

void resetIsa(int fam) {
  uint8_t status = 0;
  runSteps(describe(fam), describe(fam).reset, 0, status);
}

int testIsa(int fam) {
  uint16_t b = base();
  switch (fam) {
    case kFamilyPcl812:
    case kFamilyPca1408:
    case kFamilyPcl714: {
      setOffsets(fam);
      cardReset(b);
      out(10, 0);
      out(9, 0);
      if (fam == kFamilyPcl714) out(11, 1);
      else out(12, 0);
      bool ended = fam == kFamilyPcl812 ? pollWhile([] { return in(5) > 15; }, 300)
                                        : pollWhile([] { return in(5) >= 64; }, 300);
      if (!ended) return 1;
      int result = in(5) == 0xFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    case kFamilyAdab: {
      setOffsets(fam);
      out(11, 0xBF);
      out(10, 0);
      out(1, 0);
      out(0, 0xC0);
      out(15, 0x36);
      out(15, 0x70);
      out(1, 0x10);
      outw(2, 2048);
      outw(4, 2048);
      if (!pollWhile([] { return bitSet(10, 0x80); }, 200)) return 1;
      int result = inw(8) == 0xFFFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    case kFamilyPcl818: {
      setOffsets(fam);
      cardReset(b);
      out(0, 0);
      if (!pollWhile([] { return bitSet(8, 0x80); }, 300)) return 1;
      int result = in(0) == 0xFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    case kFamilyPca1215: {
      setOffsets(fam);
      driver.daOffset = converter.extraDaBase - b;  // its outputs are on the PCA 1204
      in(3);
      in(2);
      out(2, 0);
      if (!pollWhile([] { return bitSet(2, 0x80); }, 200)) return 1;
      int result = in(2) == 0xFF ? 2 : 0;
      in(3);
      if (converter.extraDaValid && daChannelCount > 0)
        for (int k = 0; k < extraDaChannels; ++k) {
          out(converter.extraDaBase - b + 2 * k, 0);
          out(converter.extraDaBase - b + 2 * k + 1, 8);
        }
      cardReset(b);
      return result;
    }
    case kFamilyLpm16: {
      setOffsets(fam);
      cardReset(b);
      out(0, 0x80);
      out(11, 0x30);
      lpmReset();
      out(8, 10);
      out(8, 0);
      if (!pollWhile([] { return !bitSet(0, 0x01); }, 2000)) return 1;
      uint8_t lo = in(2), hi = in(3);
      // A bus that floats answers every poll; its data shows it.
      if (lo == 0xFF && hi == 0xFF) return 2;
      out(7, 1);
      in(7);
      for (int i = 0; i < 16 && bitSet(0, 0x10); ++i) plat::delayMs(100);
      out(7, 0);
      lpmReset();
      return 0;
    }
    case kFamilyDacPad71: {
      setOffsets(fam);
      cardReset(b);
      out(12, 0);
      if (!pollWhile([] { return in(5) > 15; }, 300)) return 1;
      int result = in(0) == 0xFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    case kFamilyDt2812: {
      setOffsets(fam);
      out(0, 0x30);
      for (int i = 0; i < 300; ++i) in(0);
      cardReset(b);
      out(1, 0);
      if (!pollWhile([] { return !bitSet(0, 0x80); }, 300)) return 1;
      in(2);
      int result = in(3) == 0xFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    default: return 1;
  }
}

int16_t convertIsa(int fam, uint16_t w) {
  const Family* f = plat::cards::isaFamily(fam);
  if (!f) return 0;
  uint8_t status = 0;
  if (!runSteps(*f, f->convert, w, status)) return timedOut();
  return readResult(f->registers, status);
}

void burstIsa(int fam, uint16_t w, std::span<int16_t> dst) {
  auto l = static_cast<uint8_t>(w);
  uint16_t s = driver.settlingCount;
  std::size_t n = 0;
  // Every family's end of conversion, from its description; the last status read is kept.
  const Registers& r = describe(fam).registers;
  uint8_t status = 0;
  auto busy = [&] { return running(r, status = in(r.status)); };
  // A lost conversion ends the burst; the cells it did not reach read as lost too.
  auto finish = [&] {
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), timedOut());
  };
  switch (fam) {
    case kFamilyPcl812: {
      out(10, l);
      out(9, (w >> 5) & 7);
      uint8_t last = 0;
      for (uint16_t i = 0; i < s; ++i) last = in(12);
      for (; n < dst.size(); ++n) {
        out(12, last);
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(((in(5) << 8) & 0x0FFF) | in(4));
      }
      return;
    }
    case kFamilyAdab:
      out(0, l);
      settle(s, true);
      out(1, 0x90);
      inw(8);
      for (; n < dst.size(); ++n) {
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(inw(8));
      }
      out(1, 0x10);
      waitEnd(busy);
      inw(8);
      return;
    case kFamilyPcl714:
      out(10, l);
      out(11, 0);
      settle(s);
      for (; n < dst.size(); ++n) {
        out(11, 1);
        out(11, 0);
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(((in(5) << 8) & 0x3FFF) | in(4));
      }
      return;
    case kFamilyPcl818:
      // First and last multiplexer channel are both the input.
      out(2, static_cast<uint8_t>((w & 0x0F) * 0x11));
      out(1, (w >> 4) & 0x0F);
      settle(s);
      out(0, 0);
      for (; n < dst.size(); ++n) {
        if (!waitEnd(busy)) return finish();
        uint16_t u = inw(0);
        out(0, static_cast<uint8_t>(u));
        dst[n] = static_cast<int16_t>(u >> 4);
      }
      return;
    case kFamilyPca1215:
      for (; n < dst.size(); ++n) {
        out(2, l);
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(status << 8 | in(3));
      }
      return;
    case kFamilyLpm16:
      out(11, 0x30);
      lpmReset();
      out(0, static_cast<uint8_t>((w & 0x0F) | 0x80));
      out(8, static_cast<uint8_t>(s));
      out(8, 0);
      for (; n < dst.size(); ++n) {
        if (!waitEnd(busy)) return finish();
        out(8, 2);
        out(8, 0);
        dst[n] = static_cast<int16_t>(in(2) | in(3) << 8);
      }
      waitEnd(busy);
      lpmReset();
      return;
    case kFamilyPca1408:
      out(10, l & 0x0F);
      out(9, (w >> 4) & 0x0F);
      settle(s);
      for (; n < dst.size(); ++n) {
        out(12, 0);
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(((status - 32) & 0x3F) << 8 | in(4));
      }
      return;
    case kFamilyDacPad71:
      out(10, w & 7);
      out(9, (w >> 4) & 0x0C);
      out(10, static_cast<uint8_t>(((w >> 4) & 3) + 8));
      settle(s, true);
      for (; n < dst.size(); ++n) {
        out(12, 0);
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(in(5) << 8 | in(4));
      }
      return;
    case kFamilyDt2812:
      for (; n < dst.size(); ++n) {
        out(1, l);
        if (!waitEnd(busy)) return finish();
        dst[n] = static_cast<int16_t>(in(2) | in(3) << 8);
      }
      return;
    default: return;
  }
}

}  // namespace merak::detail
