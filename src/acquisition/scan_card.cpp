// PCA 1226 (family 6): the card scans a programmed list of channels into a result buffer
// (registers: plat::cards::scanCard). List position i describes measured channel count - i; the
// card returns the words from the last position on, so the words come in channel order
// 1..count.
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "platform/io_bus/card_families.h"
#include "task/task.h"

namespace merak {
namespace {

namespace sc = plat::cards::scanCard;
constexpr int P0 = sc::p0, P1 = sc::p1, P2 = sc::p2, P3 = sc::p3;

uint8_t settlingClass(int s) {
  if (s <= 2) return 0x00;
  if (s <= 5) return 0x40;
  if (s <= 20) return 0x80;
  return 0xC0;
}

int channelCount() { return std::clamp<int>(task.adChannelCount, 0, kMaxAdChannels); }

}  // namespace

using namespace detail;

void programScanList() {
  int count = channelCount();
  for (int i = 0; i < count; ++i) {
    const ChannelRecord& rec = task.channelTable[count - i];
    auto entry = static_cast<uint8_t>((rec.controlWord & 0x3F) | settlingClass(settlingConstant(rec.controlWord)));
    out(P1, static_cast<uint8_t>(i));
    out(P2, sc::listDigitalOut);
    out(P0, static_cast<uint8_t>(rec.digitalOut));
    out(P2, sc::listEntry);
    out(P0, entry);
  }
  out(P2, 0);
  out(P3, 0);
  in(P3);
}

void startScan() { out(P2, sc::startScan); }

int finishScan(std::span<int16_t> words, bool restart, uint32_t pollLimit) {
  if (!pollWhile([] { return (in(P2) & sc::dataReady) == 0; }, pollLimit)) {
    driver.conversionTimedOut = true;
    std::fill(words.begin(), words.end(), int16_t{-1});
    return 1;
  }
  in(P3);
  if (restart) startScan();
  for (int16_t& w : words) {
    uint8_t lo = in(P0);
    uint8_t hi = in(P0);
    w = static_cast<int16_t>(lo | hi << 8);
  }
  return (in(P2) & sc::scanning) ? 2 : 0;
}

namespace detail {

int testScanCard() {
  driver.digitalOutOffset = sc::digitalOut;
  driver.daOffset = sc::da;
  programScanList();
  cardReset(base());
  startScan();
  std::array<int16_t, kMaxAdChannels> words{};
  return finishScan(std::span<int16_t>(words).first(static_cast<std::size_t>(channelCount())), false, 300000);
}

}  // namespace detail
}  // namespace merak
