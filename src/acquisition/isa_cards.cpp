// The cards on the ISA bus that convert on their own: PCL 812/711 and PCA 1208 (family 0),
// ADAB (1), PCL 714 (2), PCL 818 (3), PCA 1215 (4), LPM 16 (7), PCA 1408 (10), DACPad 71 (13)
// and DT 2812 (14). Port maps (offset | read | write), B = base address:
//   0, 10  4 data low | 5 data high + busy (bit 4; 10: bit 6) | 9 range, 10 input, 11 mode,
//          12 start, 13 digital output, 4..7 outputs
//   1      8 data word | 10 status (busy bit 7) | 0 input+gain, 1 control, 2..5 outputs, 6 digital
//   2      4/5 data (busy bit 6) | 10 input, 11 start on bit 0, 4..7 outputs, 13 digital output
//   3      0 data word (<< 4), 8 status (busy bit 7) | 0 start, 1 range, 2 multiplexer, 3 digital
//   4      2 status (busy bits 4-7) + data high, 3 data low | 2 input + start, 3 digital output
//   7      0 status (done bit 0, calibrating bit 4), 2/3 data | 0 input, 8 start, 7 calibrate
//   13     4/5 data (busy bit 4) | 9/10 input and range, 12 start, 13 digital output
//   14     0 status (done bit 7), 2/3 data | 0 control, 1 input+range+start, 6 digital output
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/clock.h"
#include "task/task.h"

