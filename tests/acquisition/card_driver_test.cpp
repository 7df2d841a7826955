/*
 * Drives the card driver against simulated cards and compares the samples, result codes and output
 * registers with what the simulation holds. A test attaches a card, which selects its type and
 * lends its bus to the driver, then usually runs cardTest before converting through channel 1's
 * control word. Inputs carry constant levels that differ between neighbours, so reading the wrong
 * input shows up as a wrong number. The last test needs no card and checks the text form of
 * simulated signals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/card_driver.h"
#include "acquisition/card_options.h"
#include "acquisition/tick.h"
#include "platform/io_bus/sim_cards.h"

namespace merak {
namespace {

// These two families sit on a printer port, so attach gives them base 0x378 where the others get
// 0x220.
bool printerPortCard(int type) {
  return catalogueEntry(type).family == kFamilyEmmp1208 || catalogueEntry(type).family == kFamilyDas8;
}

class CardDriver : public AcquisitionTest {
 protected:
  // A simulated card of `type`; input i carries zero + deviation(i).
  plat::SimCardBus& attach(int type, plat::SimFault fault = plat::SimFault::none) {
    selectCard(type);
    converter.baseAddress = printerPortCard(type) ? 0x378 : 0x220;
    plat::SimCardSpec spec = simCardSpecFor(type, converter.baseAddress);
    spec.fault = fault;
    // Inputs are centred on the middle of the card's level range. With levels 0 to 4096 the zero
    // is 2048, and input 5 carries 2048 + 2 = 2050.
    int32_t zero = (spec.levelMin + spec.levelMax) / 2;
    for (int i = 0; i < spec.inputCount; ++i) spec.inputs.push_back({plat::SimSignal::constant, double(zero + deviation(i))});
    bus_ = std::make_unique<plat::SimCardBus>(std::move(spec));
    // The driver only borrows the bus and bus_ owns it. The assignment above has just destroyed
    // the bus of an earlier attach, so the new one must be lent before any port access.
    plat::borrowIoBus(bus_.get());
    converter.cardValid = true;
    converter.emulation = false;
    return *bus_;
  }
  // Gives 1 to 4 in turn and never 0, so no input rests at the zero level, where a range's gain
  // would have no effect on it.
  static int deviation(int input) { return input % 4 + 1; }
  std::unique_ptr<plat::SimCardBus> bus_;
};

TEST_F(CardDriver, EveryFamilyReadsTheLevelOfTheChosenInputAndRange) {
  for (int type = 0; type < kCardTypeCount; ++type) {
    attach(type);
    task.adChannelCount = 1;
    const CardCatalogueEntry& e = catalogueEntry(type);
    int32_t zero = (e.adLevelMin + e.adLevelMax) / 2;
    // The first three inputs and the highest one stand for the rest, which keeps the loop over all
    // types and ranges short.
    std::vector<int> inputs{0, 1, 2, e.maxInputNumber};
    for (int input : inputs) {
      for (int range = 0; range <= e.maxGainIndex; ++range) {
        SCOPED_TRACE(cardTypeName(type) + " input " + std::to_string(input) + " range " + std::to_string(range));
        uint16_t w = withRangeIndex(withInputNumber(0x0800, input), range);
        ASSERT_EQ(inputNumber(w), input);
        ASSERT_EQ(rangeIndex(w), range);
        task.channelTable[1].controlWord = w;
        ASSERT_EQ(cardTest(converter.baseAddress), 0);
        // A range shifts the zero and multiplies the deviation. With zero 2048, offset 0 and gain
        // 2, input 1 (deviation 2) is expected at 2048 + 2 * 2 = 2052.
        double expected = zero - e.ranges->zeroOffset[static_cast<std::size_t>(range)] +
                          deviation(input) * e.ranges->gainFactor[static_cast<std::size_t>(range)];
        // The top code is one below adLevelMax, so with levels 0 to 4096 a strongly amplified
        // input saturates at 4095.
        expected = std::clamp(std::nearbyint(expected), double(e.adLevelMin), double(e.adLevelMax - 1));
        EXPECT_EQ(readChannelSampleNow(1), expected);
        EXPECT_FALSE(driver.conversionTimedOut);
      }
    }
  }
}

TEST_F(CardDriver, CardTestTellsAGoodASilentAndAFloatingCardApart) {
  const std::pair<plat::SimFault, int> cases[] = {
      {plat::SimFault::none, 0}, {plat::SimFault::silent, 1}, {plat::SimFault::readsFF, 2}};
  for (int type = 0; type < kCardTypeCount; ++type)
    for (auto [fault, expected] : cases) {
      SCOPED_TRACE(cardTypeName(type) + " fault " + std::to_string(int(fault)));
      attach(type, fault);
      EXPECT_EQ(cardTest(converter.baseAddress), expected);
    }
}

TEST_F(CardDriver, AConversionOnADeadCardEndsWithTheLostLevel) {
  for (int type : {PCL_812, ADAB, PCL_818, LPM_16, DT_2812, DACPad71A, EMMP_1208}) {
    SCOPED_TRACE(cardTypeName(type));
    attach(type, plat::SimFault::silent);
    // Cleared first, so that finding it set proves this very conversion ran into the timeout.
    driver.conversionTimedOut = false;
    EXPECT_EQ(convertOne(0x0800), -1);
    EXPECT_TRUE(driver.conversionTimedOut);
  }
}

TEST_F(CardDriver, BurstsStoreEveryConversionOfTheChannel) {
  for (int type : {PCL_812, ADAB, PCL_714, PCL_818, PCA_1215, ADICOM_1216, LPM_16, EMMP_1208, PCA_1408,
                   ADICOM_1216A, DACPad71A, DT_2812}) {
    SCOPED_TRACE(cardTypeName(type));
    plat::SimCardBus& sim = attach(type);
    task.channelTable[1].controlWord = withInputNumber(0x0800, 2);
    ASSERT_EQ(cardTest(converter.baseAddress), 0);
    // Input 2 lies 3 above the zero level. On a card whose zero is 0, a cell the burst skipped
    // would therefore still differ from the expected level.
    std::vector<int16_t> cells(50, 0);
    prepareChannel(1);
    convertBurst(1, cells);
    int32_t level = sim.levelOf(2, 0);
    for (int16_t c : cells) ASSERT_EQ(c, level);
  }
}

TEST_F(CardDriver, Pcl818BurstScansFromTheInputToTheSameInput) {
  attach(PCL_818);
  plat::RecordingBus rec(*bus_);
  plat::borrowIoBus(&rec);
  task.channelTable[1].controlWord = withInputNumber(0x0800, 5);
  std::vector<int16_t> cells(3);
  convertBurst(1, cells);
  auto writes = rec.writes();
  ASSERT_FALSE(writes.empty());
  // Port 0x222 is base + 2, the scan limits: 5 in both nibbles makes the scan begin and end at
  // input 5, so each conversion of the burst stays on it.
  EXPECT_EQ(writes[0], (plat::BusAccess{plat::BusAccess::write8, 0x222, 0x55}));
}

TEST_F(CardDriver, ScanCardStartsAScanAtChannelOneOrARepeatedChannel) {
  plat::SimCardBus& sim = attach(PCA_1226);
  task.adChannelCount = 3;
  for (int ch = 1; ch <= 3; ++ch)
    task.channelTable[ch].controlWord = withInputNumber(0x0800, ch + 3);
  ASSERT_EQ(cardTest(converter.baseAddress), 0);
  // Counted after the card test, so that conversions made by the test itself do not enter the sums
  // below.
  int scans = sim.conversions();
  for (int ch = 1; ch <= 3; ++ch) EXPECT_EQ(readChannelSampleNow(ch), sim.levelOf(ch + 3, 0));
  EXPECT_EQ(sim.conversions(), scans + 1);
  // Channel 3 was already taken from the current scan, so asking again needs a new one. Going back
  // to channel 1 starts another.
  readChannelSampleNow(3);
  EXPECT_EQ(sim.conversions(), scans + 2);
  readChannelSampleNow(1);
  EXPECT_EQ(sim.conversions(), scans + 3);
}

TEST_F(CardDriver, PrinterPortCardMovesToTheFirstPrinterPort) {
  attach(DAS_8);
  // An address that is no printer port; the card test must replace it in the settings, not just
  // probe elsewhere.
  converter.baseAddress = 0x300;
  cardTest(converter.baseAddress);
  EXPECT_EQ(converter.baseAddress, plat::printerPortBases()[0]);
}

TEST_F(CardDriver, AnalogOutputsGoToTheExtraCardFirstThenTheCardsOwn) {
  converter.extraDaValid = true;
  plat::SimCardBus& sim = attach(PCL_812);
  // The simulation and the settings must agree on the extra card's address. applyCardType then
  // counts its six outputs and the card's own two, so output 6 (value 607) is the card's first.
  sim.spec().extraDaBase = converter.extraDaBase = 0x300;
  applyCardType();
  ASSERT_EQ(task.daChannelCount, 8);
  cardTest(converter.baseAddress);
  for (int j = 0; j < 8; ++j) writeDa(j, 100 * j + 7);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sim.extraDa(k), 100 * k + 7);
  EXPECT_EQ(sim.ownDa(0), 607);
  EXPECT_EQ(sim.ownDa(1), 707);
  writeDa(7, 5000);  // above the converter's codes
  EXPECT_EQ(sim.ownDa(1), 4095);
}

TEST_F(CardDriver, PrinterPortAndShiftedOutputsReachTheirRegisters) {
  for (int type : {EMMP_1208, PCL_818, ADICOM_1216A, DT_2812, ADAB}) {
    SCOPED_TRACE(cardTypeName(type));
    plat::SimCardBus& sim = attach(type);
    ASSERT_EQ(cardTest(converter.baseAddress), 0);
    // 1234 is 0x4D2, so it arrives intact only if both the low byte and the upper bits reach the
    // right places.
    writeDa(0, 1234);
    EXPECT_EQ(sim.ownDa(0), 1234);
  }
}

TEST_F(CardDriver, DigitalOutputIsWrittenBeforeTheChannelConverts) {
  for (int type : {PCL_812, ADAB, PCL_818, PCA_1215, LPM_16, DACPad71A, DT_2812, EMMP_1208}) {
    SCOPED_TRACE(cardTypeName(type));
    plat::SimCardBus& sim = attach(type);
    ASSERT_EQ(cardTest(converter.baseAddress), 0);
    // Set after the card test, so only the reading itself can bring this byte to the port.
    task.channelTable[1].digitalOut = 0xA5;
    readChannelSampleNow(1);
    EXPECT_EQ(sim.digitalOut(), 0xA5);
  }
}

TEST_F(CardDriver, AdabExternalClockTakesOneSamplePerEdge) {
  plat::SimCardBus& sim = attach(ADAB);
  sim.spec().externalClockHz = 1000;
  ASSERT_EQ(cardTest(converter.baseAddress), 0);
  task.adChannelCount = 2;
  task.channelTable[1].controlWord = withInputNumber(0x08C0, 1);
  task.channelTable[2].controlWord = withInputNumber(0x08C0, 2);
  runState.runFlag = true;
  uint64_t t0 = plat::clock().now();
  // Twenty edges at 1000 Hz take 20 ms. Both channels are filled in that time, so one edge serves
  // a whole round of channels, not a single conversion.
  EXPECT_EQ(adabExternalAcquisition(20), 20);
  double seconds = plat::pitToSeconds(plat::clock().now() - t0);
  EXPECT_NEAR(seconds, 0.020, 0.002);
  EXPECT_EQ(channelSamples(1)[19], sim.levelOf(1, 0));
  EXPECT_EQ(channelSamples(2)[0], sim.levelOf(2, 0));
}

TEST(SimSignalText, ParsesEveryKindAndRefusesTheRest) {
  plat::SimSignal s;
  ASSERT_TRUE(plat::parseSimSignal("sine:100@5+1000", 0, 4096, s));
  EXPECT_EQ(s.kind, plat::SimSignal::sine);
  EXPECT_EQ(s.amplitude, 100);
  EXPECT_EQ(s.frequency, 5);
  EXPECT_EQ(s.level, 1000);
  ASSERT_TRUE(plat::parseSimSignal("noise:20", 0, 4096, s));
  // Without a "+level" part the signal is centred in the given range: (0 + 4096) / 2.
  EXPECT_EQ(s.level, 2048);
  ASSERT_TRUE(plat::parseSimSignal("xda:3", 0, 4096, s));
  EXPECT_EQ(s.output, 3);
  for (const char* bad : {"", "sine:1", "square:1@0", "da:9", "buzz:1", "12x"})
    EXPECT_FALSE(plat::parseSimSignal(bad, 0, 4096, s)) << bad;
}

}  // namespace
}  // namespace merak
