// The cards on the ISA bus that convert on their own: PCL 812/711 and PCA 1208 (family 0),
// ADAB (1), PCL 714 (2), PCL 818 (3), PCA 1215 (4), LPM 16 (7), PCA 1408 (10), DACPad 71 (13)
// and DT 2812 (14). Their registers and operations (reset, card test, single conversion, burst)
// are the family descriptions of platform/io_bus/card_families.h; this file runs them step by
// step.
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/clock.h"
#include "platform/io_bus/card_families.h"
#include "task/task.h"

namespace merak::detail {
namespace {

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
  uint8_t repeatRead = 0;   // the byte the last repeated read gave
  uint16_t word = 0;        // the last data word read
  int16_t* cell = nullptr;  // where a burst stores its sample
};

// The level of the conversion that just ended, read from the data registers in their order;
// fromStatus takes the high bits from the status read that saw the end.
int16_t readResult(const Registers& r, Outcome& o, bool fromStatus) {
  const plat::cards::DataRegisters& d = r.data;
  if (d.word >= 0) {
    o.word = inw(d.word);
    return static_cast<int16_t>(o.word >> d.wordShift);
  }
  uint8_t high = 0, low = 0;
  if (fromStatus || d.highFromStatus) {
    high = o.status;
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


uint32_t valueOf(const Value& v, uint16_t w, const Outcome& o) {
  uint32_t source = 0;
  switch (v.source) {
    case Value::controlWord: source = w; break;
    case Value::settling: source = driver.settlingCount; break;
    case Value::lastRepeatRead: source = o.repeatRead; break;
    case Value::lastWord: source = o.word; break;
    case Value::constant: return v.add;
  }
  return ((source >> v.shift) & v.mask) * v.times + v.add;
}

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
      case Step::write: out(s.offset, static_cast<uint8_t>(valueOf(s.value, w, o))); break;
      case Step::read: in(s.offset); break;
      case Step::readWord: inw(s.offset); break;
      case Step::readRepeat:
        for (uint32_t i = 0, n = valueOf(s.value, w, o); i < n; ++i) o.repeatRead = in(s.offset);
        break;
      case Step::store: *o.cell = readResult(r, o, false); break;
      case Step::storeFromStatus: *o.cell = readResult(r, o, true); break;
      case Step::settle: settle(valueOf(s.value, w, o)); break;
      case Step::settleLong: settle(valueOf(s.value, w, o), true); break;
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
  return readResult(f->registers, o, false);
}

void burstIsa(int fam, uint16_t w, std::span<int16_t> dst) {
  const Family* f = plat::cards::isaFamily(fam);
  if (!f) return;
  Outcome o;
  std::size_t n = 0;
  if (runSteps(*f, f->burstStart, w, o))
    for (; n < dst.size(); ++n) {
      o.cell = &dst[n];
      if (!runSteps(*f, f->burstSample, w, o)) break;
    }
  // A lost conversion ends the burst; the cells it did not reach read as lost too.
  if (n < dst.size()) {
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), timedOut());
    return;
  }
  for (const Step& s : f->burstEnd) runSteps(*f, std::span<const Step>(&s, 1), w, o);
}

}  // namespace merak::detail
