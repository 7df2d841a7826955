/*
 * Sends each card operation to the code of the configured family and holds the port, settling and
 * time-out helpers which that code shares. The port helpers add their offset to
 * converter.baseAddress, so changing the base redirects every later access made through them. A
 * single reading goes through readChannelSampleNow, which prepares the channel and then converts
 * it; the burst path expects the preparation to be done already. Sequences that the tick must not
 * break into run under plat::InterruptGuard. Offsets, scan results and the time-out mark pass
 * between the steps in the one global driver record.
 */
#include "acquisition/card_driver.h"

#include <algorithm>
#include <chrono>

#include "acquisition/card_catalogue.h"
#include "acquisition/emulation.h"
#include "platform/clock.h"
#include "platform/io_bus/card_families.h"
#include "platform/io_bus/io_bus.h"
#include "platform/timer_tick.h"
#include "task/task.h"

namespace merak {

DriverState driver;

namespace {
uint32_t gSettlePassNs = 1000;
}  // namespace

void setSettlePassNs(uint32_t ns) { gSettlePassNs = ns; }

namespace detail {

uint16_t base() { return converter.baseAddress; }
uint8_t in(int offset) { return plat::ioBus().in8(static_cast<uint16_t>(base() + offset)); }
void out(int offset, uint8_t value) { plat::ioBus().out8(static_cast<uint16_t>(base() + offset), value); }
uint16_t inw(int offset) { return plat::ioBus().in16(static_cast<uint16_t>(base() + offset)); }
void outw(int offset, uint16_t value) {
  plat::ioBus().out16(static_cast<uint16_t>(base() + offset), value);
}

// An empty counted loop on the PC; here a spin of a fixed length per pass, so the user's
// settling constants keep their meaning on any processor.
void settle(uint32_t passes, bool longPasses) {
  if (plat::clock().isVirtual() || passes == 0 || gSettlePassNs == 0) return;
  // Widening passes to 64 bits before multiplying keeps a large count from overflowing. With 1000
  // ns per pass, 8 passes last 8 microseconds, or 16 when they are long.
  auto length = std::chrono::nanoseconds(uint64_t{passes} * gSettlePassNs * (longPasses ? 2 : 1));
  auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Sets the mark and gives the level -1 in one expression, so a conversion can end with a single
// return. The mark stays set until someone clears it, as cardTest does before probing.
int16_t timedOut() {
  driver.conversionTimedOut = true;
  return -1;
}

}  // namespace detail

using namespace detail;

void cardReset(uint16_t b) {
  // The port helpers take their base from converter, so b is put there for the reset and the old
  // base restored at the end. A return from inside the switch would skip the restoring.
  uint16_t saved = converter.baseAddress;
  converter.baseAddress = b;
  switch (family) {
    case kFamilyAdicom1216: in(2); in(1); break;
    case kFamilyAdicom1216A: driver.comparatorBase = static_cast<uint16_t>(b + 1); break;
    case kFamilyPca1215:
    case kFamilyPca1226:
    case kFamilyEmmp1208:
    case kFamilyDas8: break;
    default: resetIsa(family); break;
  }
  converter.baseAddress = saved;
}

int cardTest(uint16_t b) {
  // Unlike cardReset, this leaves converter.baseAddress at b, so after probing several addresses
  // the last one probed stays in force.
  converter.baseAddress = b;
  driver.conversionTimedOut = false;
  switch (family) {
    case kFamilyAdicom1216:
    case kFamilyAdicom1216A: return testSuccessiveApproximation(family);
    case kFamilyEmmp1208:
    case kFamilyDas8: return testPrinterPort();
    case kFamilyPca1226: return testScanCard();
    default: return testIsa(family);
  }
}

int16_t convertOne(uint16_t w) {
  switch (family) {
    case kFamilyAdicom1216:
    case kFamilyAdicom1216A: return successiveApproximation(family, inputNumber(w));
    case kFamilyEmmp1208:
    case kFamilyDas8: return printerPortConversion(w & 0xFF, true);
    case kFamilyPca1226: return 0;
    default: return convertIsa(family, w);
  }
}

void convertBurst(int channel, std::span<int16_t> dst) {
  uint16_t w = task.channelTable[channel].controlWord;
  switch (family) {
    case kFamilyAdicom1216:
    case kFamilyAdicom1216A: {
      // One guard spans the whole burst, so the tick cannot write to the same card between two
      // samples.
      plat::InterruptGuard guard;
      for (int16_t& cell : dst) cell = successiveApproximation(family, inputNumber(w));
      return;
    }
    case kFamilyEmmp1208:
    case kFamilyDas8: {
      plat::InterruptGuard guard;
      printerPortBurst(w & 0xFF, dst);
      return;
    }
    case kFamilyPca1226: return;  // the scan burst takes all channels at once
    case kFamilyAdab:
    case kFamilyDacPad71: {
      plat::InterruptGuard guard;
      burstIsa(family, w, dst);
      return;
    }
    default: burstIsa(family, w, dst); return;
  }
}

void writeDigitalOut(uint8_t value) {
  if (family == kFamilyEmmp1208 || family == kFamilyDas8) printerPortRegister(plat::cards::printerPort::regDigitalOut, value);
  else out(driver.digitalOutOffset, value);
}

void prepareChannel(int channel) {
  const ChannelRecord& rec = task.channelTable[channel];
  if (family != kFamilyEmmp1208 && family != kFamilyDas8) cardReset(converter.baseAddress);
  driver.settlingCount = static_cast<uint16_t>(settlingConstant(rec.controlWord));
  writeDigitalOut(static_cast<uint8_t>(rec.digitalOut));
}

void writeDa(int output, int32_t value) {
  if (output < 0 || output >= task.daChannelCount) return;
  // The converter takes codes up to one below the catalogue's top level.
  value = std::clamp<int32_t>(value, converterFacts.daLevelMin, converterFacts.daLevelMax - 1);
  // Noted after clamping but before the card check, so the value is recorded even when no card is
  // there to receive it.
  noteExcitationValue(output, value);
  // A sound device plays its outputs from the run's stream, not value by value.
  if (!converter.cardValid || family == kFamilyAudio) return;
  auto lo = static_cast<uint8_t>(value);
  auto hi = static_cast<uint8_t>(value >> 8);
  if (output < extraDaChannels) {
    // Each extra output takes two neighbouring ports: with the base at 300h, output 2 uses 304h
    // and 305h.
    auto port = static_cast<uint16_t>(converter.extraDaBase + 2 * output);
    // The byte order depends on the card: for 0ABCh this branch writes BCh and then 0Ah, the other
    // one 0Ah and then BCh.
    if (family == kFamilyPca1215) {
      plat::ioBus().out8(port, lo);
      plat::ioBus().out8(static_cast<uint16_t>(port + 1), hi);
    } else {
      plat::ioBus().out8(port, hi);
      plat::ioBus().out8(static_cast<uint16_t>(port + 1), lo);
    }
    return;
  }
  // The card's own outputs follow the extra ones and count from 0 again: with 6 extra outputs,
  // output 7 is the card's output 1.
  int k = output - extraDaChannels;
  switch (family) {
    case kFamilyEmmp1208:
    case kFamilyDas8: {
      namespace pp = plat::cards::printerPort;
      printerPortRegister(k == 0 ? pp::regOutput0 : pp::regOutput1, lo);
      printerPortRegister(k == 0 ? pp::regOutput0 + 1 : pp::regOutput1 + 1, hi);
      return;
    }
    case kFamilyAdicom1216A: {
      namespace sa = plat::cards::successiveApproximation;
      // Both six-bit halves go through the same port, and outputHighHalf marks the second. The
      // value 0ABCh is sent as 3Ch and then as 2Ah with the mark.
      out(sa::output, static_cast<uint8_t>(value & 0x3F));
      out(sa::output, static_cast<uint8_t>(((value >> 6) & 0x3F) | sa::outputHighHalf));
      return;
    }
    case kFamilyAdicom1216:
    case kFamilyDacPad71:
    case kFamilyPca1215: return;
    default: {
      // Low byte, then high byte, of the value as the family's outputs take it.
      const plat::cards::Family* f = plat::cards::isaFamily(family);
      // With a shift of 4, the value 0ABCh becomes ABC0h and goes out as C0h, then ABh. A family
      // without a catalogue entry gets no shift.
      const int v = value << (f ? f->registers.daShift : 0);
      out(driver.daOffset + 2 * k, static_cast<uint8_t>(v));
      out(driver.daOffset + 2 * k + 1, static_cast<uint8_t>(v >> 8));
      return;
    }
  }
}

void programTimer(int counter, int mode, uint16_t divisor) {
  plat::InterruptGuard guard;
  // Only counter 0 is ours on Linux: it paces the tick.
  if (counter == 0 && mode == 3) plat::timerTick().program(divisor);
}

int16_t readChannelSampleNow(int channel) {
  if (channel < 1 || channel > kMaxAdChannels) return 0;
  const ChannelRecord& rec = task.channelTable[channel];
  if (!converter.cardValid) return emulateSample(static_cast<uint8_t>(rec.controlWord));
  // The tick writes the outputs of the same card; its sequences must not interleave with ours.
  plat::InterruptGuard guard;
  if (family == kFamilyPca1226) {
    // One scan serves a whole pass over the channels. Asking for 1, 2, 3 scans once and reads the
    // rest from scanResults; asking for 3 again scans anew, because a repeated channel wants a
    // fresh sample.
    if (channel == 1 || channel == driver.scanLastChannel) {
      startScan();
      int count = std::min<int>(task.adChannelCount, kMaxAdChannels);
      // Entry 0 is left out so that the sample of channel n lands at index n.
      finishScan(std::span<int16_t>(driver.scanResults).subspan(1, static_cast<std::size_t>(count)), false);
    }
    driver.scanLastChannel = channel;
    return driver.scanResults[static_cast<std::size_t>(channel)];
  }
  prepareChannel(channel);
  return convertOne(rec.controlWord);
}

}  // namespace merak
