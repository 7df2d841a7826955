// The ADAB card clocked from outside (the Extern model): every edge of the external clock takes
// one sample of every measured channel. Port use as in the ADAB driver: 1 control (0x30 arms the
// external clock), 10 status (0xA2: a clock edge or a conversion) / acknowledge, 8 data.
#include <algorithm>

#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "acquisition/converter.h"
#include "acquisition/emulation.h"
#include "acquisition/tick.h"
#include "platform/clock.h"
#include "platform/text_screen.h"
#include "task/task.h"

namespace merak {
namespace {

void indicator(uint8_t ch) {
  plat::Cell c = plat::textScreen().get(1, 1);
  c.ch = ch;
  plat::textScreen().put(1, 1, c);
}

// Polls between two looks at the clock: the poll is fast, but a key (and virtual time) only
// arrive through the clock's idle call.
constexpr uint32_t kPollsPerIdle = 2000;

}  // namespace

using namespace detail;

int32_t adabExternalAcquisition(int32_t requested) {
  int count = std::clamp<int>(task.adChannelCount, 0, kMaxAdChannels);
  int32_t stored = 0;
  bool card = converter.cardValid;
  auto storeAll = [&](int32_t cell) {
    for (int ch = 1; ch <= count; ++ch) {
      const ChannelRecord& rec = task.channelTable[ch];
      int16_t level;
      if (card) {
        driver.settlingCount = static_cast<uint16_t>(settlingConstant(rec.controlWord));
        out(6, static_cast<uint8_t>(rec.digitalOut));
        level = convertOne(rec.controlWord);
      } else {
        level = emulateSample(static_cast<uint8_t>(rec.controlWord));
      }
      auto samples = channelSamples(ch);
      if (cell >= 0 && static_cast<std::size_t>(cell) < samples.size()) samples[static_cast<std::size_t>(cell)] = level;
    }
  };
  if (card) out(1, 0x30);
  uint32_t polls = 0;
  while (stored < requested && runState.runFlag) {
    int32_t cell = runState.storeStart + stored;
    if (cell >= task.maxSamplesPerChannel) break;
    if (card) {
      indicator('W');
      if ((in(10) & 0xA2) == 0) {
        if (++polls % kPollsPerIdle == 0) plat::idleQuantum();
        continue;
      }
      outw(10, 0x10);
      indicator('E');
      convertOne(0xC0);
    }
    driver.conversionTimedOut = false;
    storeAll(cell);
    ++stored;
    runState.runCount = stored;
    if (card) out(1, 0x30);
    if (driver.conversionTimedOut) break;
  }
  if (card) {
    out(1, 0x10);
    pollWhile([] { return in(10) >= 0x80; });
    inw(8);
  }
  return stored;
}

}  // namespace merak
