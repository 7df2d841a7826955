// The cards on the ISA bus that convert on their own: PCL 812/711 and PCA 1208 (family 0),
// ADAB (1), PCL 714 (2), PCL 818 (3), PCA 1215 (4), LPM 16 (7), PCA 1408 (10), DACPad 71 (13)
// and DT 2812 (14). Their registers, reset, card test and single conversion are the family
// descriptions of platform/io_bus/card_families.h, run here step by step; the bursts follow as
// code, waiting on the end-of-conversion bits of the same descriptions.
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/clock.h"
#include "platform/io_bus/card_families.h"
#include "task/task.h"

namespace merak::detail {
namespace {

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


// What a run of steps came to: stopped 1 when a wait or poll ran out, 2 when the data were
// found unreadable at once; unreadable when a check read 0xFF. `status` is the last status read.
struct Outcome {
  int stopped = 0;
  bool unreadable = false;
  uint8_t status = 0;
};

// The PCA 1204 beside a PCA 1215 starts with every output at mid-scale.
void extraOutputsToMidScale() {
  if (!converter.extraDaValid || task.daChannelCount <= 0) return;
  const int first = converter.extraDaBase - base();
  for (int k = 0; k < extraDaChannels; ++k) {
    out(first + 2 * k, 0);
    out(first + 2 * k + 1, 8);
  }
}

// One step of a test; false when the test ends here (the outcome says how).
bool runTestStep(const Step& s, Outcome& o) {
  const auto v = static_cast<uint8_t>(s.value.add);
  switch (s.kind) {
    case Step::writeWord: outw(s.offset, s.value.add); return true;
    case Step::resetCard: cardReset(base()); return true;
    case Step::pollWhileAbove:
      if (pollWhile([&] { return in(s.offset) > v; }, s.limit)) return true;
      break;
    case Step::pollWhileSet:
      if (pollWhile([&] { return (in(s.offset) & v) != 0; }, s.limit)) return true;
      break;
    case Step::pollUntilSet:
      if (pollWhile([&] { return (in(s.offset) & v) == 0; }, s.limit)) return true;
      break;
    case Step::failIfFF: o.unreadable = o.unreadable || in(s.offset) == 0xFF; return true;
    case Step::failIfWordFF: o.unreadable = o.unreadable || inw(s.offset) == 0xFFFF; return true;
    case Step::failIfPairFF: {
      const uint8_t first = in(s.offset), second = in(v);
      if (first != 0xFF || second != 0xFF) return true;
      o.stopped = 2;
      return false;
    }
    case Step::calibrate:
      for (int i = 0; i < s.limit && (in(s.offset) & v) != 0; ++i) plat::delayMs(100);
      return true;
    case Step::extraOutputsMid: extraOutputsToMidScale(); return true;
    default: return true;
  }
  o.stopped = 1;
  return false;
}

// Runs the steps of an operation for control word w; false when it stopped early.
bool runSteps(const Family& f, std::span<const Step> steps, uint16_t w, Outcome& o) {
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
        if (!waitEnd([&] { return running(r, o.status = in(r.status)); })) {
          o.stopped = 1;
          return false;
        }
        break;
      default:
        if (!runTestStep(s, o)) return false;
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
  Outcome o;
  runSteps(describe(fam), describe(fam).reset, 0, o);
}

int testIsa(int fam) {
  const Family* f = plat::cards::isaFamily(fam);
  if (!f) return 1;
  setOffsets(fam);
  if (fam == kFamilyPca1215) driver.daOffset = converter.extraDaBase - base();  // outputs on the PCA 1204
  Outcome o;
  if (!runSteps(*f, f->test, 0, o)) return o.stopped;
  return o.unreadable ? 2 : 0;
}

int16_t convertIsa(int fam, uint16_t w) {
  const Family* f = plat::cards::isaFamily(fam);
  if (!f) return 0;
  Outcome o;
  if (!runSteps(*f, f->convert, w, o)) return timedOut();
  return readResult(f->registers, o.status);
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