namespace merak::detail {
namespace {

bool bitSet(int offset, uint8_t mask) { return (in(offset) & mask) != 0; }

void lpmReset() {
  out(1, 0);
  in(2);
  in(3);
}

void setOffsets(int digitalOut, int da) {
  driver.digitalOutOffset = digitalOut;
  driver.daOffset = da;
}

// Waits for the end of a conversion; false (and the time-out noted) when it never comes.
template <class F>
bool waitEnd(F busy, uint32_t limit = kConversionPollLimit) {
  if (pollWhile(busy, limit)) return true;
  driver.conversionTimedOut = true;
  return false;
}

int16_t word12(uint8_t high, uint8_t low, uint8_t highMask) {
  return static_cast<int16_t>((high & highMask) << 8 | low);
}

}  // namespace

void resetIsa(int fam) {
  switch (fam) {
    case kFamilyPcl812:
    case kFamilyPca1408: out(11, 1); in(5); in(4); break;
    case kFamilyAdab: inw(8); break;
    case kFamilyPcl714: in(5); in(4); break;
    case kFamilyPcl818: out(2, 0); out(1, 8); out(8, 0); out(9, 0); break;
    case kFamilyLpm16: out(0, 0x80); out(7, 0); out(11, 0x34); out(6, 0); lpmReset(); break;
    case kFamilyDacPad71: out(11, 0); out(9, 0); out(10, 8); out(10, 0); in(5); in(4); break;
    case kFamilyDt2812: in(2); in(3); break;
    default: break;
  }
}

int testIsa(int fam) {
  uint16_t b = base();
  switch (fam) {
    case kFamilyPcl812:
    case kFamilyPca1408:
    case kFamilyPcl714: {
      setOffsets(13, 4);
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
      setOffsets(6, 2);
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
      setOffsets(3, 4);
      cardReset(b);
      out(0, 0);
      if (!pollWhile([] { return bitSet(8, 0x80); }, 300)) return 1;
      int result = in(0) == 0xFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    case kFamilyPca1215: {
      setOffsets(3, converter.extraDaBase - b);
      in(3);
      in(2);
      out(2, 0);
      if (!pollWhile([] { return bitSet(2, 0x80); }, 200)) return 1;
      int result = in(2) == 0xFF ? 2 : 0;
      in(3);
      if (converter.extraDaValid && task.daChannelCount > 0)
        for (int k = 0; k < extraDaChannels; ++k) {
          out(converter.extraDaBase - b + 2 * k, 0);
          out(converter.extraDaBase - b + 2 * k + 1, 8);
        }
      cardReset(b);
      return result;
    }
    case kFamilyLpm16: {
      setOffsets(4, 4);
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
      setOffsets(13, 0);
      cardReset(b);
      out(12, 0);
      if (!pollWhile([] { return in(5) > 15; }, 300)) return 1;
      int result = in(0) == 0xFF ? 2 : 0;
      cardReset(b);
      return result;
    }
    case kFamilyDt2812: {
      setOffsets(6, 2);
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
  auto l = static_cast<uint8_t>(w);
  uint16_t s = driver.settlingCount;
  switch (fam) {
    case kFamilyPcl812:
      out(10, l);
      out(9, static_cast<uint8_t>(l >> 5));
      for (uint16_t i = 0; i < s; ++i) in(12);
      out(12, 0);
      if (!waitEnd([] { return bitSet(5, 0x10); })) return timedOut();
      return word12(in(5), in(4), 0x0F);
    case kFamilyPca1408:
      // Only bits 0-3 select the input: bit 4 belongs to the range.
      out(10, l & 0x0F);
      out(9, (l >> 4) & 0x0F);
      settle(s);
      out(12, 0);
      if (!waitEnd([] { return bitSet(5, 0x40); })) return timedOut();
      return static_cast<int16_t>(((in(5) - 32) & 0x3F) << 8 | in(4));
    case kFamilyAdab:
      out(0, l);
      settle(s, true);
      out(1, 0);
      out(1, 0x10);
      if (!waitEnd([] { return bitSet(10, 0x80); })) return timedOut();
      return static_cast<int16_t>(inw(8));
    case kFamilyPcl714:
      out(10, l);
      out(11, 0);
      settle(s);
      out(11, 1);
      out(11, 0);
      if (!waitEnd([] { return bitSet(5, 0x40); })) return timedOut();
      return word12(in(5), in(4), 0x3F);
    case kFamilyPcl818:
      out(2, l);
      out(1, static_cast<uint8_t>(l >> 4));
      settle(w >> 8);
      out(0, 0);
      if (!waitEnd([] { return bitSet(8, 0x80); })) return timedOut();
      return static_cast<int16_t>(inw(0) >> 4);
    case kFamilyPca1215: {
      settle(s);
      out(2, l);
      uint8_t status = 0;
      if (!waitEnd([&] { return ((status = in(2)) & 0xF0) != 0; })) return timedOut();
      return word12(status, in(3), 0x0F);
    }
    case kFamilyLpm16:
      out(11, 0x30);
      out(0, static_cast<uint8_t>((w & 0x0F) | 0x80));
      out(8, static_cast<uint8_t>(s));
      out(8, 0);
      if (!waitEnd([] { return !bitSet(0, 0x01); })) return timedOut();
      return static_cast<int16_t>(in(2) | in(3) << 8);
    case kFamilyDacPad71: {
      out(10, w & 7);
      out(9, (w >> 4) & 0x0C);
      out(10, static_cast<uint8_t>(((w >> 4) & 3) + 8));
      settle(s, true);
      out(12, 0);
      if (!waitEnd([] { return bitSet(5, 0x10); })) return timedOut();
      int high = in(5);
      return static_cast<int16_t>((high << 8) + in(4));
    }
    case kFamilyDt2812:
      out(1, l);
      if (!waitEnd([] { return !bitSet(0, 0x80); })) return timedOut();
      return static_cast<int16_t>(in(2) | in(3) << 8);
    default: return 0;
  }
}

void burstIsa(int fam, uint16_t w, std::span<int16_t> dst) {
  auto l = static_cast<uint8_t>(w);
  uint16_t s = driver.settlingCount;
  std::size_t n = 0;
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
        if (!waitEnd([] { return bitSet(5, 0x10); })) return finish();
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
        if (!waitEnd([] { return in(10) >= 0x80; })) return finish();
        dst[n] = static_cast<int16_t>(inw(8));
      }
      out(1, 0x10);
      waitEnd([] { return in(10) >= 0x80; });
      inw(8);
      return;
    case kFamilyPcl714:
      out(10, l);
      out(11, 0);
      settle(s);
      for (; n < dst.size(); ++n) {
        out(11, 1);
        out(11, 0);
        if (!waitEnd([] { return bitSet(5, 0x40); })) return finish();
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
        if (!waitEnd([] { return bitSet(8, 0x80); })) return finish();
        uint16_t u = inw(0);
        out(0, static_cast<uint8_t>(u));
        dst[n] = static_cast<int16_t>(u >> 4);
      }
      return;
    case kFamilyPca1215:
      for (; n < dst.size(); ++n) {
        out(2, l);
        uint8_t status = 0;
        if (!waitEnd([&] { return (status = in(2)) > 15; })) return finish();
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
        if (!waitEnd([] { return !bitSet(0, 0x01); })) return finish();
        out(8, 2);
        out(8, 0);
        dst[n] = static_cast<int16_t>(in(2) | in(3) << 8);
      }
      waitEnd([] { return !bitSet(0, 0x01); });
      lpmReset();
      return;
    case kFamilyPca1408:
      out(10, l & 0x0F);
      out(9, (w >> 4) & 0x0F);
      settle(s);
      for (; n < dst.size(); ++n) {
        out(12, 0);
        uint8_t status = 0;
        if (!waitEnd([&] { return ((status = in(5)) & 0x40) != 0; })) return finish();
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
        if (!waitEnd([] { return bitSet(5, 0x10); })) return finish();
        dst[n] = static_cast<int16_t>(in(5) << 8 | in(4));
      }
      return;
    case kFamilyDt2812:
      for (; n < dst.size(); ++n) {
        out(1, l);
        if (!waitEnd([] { return !bitSet(0, 0x80); })) return finish();
        dst[n] = static_cast<int16_t>(in(2) | in(3) << 8);
      }
      return;
    default: return;
  }
}

}  // namespace merak::detail
