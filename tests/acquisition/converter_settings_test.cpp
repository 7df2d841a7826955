/*
 * Exercises the converter settings and the timer tick through the shared state in converter, task
 * and runState, using simulated or emulated cards. A test sets that state, lets selectCard or
 * initConverter_ derive the dependent values, and reads the state back, so the card must be
 * selected before its control words or channel counts mean anything. Both stored records pass
 * through converterConfigSection_, whose operation code chooses the record and the direction.
 * Tests that call initConverter_ end with releaseConverter_, which takes the tick off the timer.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <set>
#include <sstream>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/emulation.h"
#include "acquisition/card_options.h"
#include "acquisition/tick.h"
#include "platform/keyboard.h"

namespace merak {
namespace {

using ConverterSettingsTest = AcquisitionTest;

// The counter has 16 bits, so slow rates need a second divider: 10 Hz takes about 119318 counts,
// and divider 2 leaves 59659, giving 1193181 / 59659 / 2 = 10.0000084 Hz. The rate really reached
// is stored in task.excitationRate. At the fast end the counter stops at 4, so 5e6 Hz ends as a
// quarter of the clock.
TEST_F(ConverterSettingsTest, TimerDivisorsForTheWorkedFrequencies) {
  struct Case {
    double f;
    uint16_t pit, divider;
    double rate, tolerance;
  };
  const Case cases[] = {
      {10, 59659, 2, 10.0000084, 1e-6},
      {1000, 1193, 1, 1000.152, 1e-3},
      {1193181.0 / 4, 4, 1, 1193181.0 / 4, 1e-9},
      {5e6, 4, 1, 1193181.0 / 4, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    computeTimerDivisors(c.f);
    EXPECT_EQ(converter.pitDivisor, c.pit);
    EXPECT_EQ(converter.tickDivider, c.divider);
    EXPECT_NEAR(task.excitationRate, c.rate, c.tolerance);
  }
}

TEST_F(ConverterSettingsTest, SlowRatesKeepBothDivisorsInSixteenBits) {
  // 0.001 Hz and the bands where rounding the divider down used to overflow the counter.
  std::vector<double> rates{0.001, 0.07, 0.36, 0.53, 1.21};
  for (double f = 1.80; f <= 1.82; f += 0.005) rates.push_back(f);
  // 4.54 Hz needs about 262815 counts. Divided by 4 that is still 65704, above 65535, so the
  // divider must be at least 5 although the quotient 4.01 rounds to 4.
  for (double f = 4.07; f <= 4.54; f += 0.01) rates.push_back(f);
  for (double f : rates) {
    SCOPED_TRACE(f);
    computeTimerDivisors(f);
    double exact = 1193181.0 / converter.pitDivisor / converter.tickDivider;
    EXPECT_DOUBLE_EQ(task.excitationRate, exact);
    EXPECT_LT(std::fabs(exact - f) / f, 2e-5);
  }
  computeTimerDivisors(0.001);
  EXPECT_GT(converter.tickDivider, 1);
}

TEST_F(ConverterSettingsTest, ClockAdvancesAtShortDivisorsToo) {
  for (double f : {1193181.0 / 4, 1193181.0 / 18, 500.0}) {
    SCOPED_TRACE(f);
    resetClockAccumulator();
    setExcitationRate(f);
    plat::timerTick().program(converter.pitDivisor);
    plat::timerTick().install(tickHandler);
    plat::delayMs(250);
    plat::timerTick().remove();
    // The accumulator gains 32768 steps a second, so 250 ms give 8192 at any tick rate. With
    // counter 4 a tick is worth only about 0.11 of a step; if tickIncrement rounded to zero, the
    // clock would stand still.
    EXPECT_NEAR(clockAccumulator(), 8192, 2);
    EXPECT_GE(converter.tickIncrement, 1);
  }
}

TEST_F(ConverterSettingsTest, EmulationFollowsItsTable) {
  converter.emulation = true;
  // The flag comes before selectCard because the output count is read straight after it.
  converter.extraDaValid = true;
  selectCard(PCL_812);  // 2 own outputs + 6 of the extra card: m runs 0..14
  ASSERT_EQ(task.daChannelCount, 8);
  struct Case {
    uint32_t c;
    int input;
    int level;
  };
  // One unit of c is 16 accumulator steps. Input 0 fits 1024 + c and input 2 fits 1024 + 2 * (c
  // mod 1024): for c = 1500 that is 1024 + 2 * 476 = 1976. Input 0x40 + 1 gives the level of input
  // 1, so bit 6 plays no part.
  const Case cases[] = {
      {100, 0, 1124}, {100, 1, 2048}, {100, 2, 1224}, {100, 3, 1824}, {100, 4, 3072}, {100, 5, 3072},
      {100, 6, 3072}, {1500, 0, 2524}, {1500, 2, 1976}, {1500, 4, 1024}, {1500, 5, 1024}, {1500, 6, 1024},
      {300, 5, 1024}, {1500, 11, 1500}, {1500, 14, 1500}, {1500, 0x40 + 1, 2048},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.c) + " input " + std::to_string(k.input));
    resetClockAccumulator();
    advanceClockAccumulator(k.c * 16);
    EXPECT_EQ(emulateSample(static_cast<uint8_t>(k.input)), k.level);
  }
  noteExcitationValue(0, 777);
  noteExcitationValue(3, 333);
  // Input 7 + n loops back output n, counted from 0, so input 10 returns the value noted for
  // output 3.
  EXPECT_EQ(emulateSample(7), 777);
  EXPECT_EQ(emulateSample(10), 333);
  // Above the loop-back inputs the signal repeats with noise of at most 150 levels.
  resetClockAccumulator();
  advanceClockAccumulator(100 * 16);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    int v = emulateSample(15);
    EXPECT_LE(std::abs(v - 1124), 150);
    seen.insert(v);
  }
  // A constant level would also pass the bound of 150; more than 20 different levels prove that
  // noise is added.
  EXPECT_GT(seen.size(), 20u);
  converter.emulation = false;
  EXPECT_EQ(emulateSample(1), 0);
}

// With two outputs the loop-back ends at input 8, and input 9 already repeats input 0 with noise
// around 1024 + 200 = 1224. With eight outputs the same step comes at input 15.
TEST_F(ConverterSettingsTest, LoopBackAndNoiseFollowTheOutputCount) {
  converter.emulation = true;
  selectCard(PCL_812);
  ASSERT_EQ(task.daChannelCount, 2);
  noteExcitationValue(0, 1111);
  EXPECT_EQ(emulateSample(7), 1111);
  resetClockAccumulator();
  advanceClockAccumulator(200 * 16);
  for (int i = 0; i < 50; ++i) EXPECT_LE(std::abs(emulateSample(9) - 1224), 150);
}

TEST_F(ConverterSettingsTest, ControlWordRulesPerCard) {
  selectCard(PCA_1215);
  EXPECT_EQ(inputNumber(withShownInputNumber(0x0800, 8)), 9);
  selectCard(ADICOM_1216);
  uint16_t w = withShownInputNumber(0x0800, 1);
  EXPECT_EQ(inputNumber(w), 0);
  EXPECT_EQ(shownInputNumber(w), 1);
  // A settling constant of 0 is raised to 8 on this card.
  EXPECT_EQ(settlingConstant(withSettlingConstant(w, 0)), 8);
  selectCard(ADAB);
  // The ADAB keeps its range inverted in bits 6 and 7: 0xC0 stores 3 and means index 0.
  EXPECT_EQ(rangeIndex(0x08C0), 0);
  EXPECT_EQ(rangeIndex(withRangeIndex(0x08C0, 2)), 2);
  EXPECT_EQ(rangeIndex(0x0800), 0);  // stored 0 means index 3, above the card's 2
  // 80 is limited to 63; cutting it to six bits would give 16 instead.
  EXPECT_EQ(inputNumber(withInputNumber(0x08C0, 80)), 63);
  selectCard(PCA_1408);
  w = withRangeIndex(withInputNumber(0x0800, 15), 3);
  EXPECT_EQ(inputNumber(w), 15);
  EXPECT_EQ(rangeIndex(w), 3);
  selectCard(PCL_812PG);
  w = withRangeIndex(withInputNumber(0x0800, 15), 4);
  // The input fills the low four bits and the range starts at bit 5, so 15 and 4 combine to 0x8F.
  EXPECT_EQ(w & 0xFF, 15 | 4 << 5);
}

// Extern survives the selection of the ADAB but falls back to Normalni with the PCA 1226. The
// channel template follows the card, and the unknown type 99 is replaced by PCL_812.
TEST_F(ConverterSettingsTest, CardTypeSetsTemplateLevelsAndModel) {
  converter.measureMode = kExtern;
  selectCard(ADAB);
  EXPECT_EQ(converter.measureMode, kExtern);
  EXPECT_EQ(channelTemplate().controlWord, 0x08C0);
  selectCard(PCA_1226);
  EXPECT_EQ(channelTemplate().controlWord, 0x05C0);
  EXPECT_EQ(converter.measureMode, kNormalni);
  selectCard(LPM_16);
  EXPECT_EQ(converterFacts.adLevelMin, -4096);
  EXPECT_EQ(channelTemplate().controlWord, 0x0800);
  converter.cardType = 99;
  applyCardType();
  EXPECT_EQ(converter.cardType, PCL_812);
}

TEST_F(ConverterSettingsTest, DescribeChannelTexts) {
  selectCard(PCL_812);
  task.channelTable[1].controlWord = 0x0C03;
  std::string text;
  describeConverterChannel(text, 1, 1);
  EXPECT_EQ(text, " C3 KU=12");
  selectCard(PCL_818);
  task.channelTable[1].controlWord = 0x0813;
  describeConverterChannel(text, 2, 1);
  // The literal is split because a hex escape swallows every hex digit after it; unsplit, the 2
  // would become part of the character code.
  EXPECT_EQ(text, " C3 Z=\xF1" "2.5 KU=8");
  describeConverterChannel(text, 1, 0);
  EXPECT_EQ(text, " DA kanal 2");
  converter.baseAddress = 0x2A0;
  describeConverterChannel(text, 3, 0);
  EXPECT_EQ(text, "Adresa karty Hex 2A0");
  describeConverterChannel(text, 4, 0);
  EXPECT_EQ(text, " Analogovy vstup: PCL 818     ");
  text = "kept";
  describeConverterChannel(text, 9, 1);
  EXPECT_EQ(text, "kept");
}

// Addresses inside a family's range lose their low bits, as 0x37B becomes 0x378 and 0x317 becomes
// 0x310. Out of range the result depends on the family: 0x3FF becomes 0x330 for the DacPad71 but
// 0x3F0, the top of the range, for the PCL 812.
TEST_F(ConverterSettingsTest, BaseAddressNormalisation) {
  EXPECT_EQ(normaliseBaseAddress(kFamilyEmmp1208, 0x37B), 0x378);
  EXPECT_EQ(normaliseBaseAddress(kFamilyDas8, 0x100), 0x200);
  EXPECT_EQ(normaliseBaseAddress(kFamilyAdicom1216, 0x2FF), 0x31C);
  EXPECT_EQ(normaliseBaseAddress(kFamilyDacPad71, 0x3FF), 0x330);
  EXPECT_EQ(normaliseBaseAddress(kFamilyDacPad71, 0x317), 0x310);
  EXPECT_EQ(normaliseBaseAddress(kFamilyPcl812, 0x3FF), 0x3F0);
}

TEST_F(ConverterSettingsTest, StepRangeKeepsThePhysicalValue) {
  selectCard(PCL_818);
  task.adChannelCount = 1;
  ChannelRecord& rec = task.channelTable[1];
  rec.controlWord = withRangeIndex(0x0800, 3);
  rec.zeroLevel = 2048;
  // The span grows from 1 V to 10 V, so the sensitivity grows tenfold. Level 3072 is 0.25 V and
  // worth (3072 - 2048) * 0.1 = 102.4; in the new range 0.25 V is level 102.4, worth the same with
  // zero 0 and sensitivity 1.
  rec.sensitivity = 0.1;
  stepRange(1, +1);  // ±0.5 V to 0..10 V: the zero moves down by 2048 levels
  EXPECT_EQ(rangeIndex(rec.controlWord), 4);
  EXPECT_EQ(rec.zeroLevel, 0);
  EXPECT_DOUBLE_EQ(rec.sensitivity, 1.0);
  stepRange(1, -1);
  EXPECT_EQ(rec.zeroLevel, 2048);
  EXPECT_DOUBLE_EQ(rec.sensitivity, 0.1);
  rec.controlWord = withRangeIndex(0x0800, 0);
  // Range 0 is the lowest, and a refused step must not rescale the sensitivity either.
  stepRange(1, -1);
  EXPECT_EQ(rangeIndex(rec.controlWord), 0);
  EXPECT_DOUBLE_EQ(rec.sensitivity, 0.1);
}

TEST_F(ConverterSettingsTest, SettingsRecordRoundTrip) {
  converter.baseAddress = 0x2C0;
  converter.cardType = PCL_818H;
  converter.cardValid = true;
  converter.fastFrequency = 44100;
  converter.extraDaValid = true;
  converter.extraDaBase = 0x310;
  std::ostringstream out;
  ConfigText w{&out, nullptr};
  ASSERT_EQ(converterConfigSection_(w, configOp::writeSettings), 0);
  EXPECT_EQ(out.str(), "RERIREZU\r\n     704       6       1\r\n 4.410000000E+0004       1               784\r\n");
  // The reset makes sure that the values checked below come from the record. The output count is
  // not stored: reading derives 7 from the card's own output and the six of the extra card.
  resetConverterSettings();
  std::istringstream in(out.str());
  ConfigText r{nullptr, &in};
  ASSERT_EQ(converterConfigSection_(r, configOp::readSettings), 0);
  EXPECT_EQ(converter.baseAddress, 0x2C0);
  EXPECT_EQ(converter.cardType, PCL_818H);
  EXPECT_TRUE(converter.cardValid);
  EXPECT_EQ(converter.fastFrequency, 44100);
  EXPECT_TRUE(converter.extraDaValid);
  EXPECT_EQ(converter.extraDaBase, 0x310);
  EXPECT_EQ(task.daChannelCount, 7);
}

TEST_F(ConverterSettingsTest, SettingsRecordReadRules) {
  struct Case {
    const char* text;
    bool valid;
    double fast;
    int type;
  };
  // Only 1 means valid, so the flag 2 reads as false while 1.0 is accepted. Frequencies of 50 and
  // 2e6 are out of limits and give 30000, and type 40 gives PCL_812. Both line endings and a
  // four-digit exponent must be readable.
  const Case cases[] = {
      {"RERIREZU\n 544 3 2\n 50 1 544\n", false, 30000, PCL_714},
      {"RERIREZU\r\n 544 40 1\r\n 2e6 0 544\r\n", true, 30000, PCL_812},
      {"RERIREZU\n 544 19 1.0\n 1.5E+0005 0 544\n", true, 150000, ADAB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetConverterSettings();
    std::istringstream in(c.text);
    ConfigText r{nullptr, &in};
    converterConfigSection_(r, configOp::readSettings);
    EXPECT_EQ(converter.cardValid, c.valid);
    EXPECT_EQ(converter.fastFrequency, c.fast);
    EXPECT_EQ(converter.cardType, c.type);
  }
}

TEST_F(ConverterSettingsTest, ARecordWithoutItsIdentifierChangesNothing) {
  // Both kinds of record report success here and keep the defaults, so a file that lacks the
  // section still loads.
  for (int op : {configOp::readSettings, configOp::readTaskSection}) {
    std::istringstream in("#CFG\n     704       6       1\n");
    ConfigText r{nullptr, &in};
    EXPECT_EQ(converterConfigSection_(r, op), 0);
    EXPECT_EQ(converter.baseAddress, 0x220);
    EXPECT_EQ(converter.cardType, PCL_812);
    EXPECT_EQ(samplesPerChannel, 1024);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "#CFG");  // left for the reader of the file
  }
}

TEST_F(ConverterSettingsTest, MeasurementRecordRoundTripAndLimits) {
  selectCard(ADAB);
  converter.measureMode = kExtern;
  startMode = 2;
  samplesPerChannel = 5000;
  channelSync = 1;
  std::ostringstream out;
  ConfigText w{&out, nullptr};
  ASSERT_EQ(converterConfigSection_(w, configOp::writeTaskSection), 0);
  EXPECT_EQ(out.str(), "RERIREZU\r\n       2       2    5000\r\n       0       1       0\r\n");
  resetMeasurementParameters();
  converter.measureMode = kNormalni;
  std::istringstream in(out.str());
  ConfigText r{nullptr, &in};
  converterConfigSection_(r, configOp::readTaskSection);
  EXPECT_EQ(converter.measureMode, kExtern);
  EXPECT_EQ(startMode, 2);
  EXPECT_EQ(samplesPerChannel, 5000);
  EXPECT_EQ(channelSync, 1);

  selectCard(PCL_812);  // Extern belongs to the ADAB alone
  std::istringstream bad("RERIREZU\n 2 7 0\n 0 2 0\n");
  ConfigText rb{nullptr, &bad};
  // Bad fields are replaced one by one: mode 2 becomes Rychly on this card, start mode 7 becomes
  // 0, 0 samples become 1024 and channel sync 2 becomes 0. The sampling rate then has to follow
  // the corrected mode, which uses the fast frequency.
  converterConfigSection_(rb, configOp::readTaskSection);
  EXPECT_EQ(converter.measureMode, kRychly);
  EXPECT_EQ(startMode, 0);
  EXPECT_EQ(samplesPerChannel, 1024);
  EXPECT_EQ(channelSync, 0);
  EXPECT_EQ(task.sampleRate, converter.fastFrequency);
}

TEST_F(ConverterSettingsTest, ALateTickStopsTheRunWithTheCollisionStatus) {
  runState.runFlag = true;
  runState.samplingActive = true;
  // A set busy flag on entry means that the previous tick is still at work. The late tick ends the
  // run and also clears the flag, so a later run does not start with a false collision.
  runState.tickBusy = true;
  tickHandler();
  EXPECT_FALSE(runState.runFlag);
  EXPECT_FALSE(runState.samplingActive);
  EXPECT_EQ(runState.runStatus, kRunStatusCollision);
  EXPECT_FALSE(runState.tickBusy);
}

TEST_F(ConverterSettingsTest, TickSamplesEveryChannelUntilTheTarget) {
  converter.emulation = true;
  task.adChannelCount = 3;
  layoutSampleStore();
  for (int ch = 1; ch <= 3; ++ch)
    task.channelTable[ch].controlWord = static_cast<uint16_t>(0x0800 | ch);
  // With divider 2 only every second tick samples, so 20 ticks could take 10 samples per channel;
  // the target of 5 ends the run earlier. Channel 1 reads input 1, whose emulated level is 2048
  // whatever the clock says.
  converter.tickDivider = 2;
  runState.targetCount = 5;
  runState.runFlag = true;
  runState.samplingActive = true;
  for (int i = 0; i < 20; ++i) tickHandler();
  EXPECT_EQ(runState.runCount, 5);
  EXPECT_FALSE(runState.runFlag);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(channelSamples(1)[static_cast<std::size_t>(i)], 2048);
}

TEST_F(ConverterSettingsTest, KeyStopClearsTheRunFlagAndSwallowsTheKey) {
  runState.runFlag = true;
  plat::keyboard().setShiftState(0x13);
  installKeyStop();
  // The second installation must change nothing: a single removeKeyStop has to bring back normal
  // key queuing. The low two shift bits, set in 0x13, are cleared by then, leaving 0x10.
  installKeyStop();
  plat::keyboard().press({'a', 0x1E});
  EXPECT_FALSE(runState.runFlag);
  EXPECT_EQ(plat::keyboard().queued(), 0u);
  removeKeyStop();
  EXPECT_EQ(plat::keyboard().shiftState(), 0x10);
  plat::keyboard().press({'a', 0x1E});
  EXPECT_EQ(plat::keyboard().queued(), 1u);
}

TEST_F(ConverterSettingsTest, InitConverterTestsTheCardAndInstallsTheTick) {
  plat::SimCardBus sim(simCardSpecFor(PCL_812, 0x225));
  plat::borrowIoBus(&sim);
  converter.baseAddress = 0x225;  // kept: every base 0x200..0x3F0 is a card base
  converter.cardValid = true;
  converter.emulation = false;
  initConverter_();
  EXPECT_TRUE(converter.cardValid);
  EXPECT_EQ(converter.baseAddress, 0x225);
  EXPECT_TRUE(plat::timerTick().installed());
  EXPECT_EQ(plat::timerTick().period(), converter.pitDivisor);
  EXPECT_DOUBLE_EQ(task.sampleRate, task.excitationRate);
  uint32_t before = clockAccumulator();
  plat::delayMs(100);
  // 0.1 s * 32768 steps a second is 3277.
  EXPECT_NEAR(clockAccumulator() - before, 3277, 70);  // ticks keep the clock
  releaseConverter_();
  EXPECT_FALSE(plat::timerTick().installed());
}

TEST_F(ConverterSettingsTest, CardFailureBoxesNameTheRealCause) {
  using Cause = plat::PortRefusal::Cause;
  const struct {
    Cause cause;
    int errorNumber;
    const char* text;
  } refusals[] = {
      {Cause::baseNotAllowed, 0, "Adresa karty neni povolena (volba --card-ports)"},
      {Cause::noPermission, EPERM, "Bez opravneni k portum karty (setcap cap_sys_rawio+ep merak)"},
      {Cause::notImplemented, ENOSYS, "Jadro systemu nema pristup k portum (ioperm chybi)"},
      {Cause::failed, EINVAL, "Porty karty nelze otevrit (ioperm: Invalid argument)"},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(portRefusalBoxText({r.cause, r.errorNumber, ""}), r.text) << r.text;
  EXPECT_EQ(cardTestFailureText(1, true), "NENI KONEC PREVODU, CHYBA PRIPOJENI");
  EXPECT_EQ(cardTestFailureText(2, true), "NELZE CIST DATA Z PREVODNIKU");
  EXPECT_EQ(cardTestFailureText(1, false), "NENI KONEC PREVODU, CHYBA PRIPOJENI (porty karty: volba --card-ports)");
}

// A card remembered in the settings, started without real ports: the box says where they come from.
TEST_F(ConverterSettingsTest, CardWithoutRealPortsHintsAtTheOption) {
  plat::NullBus nothing;
  plat::borrowIoBus(&nothing);
  converter.baseAddress = 0x220;
  converter.cardValid = true;
  converter.emulation = false;
  // The message box waits for a key, so the start runs as a scripted program that the test can
  // inspect and answer. Enter closes the box, and the card is then no longer valid.
  plat::ScriptedRun run([] {
    initConverter_();
    return 0;
  });
  EXPECT_NE(run.screen().find("NENI KONEC PREVODU, CHYBA PRIPOJENI (porty karty: volba --card-ports)"),
            std::string::npos)
      << run.screen();
  run.type("{Enter}");
  EXPECT_TRUE(run.ended());
  EXPECT_FALSE(converter.cardValid);
  releaseConverter_();
}

// Real ports make a late tick a collision; a simulated card keeps catching up.
TEST_F(ConverterSettingsTest, LateTicksCollideOnlyWithRealPorts) {
  // Forwards port access to the simulated card but reports real hardware, so that this one
  // property differs between the cases. It holds only a reference; the card must outlive it.
  struct RealPorts final : plat::IoBus {
    explicit RealPorts(plat::IoBus& card) : card(card) {}
    uint8_t in8(uint16_t port) override { return card.in8(port); }
    void out8(uint16_t port, uint8_t value) override { card.out8(port, value); }
    bool realHardware() const override { return true; }
    plat::IoBus& card;
  };
  plat::SimCardBus sim(simCardSpecFor(PCL_812, 0x220));
  RealPorts real(sim);
  const struct {
    plat::IoBus* bus;
    bool emulation;
    // Emulation does not depend on the ports, so even on a real bus its late ticks do not collide.
    bool collide;
  } cases[] = {{&sim, false, false}, {&real, false, true}, {&real, true, false}};
  for (const auto& c : cases) {
    plat::borrowIoBus(c.bus);
    converter.baseAddress = 0x220;
    converter.cardValid = !c.emulation;
    converter.emulation = c.emulation;
    initConverter_();
    EXPECT_EQ(plat::timerTick().lateTicksCollide(), c.collide) << c.collide << c.emulation;
    releaseConverter_();
  }
}

}  // namespace
}  // namespace merak
