// ADICOM 1216 (family 5) and 1216A (11): a 12-bit DAC, a comparator and a multiplexer; the
// program converts by successive approximation. Registers: plat::cards::successiveApproximation.
#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/io_bus/card_families.h"

namespace merak::detail {
namespace {

namespace sa = plat::cards::successiveApproximation;

// Family 5 sets the low byte first; family 11 the high byte first.
void presentCode(int fam, int input, int code) {
  auto high = static_cast<uint8_t>(input << 4 | (code >> 8 & 0x0F));
  auto low = static_cast<uint8_t>(code);
  if (fam == kFamilyAdicom1216A) {
    out(sa::dacHigh, high);
    out(sa::dacLow, low);
  } else {
    out(sa::dacLow, low);
    out(sa::dacHigh, high);
  }
}

}  // namespace

int16_t successiveApproximation(int fam, int input) {
  if (fam == kFamilyAdicom1216) {
    out(sa::dacHigh, static_cast<uint8_t>(input << 4));
    settle(driver.settlingCount);
  }
  int r = 0;
  for (int t = 1 << (driver.conversionBits - 1); t > 0; t >>= 1) {
    presentCode(fam, input, r | t);
    if ((in(sa::comparator) & 0x01) == 0) r |= t;
  }
  return static_cast<int16_t>(r);
}

// The card has no end of conversion to wait for; what it can show is its comparator. With the
// DAC at its lowest code any input lies at or above it, so the comparator must answer 0: a bus
// that reads 0xFF has no card, and a comparator stuck at 1 does not work.
int testSuccessiveApproximation(int fam) {
  driver.digitalOutOffset = 0;
  driver.daOffset = 0;
  cardReset(base());
  presentCode(fam, 0, 0);
  uint8_t c = in(sa::comparator);
  if (c == 0xFF) return 2;
  return (c & 0x01) ? 1 : 0;
}

}  // namespace merak::detail
