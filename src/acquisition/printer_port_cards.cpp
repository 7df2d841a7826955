// EMMP 1208 (family 8) and DAS 8 (12): cards on a PC printer port, reached through its data,
// status and control registers; the card's own registers sit behind them
// (plat::cards::printerPort). Every data and control write is done twice (the cable is slow).
// Register 0 takes the whole low byte of controlWord, so the gain the channel asks for is set.
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/io_bus/card_families.h"
#include "platform/io_bus/io_bus.h"

namespace merak::detail {
namespace {

namespace pp = plat::cards::printerPort;

constexpr uint32_t kPrinterPortPolls = 2000;

void dataTwice(uint8_t v) {
  out(pp::data, v);
  out(pp::data, v);
}
void controlTwice(uint8_t v) {
  out(pp::control, v);
  out(pp::control, v);
}
uint8_t status() { return in(pp::status); }

// Starts a conversion of the selected input and reads it back nibble by nibble; -1 when the
// card stays busy.
int16_t readConversion() {
  printerPortRegister(pp::regStart, 0);
  controlTwice(pp::nibbleHigh);
  uint8_t a = 0, b = 0;
  uint32_t i = 0;
  for (; i < kPrinterPortPolls; ++i) {
    a = status();
    b = status();
    if (!(a & pp::busy) && !(b & pp::busy)) break;
  }
  if (i == kPrinterPortPolls) return timedOut();
  int d = a | b;
  controlTwice(pp::nibbleMiddle);
  status();
  int e = status();
  controlTwice(pp::nibbleLow);
  status();
  int f = status();
  return static_cast<int16_t>((((d & 0x78) << 1) | ((e >> 3) & 0x0F)) << 4 | ((f >> 3) & 0x0F));
}

}  // namespace

void printerPortRegister(int reg, uint8_t value) {
  controlTwice(static_cast<uint8_t>(reg));
  dataTwice(value);
  controlTwice(static_cast<uint8_t>(reg + pp::strobe));
  controlTwice(static_cast<uint8_t>(reg));
}

int16_t printerPortConversion(int input, bool settleFirst) {
  printerPortRegister(pp::regInput, static_cast<uint8_t>(input));
  if (settleFirst) settle(driver.settlingCount);
  return readConversion();
}

void printerPortBurst(int input, std::span<int16_t> dst) {
  printerPortRegister(pp::regInput, static_cast<uint8_t>(input));
  printerPortRegister(pp::regInput, static_cast<uint8_t>(input));
  for (std::size_t n = 0; n < dst.size(); ++n) {
    dst[n] = readConversion();
    if (dst[n] == -1 && driver.conversionTimedOut) {
      std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), int16_t{-1});
      return;
    }
  }
}

int testPrinterPort() {
  const auto& bases = plat::printerPortBases();
  uint16_t b = converter.baseAddress;
  if (std::find(bases.begin(), bases.end(), b) == bases.end()) b = bases.empty() ? 0 : bases[0];
  converter.baseAddress = b;
  if (b < 0x200 || b > 0x3FC) return 1;
  printerPortRegister(pp::regInit, 0);
  driver.conversionTimedOut = false;
  int16_t level = printerPortConversion(0, true);
  if (level == -1 && driver.conversionTimedOut) return 1;
  // Data lines that all read 1 mean nothing drives them.
  return level == 0x0FFF ? 2 : 0;
}

}  // namespace merak::detail
