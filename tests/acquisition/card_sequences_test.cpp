// The port sequence of one conversion per card family, as the card's documentation gives it:
// readChannelSample's reset, digital output and conversion, seen on the recording bus in front of
// the simulated card. The expected sequences are written here from that text, register by
// register; the simulated card ends every wait on its second status read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/card_driver.h"
#include "acquisition/card_options.h"
#include "platform/io_bus/sim_cards.h"

namespace merak {
namespace {

// "o+11=01" a byte written at B+11, "i+5" a byte read, "r+8" a word read.
std::string o(int offset, int value) {
  char t[24];
  std::snprintf(t, sizeof t, "o+%d=%02X ", offset, value & 0xFF);
  return t;
}
std::string i(int offset) { return "i+" + std::to_string(offset) + " "; }
std::string r(int offset) { return "r+" + std::to_string(offset) + " "; }
std::string times(int n, const std::string& s) {
  std::string all;
  for (int k = 0; k < n; ++k) all += s;
  return all;
}

std::string render(const std::vector<plat::BusAccess>& log, uint16_t base) {
  std::string text;
  for (const plat::BusAccess& a : log) {
    const int off = a.port - base;
    switch (a.kind) {
      case plat::BusAccess::write8: text += o(off, a.value); break;
      case plat::BusAccess::read8: text += i(off); break;
      case plat::BusAccess::read16: text += r(off); break;
      case plat::BusAccess::write16: text += "w+" + std::to_string(off) + " "; break;
    }
  }
  return text;
}

class CardSequence : public AcquisitionTest {
 protected:
  // One conversion of channel 1 on a card of `type` with input 3, range 1, settling S and the
  // digital output byte D; returns what the bus saw.
  std::string convert(int type) {
    selectCard(type);
    const CardCatalogueEntry& e = catalogueEntry(type);
    const bool printerPort = e.family == kFamilyEmmp1208 || e.family == kFamilyDas8;
    converter.baseAddress = printerPort ? 0x378 : 0x220;
    plat::SimCardBus sim(simCardSpecFor(type, converter.baseAddress));
    plat::RecordingBus rec(sim);
    plat::borrowIoBus(&rec);
    converter.cardValid = true;
    converter.emulation = false;
    task.adChannelCount = 1;
    w = withSettlingConstant(withRangeIndex(withInputNumber(0, 3), std::min(1, e.maxGainIndex)), S);
    task.channelTable[1].controlWord = w;
    task.channelTable[1].digitalOut = D;
    EXPECT_EQ(cardTest(converter.baseAddress), 0);
    rec.log().clear();
    readChannelSampleNow(1);
    EXPECT_FALSE(driver.conversionTimedOut);
    plat::borrowIoBus(nullptr);
    return render(rec.log(), converter.baseAddress);
  }
  // A burst of two conversions of channel 1 after its preparation; what the bus saw of the
  // burst alone. `level` is the level the simulated card gives the channel.
  std::string burst(int type, int32_t& level) {
    selectCard(type);
    converter.baseAddress = 0x220;
    const CardCatalogueEntry& e = catalogueEntry(type);
    plat::SimCardBus sim(simCardSpecFor(type, converter.baseAddress));
    plat::RecordingBus rec(sim);
    plat::borrowIoBus(&rec);
    converter.cardValid = true;
    converter.emulation = false;
    task.adChannelCount = 1;
    w = withSettlingConstant(withRangeIndex(withInputNumber(0, 3), std::min(1, e.maxGainIndex)), S);
    task.channelTable[1].controlWord = w;
    EXPECT_EQ(cardTest(converter.baseAddress), 0);
    prepareChannel(1);
    rec.log().clear();
    std::vector<int16_t> cells(2);
    convertBurst(1, cells);
    level = sim.levelOf(inputNumber(w), rangeIndex(w));
    EXPECT_EQ(cells, std::vector<int16_t>(2, static_cast<int16_t>(level)));
    plat::borrowIoBus(nullptr);
    return render(rec.log(), converter.baseAddress);
  }
  static constexpr int S = 2, D = 0xA5;
  uint16_t w = 0;
  int L() const { return w & 0xFF; }
};

TEST_F(CardSequence, IsaFamiliesConvertAsDocumented) {
  const struct {
    int type;
    std::string (*expected)(uint16_t w, int L);
  } cases[] = {
      {PCL_812,
       [](uint16_t, int L) {
         return o(11, 1) + i(5) + i(4) + o(13, D) + o(10, L) + o(9, L >> 5) + times(S, i(12)) + o(12, 0) +
                i(5) + i(5) + i(5) + i(4);
       }},
      {ADAB,
       [](uint16_t, int L) { return r(8) + o(6, D) + o(0, L) + o(1, 0) + o(1, 0x10) + i(10) + i(10) + r(8); }},
      {PCL_714,
       [](uint16_t, int L) {
         return i(5) + i(4) + o(13, D) + o(10, L) + o(11, 0) + o(11, 1) + o(11, 0) + i(5) + i(5) + i(5) + i(4);
       }},
      {PCL_818,
       [](uint16_t, int L) {
         return o(2, 0) + o(1, 8) + o(8, 0) + o(9, 0) + o(3, D) + o(2, L) + o(1, L >> 4) + o(0, 0) + i(8) + i(8) +
                r(0);
       }},
      {PCA_1215, [](uint16_t, int L) { return o(3, D) + o(2, L) + i(2) + i(2) + i(3); }},
      {LPM_16,
       [](uint16_t w, int) {
         return o(0, 0x80) + o(7, 0) + o(11, 0x34) + o(6, 0) + o(1, 0) + i(2) + i(3) + o(4, D) + o(11, 0x30) +
                o(0, (w & 0x0F) | 0x80) + o(8, S) + o(8, 0) + i(0) + i(0) + i(2) + i(3);
       }},
      // Inputs are 0..15 on this card: bit 4 of the low byte is the range's.
      {PCA_1408,
       [](uint16_t, int L) {
         return o(11, 1) + i(5) + i(4) + o(13, D) + o(10, L & 0x0F) + o(9, (L >> 4) & 0x0F) + o(12, 0) + i(5) +
                i(5) + i(5) + i(4);
       }},
      {DACPad71A,
       [](uint16_t w, int) {
         return o(11, 0) + o(9, 0) + o(10, 8) + o(10, 0) + i(5) + i(4) + o(13, D) + o(10, w & 7) +
                o(9, (w >> 4) & 0x0C) + o(10, ((w >> 4) & 3) + 8) + o(12, 0) + i(5) + i(5) + i(5) + i(4);
       }},
      {DT_2812, [](uint16_t, int L) { return i(2) + i(3) + o(6, D) + o(1, L) + i(0) + i(0) + i(2) + i(3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cardTypeName(c.type));
    const std::string seen = convert(c.type);
    EXPECT_EQ(seen, c.expected(w, L()));
  }
}

// Bursts: the channel is selected once, then each sample is a start (where the card needs one),
// the wait and the data reads.
TEST_F(CardSequence, IsaBurstsConvertAsDocumented) {
  const struct {
    int type;
    std::string (*expected)(uint16_t w, int L, int32_t level);
  } cases[] = {
      // The start writes the last byte the settling reads gave (the simulated card reads 0 there).
      {PCL_812,
       [](uint16_t w, int L, int32_t) {
         return o(10, L) + o(9, (w >> 5) & 7) + times(S, i(12)) + times(2, o(12, 0) + i(5) + i(5) + i(5) + i(4));
       }},
      {ADAB,
       [](uint16_t, int L, int32_t) {
         return o(0, L) + o(1, 0x90) + r(8) + times(2, i(10) + i(10) + r(8)) + o(1, 0x10) + i(10) + i(10) + r(8);
       }},
      {PCL_714,
       [](uint16_t, int L, int32_t) {
         return o(10, L) + o(11, 0) + times(2, o(11, 1) + o(11, 0) + i(5) + i(5) + i(5) + i(4));
       }},
      // Each word read is written back to start the next conversion.
      {PCL_818,
       [](uint16_t w, int, int32_t level) {
         const int u = (level << 4 | (w & 0x0F)) & 0xFF;
         return o(2, (w & 0x0F) * 0x11) + o(1, (w >> 4) & 0x0F) + o(0, 0) + times(2, i(8) + i(8) + r(0) + o(0, u));
       }},
      {PCA_1215, [](uint16_t, int L, int32_t) { return times(2, o(2, L) + i(2) + i(2) + i(3)); }},
      {LPM_16,
       [](uint16_t w, int, int32_t) {
         const std::string lpmReset = o(1, 0) + i(2) + i(3);
         return o(11, 0x30) + lpmReset + o(0, (w & 0x0F) | 0x80) + o(8, S) + o(8, 0) +
                times(2, i(0) + i(0) + o(8, 2) + o(8, 0) + i(2) + i(3)) + i(0) + i(0) + lpmReset;
       }},
      // The high bits come from the status read that saw the end.
      {PCA_1408,
       [](uint16_t w, int L, int32_t) {
         return o(10, L & 0x0F) + o(9, (w >> 4) & 0x0F) + times(2, o(12, 0) + i(5) + i(5) + i(4));
       }},
      {DACPad71A,
       [](uint16_t w, int, int32_t) {
         return o(10, w & 7) + o(9, (w >> 4) & 0x0C) + o(10, ((w >> 4) & 3) + 8) +
                times(2, o(12, 0) + i(5) + i(5) + i(5) + i(4));
       }},
      {DT_2812, [](uint16_t, int L, int32_t) { return times(2, o(1, L) + i(0) + i(0) + i(2) + i(3)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cardTypeName(c.type));
    int32_t level = 0;
    const std::string seen = burst(c.type, level);
    EXPECT_EQ(seen, c.expected(w, L(), level));
  }
}

// The software converters: twelve trial codes through the DAC, each followed by a comparator read.
TEST_F(CardSequence, SuccessiveApproximationCardsTryTwelveCodes) {
  for (int type : {ADICOM_1216, ADICOM_1216A}) {
    SCOPED_TRACE(cardTypeName(type));
    const std::string seen = convert(type);
    const int input = inputNumber(w);
    const bool lowFirst = catalogueEntry(type).family == kFamilyAdicom1216;
    // The trials themselves depend on the comparator's answers; their shape does not.
    std::string expected = lowFirst ? i(2) + i(1) + o(0, D) + o(2, input << 4) : o(0, D);
    ASSERT_EQ(seen.substr(0, expected.size()), expected);
    std::string rest = seen.substr(expected.size());
    int trials = 0;
    while (!rest.empty()) {
      const std::string high = "o+2=", low = "o+1=";
      // Each write reads "o+N=XX " (7 characters), the comparator read "i+1 " (4).
      ASSERT_GE(rest.size(), 18u) << rest;
      EXPECT_EQ(rest.substr(0, 4), lowFirst ? low : high) << rest;
      EXPECT_EQ(rest.substr(7, 4), lowFirst ? high : low) << rest;
      EXPECT_EQ(rest.substr(14, 4), i(1)) << rest;
      const std::string highByte = rest.substr(lowFirst ? 11 : 4, 2);
      EXPECT_EQ(std::stoi(highByte, nullptr, 16) >> 4, input) << "the input rides in the high nibble";
      rest = rest.substr(18);
      ++trials;
    }
    EXPECT_EQ(trials, 12);
  }
}

// Printer-port cards: every register write is control := reg, data := value, control :=
// reg + 8, control := reg, each written twice; the result comes as three status nibbles.
TEST_F(CardSequence, PrinterPortCardsWriteRegistersTwiceAndReadThreeNibbles) {
  auto reg = [](int number, int value) {
    return times(2, o(2, number)) + times(2, o(0, value)) + times(2, o(2, number + 8)) + times(2, o(2, number));
  };
  for (int type : {EMMP_1208, DAS_8}) {
    SCOPED_TRACE(cardTypeName(type));
    const std::string seen = convert(type);
    // The status is read in pairs until neither shows busy: one busy pair, one clear pair.
    const std::string expected = reg(2, D) + reg(0, L()) + reg(1, 0) + times(2, o(2, 2)) + times(4, i(1)) +
                                 times(2, o(2, 1)) + times(2, i(1)) + times(2, o(2, 0)) + times(2, i(1));
    EXPECT_EQ(seen, expected);
  }
}

// The scanning card: a read of channel 1 starts a scan, waits for the data flag, acknowledges it
// and reads one word (low byte, then high byte) per channel, then checks the status.
TEST_F(CardSequence, ScanCardReadsOneScan) {
  const std::string seen = convert(PCA_1226);
  EXPECT_EQ(seen, o(2, 0x11) + i(2) + i(2) + i(3) + i(0) + i(0) + i(2));
}

}  // namespace
}  // namespace merak
