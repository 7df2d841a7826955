// The port-level driver operations, one implementation per card family: reset, test, single and
// burst conversions, digital and analog outputs, and the interval timer.
//
// Every busy poll has a limit: a dead card or a floating bus ends the wait with the level -1 and
// conversionTimedOut set, instead of hanging the tick or the screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace merak {

struct DriverState {
  int digitalOutOffset = 0;
  int daOffset = 0;
  uint16_t settlingCount = 8;
  int conversionBits = 12;
  uint16_t comparatorBase = 0;
  std::array<int16_t, 33> scanResults{};  // PCA 1226: the last scan, entries 1..channel count
  int scanLastChannel = 0;
  bool conversionTimedOut = false;  // a conversion waited past its limit since last cleared
};
extern DriverState driver;

// Status reads a conversion may wait before it counts as lost.
constexpr uint32_t kConversionPollLimit = 200000;

// Length of one settling pass in real time (the long passes of ADAB and DACPad take twice as
// long); 0 in virtual time.
void setSettlePassNs(uint32_t ns);

void cardReset(uint16_t base);
// 0 good, 1 no end of conversion, 2 data unreadable; sets the register offsets.
int cardTest(uint16_t base);
int16_t convertOne(uint16_t controlWord);
// Rychly: count conversions of the channel into destination (the caller did the reset, settling
// count and digital output of the channel).
void convertBurst(int channel, std::span<int16_t> destination);
// The channel's digital output byte, where the family keeps it.
void writeDigitalOut(uint8_t value);
// Everything the driver does before converting a channel: reset (not for the printer-port
// cards), settling count, digital output.
void prepareChannel(int channel);
// Excitation output `output` (0 = the first extra card output, then the card's own).
void writeDa(int output, int32_t value);
void programTimer(int counter, int mode, uint16_t divisor);
// Converts one sample of the measured channel now; the entry point behind readChannelSample.
int16_t readChannelSampleNow(int channel);

// PCA 1226 scan list.
void programScanList();
void startScan();
// Waits for the scan's data flag (limited), acknowledges it; restart starts the next scan
// before the words are read. The words go to out[0..count-1]. 0 ok, 1 time-out, 2 failure.
int finishScan(std::span<int16_t> out, bool restart, uint32_t pollLimit = kConversionPollLimit);

// ADAB and the printer-port cards need these from the family code.
namespace detail {
uint16_t base();
uint8_t in(int offset);
void out(int offset, uint8_t value);
uint16_t inw(int offset);
void outw(int offset, uint16_t value);
// Polls `busy` until it answers false; false when the limit ran out.
template <class F>
bool pollWhile(F busy, uint32_t limit = kConversionPollLimit) {
  for (uint32_t i = 0; i < limit; ++i)
    if (!busy()) return true;
  return false;
}
void settle(uint32_t passes, bool longPasses = false);
int16_t timedOut();

// Per-family pieces.
void resetIsa(int family);
int testIsa(int family);
int16_t convertIsa(int family, uint16_t w);
void burstIsa(int family, uint16_t w, std::span<int16_t> dst);
int testSuccessiveApproximation(int family);
int16_t successiveApproximation(int family, int input);
int testPrinterPort();
int16_t printerPortConversion(int input, bool settleFirst);
void printerPortBurst(int input, std::span<int16_t> dst);
void printerPortRegister(int reg, uint8_t value);
int testScanCard();
}  // namespace detail

}  // namespace merak
