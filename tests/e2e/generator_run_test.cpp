// The generator screens driven by keys in virtual time: the menu and its channel keys, the
// picks, the parameter form, generating into a buffer, the block files and the buffer sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include "excitation/excitation_fixture.h"
#include "excitation/generator_screen.h"
#include "platform/scripted_run.h"

namespace merak {
namespace {

using plat::ScriptedRun;

// Runs the generator screen as the program of a scripted run, while the tests type keys and read
// the screen, the task and the generator settings, all of them global. A test prepares those
// globals first and then calls start(), because the screen takes up and limits values as it opens.
// The run stays in the fixture, so a test may stop inside any menu or form and leave the closing
// to TearDown.
int generatorProgram() {
  runGenerator();
  return 0;
}

class GeneratorRun : public ExcitationTest {
 protected:
  void SetUp() override {
    ExcitationTest::SetUp();
    // The menu positions are globals that outlast a run; from 1 the arrow keys in a test always
    // count from the same item.
    generatorMenuPosition = 1;
    generatorBlockPosition = 1;
    // With 500 Hz throughout, half the rate is 250 Hz and one second is 500 samples, the numbers
    // the tests below rely on.
    task.excitationRate = task.viewRate = task.sampleRate = 500;
  }
  void TearDown() override {
    if (run_) {
      // Enough Esc to leave a form or box nested in the menus. The run must be gone before the
      // base class takes down the state it works on.
      run_->type("{Esc}{Esc}{Esc}{Esc}");
      run_.reset();
    }
    ExcitationTest::TearDown();
  }
  ScriptedRun& start() {
    run_ = std::make_unique<ScriptedRun>(generatorProgram);
    return *run_;
  }
  bool shows(const std::string& text) const { return run_->screen().find(text) != std::string::npos; }
  std::unique_ptr<ScriptedRun> run_;
};

TEST_F(GeneratorRun, MenuAndChannelKeys) {
  task.currentChannel = 1;
  task.channelTable[-1].definedCount = 5;
  ScriptedRun& run = start();
  EXPECT_TRUE(shows(" Blok Parametry Model Funkce Data Graf Konfigurace"));
  EXPECT_TRUE(shows(" Kanal     : " + channelLabel(1)));
  EXPECT_TRUE(shows(" Model     : Prepis        Funkce : Harmonicky"));
  run.type("{Up}");
  EXPECT_EQ(task.currentChannel, 0);
  // From channel 0 the first {Up} reaches -1 and the second has no effect.
  run.type("{Up}{Up}");  // stops at the first excitation channel
  EXPECT_EQ(task.currentChannel, -1);
  EXPECT_TRUE(shows(" Data      : 5 vzorku"));
  EXPECT_EQ(task.blockStart, 0);
  // Choosing a channel sets the block to its data: 5 samples give 0..4.
  EXPECT_EQ(task.blockEnd, 4);  // the whole buffer
  run.type("{End}");
  EXPECT_EQ(task.currentChannel, task.adChannelCount);
  run.type("{Down}");
  EXPECT_EQ(task.currentChannel, task.adChannelCount);
  run.type("{Home}");
  EXPECT_EQ(task.currentChannel, -1);
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
}

TEST_F(GeneratorRun, WithoutExcitationChannelsThereIsNoBufferItem) {
  task.daChannelCount = 0;
  // The store must be laid out again after the excitation channels are removed.
  layoutSampleStore();
  task.currentChannel = 1;
  ScriptedRun& run = start();
  EXPECT_TRUE(shows(" Blok Parametry Model Funkce Data Graf "));
  EXPECT_FALSE(shows("Konfigurace"));
  // K finds no item, and {Up} stops at channel 1 because no excitation channel lies above it.
  run.type("K{Up}");
  EXPECT_EQ(task.currentChannel, 1);
}

TEST_F(GeneratorRun, PicksSetTheModeAndTheWaveform) {
  task.currentChannel = 1;
  ScriptedRun& run = start();
  run.type("M");
  EXPECT_TRUE(shows("Odecteni"));
  run.type("N");
  EXPECT_EQ(generator.combineMode, kMultiply);
  run.type("FT");
  EXPECT_EQ(generator.waveform, kTriangle);
  EXPECT_TRUE(shows(" Model     : Nasobeni      Funkce : Trojuhelnik"));
  run.type("F{Esc}");  // Esc keeps the choice
  EXPECT_EQ(generator.waveform, kTriangle);
}

TEST_F(GeneratorRun, ParameterFormInLevelsAndPeriods) {
  task.currentChannel = 0;
  // A negative factor other than 1 shows which fields keep the sign of the conversion and which
  // use its size.
  task.channelTable[0].sensitivity = -0.5;
  generator.frequencyFrom = 1000;  // above half the rate: limited as the form opens
  ScriptedRun& run = start();
  run.type("P");
  EXPECT_TRUE(shows(" Parametry pro definici signalu "));
  EXPECT_TRUE(shows(" Amplituda signalu od"));
  EXPECT_EQ(generator.frequencyFrom, 250);
  // Field 10 is the start amplitude in levels, 14 the start period in samples.
  // An accepted entry moves on to the next field.
  run.type("{Tab}500{Enter}");
  // The amplitude takes the size of the sensitivity: 500 levels * 0.5 = 250.
  EXPECT_DOUBLE_EQ(generator.amplitudeFrom, 250);
  run.type("{Down}-40{Enter}");  // field 12: start offset in levels
  // The offset keeps the sign: -40 * -0.5 = 20.
  EXPECT_DOUBLE_EQ(generator.offsetFrom, 20);
  run.type("{Down}50{Enter}");  // field 14
  // A period of 50 samples at 500 Hz is 500 / 50 = 10 Hz.
  EXPECT_DOUBLE_EQ(generator.frequencyFrom, 10);
  // Enter has moved on from field 14 to 15, so two steps reach 17. The shift is kept as a part of
  // the period, 90 / 360 = 0.25.
  run.type("{Down}{Down}90{Enter}");  // field 17: degrees
  EXPECT_DOUBLE_EQ(generator.phaseShift, 0.25);
  // The same shift in samples: a quarter of 50, 12.5, rounds to even.
  EXPECT_TRUE(shows("=     12 vzorku"));
  run.type("{Esc}");
  EXPECT_FALSE(shows(" Parametry pro definici signalu "));
}

TEST_F(GeneratorRun, DefiningABufferWarnsOfAliasingAndGoesOn) {
  task.currentChannel = 0;
  task.channelTable[0].definedCount = 64;
  // With zero level 0 and sensitivity 1 a stored level equals the signal value, so the loop below
  // can compare them directly.
  task.channelTable[0].zeroLevel = 0;
  task.channelTable[0].sensitivity = 1;
  generator.amplitudeFrom = generator.amplitudeTo = 1000;
  // 300 Hz lies above the 250 Hz limit, which brings the warning. Equal start and end values keep
  // the signal steady.
  generator.frequencyFrom = generator.frequencyTo = 300;
  ScriptedRun& run = start();
  run.type("BD");
  EXPECT_TRUE(shows("Frekvence signalu je vysoka! Objevi se aliasing."));
  run.type("{Enter}");
  // The buffer holds the signal as sampled, aliasing included: sample 1 is 1000 * sin(216
  // degrees), rounded to -588.
  for (int k = 0; k < 64; ++k)
    ASSERT_EQ(at(0, k), std::nearbyint(1000 * std::sin(2 * std::numbers::pi * 300 * k / 500.0))) << k;
  EXPECT_TRUE(task.taskModified);
}

TEST_F(GeneratorRun, ReadingALongBlockFileIsCut) {
  // The process number in the name keeps test processes running side by side apart.
  const std::string file = "/tmp/merak-gen-" + std::to_string(::getpid()) + ".blk";
  {
    std::ofstream out(file, std::ios::binary);
    const float v = 3.0f;
    // The block file is bare four-byte floats without a heading, 100 values against the 64 that
    // the buffer takes.
    for (int i = 0; i < 100; ++i) out.write(reinterpret_cast<const char*>(&v), 4);
  }
  task.currentChannel = 0;
  task.channelTable[0].sensitivity = 1;
  task.channelTable[0].zeroLevel = 0;
  ScriptedRun& run = start();
  run.type("BP");
  EXPECT_TRUE(shows(" Adresar a jmeno souboru pro blok dat "));
  run.type(file + "{Enter}");
  EXPECT_TRUE(shows("Soubor je prilis dlouhy, zkraceno."));
  run.type("{Enter}");
  EXPECT_EQ(task.channelTable[0].definedCount, 64);
  EXPECT_EQ(at(0, 63), 3);
  std::filesystem::remove(file);
}

TEST_F(GeneratorRun, ABufferCannotLoseItsLastSample) {
  task.currentChannel = 0;
  ScriptedRun& run = start();
  // Four steps from position 1 reach the fifth item of the block menu.
  run.type("B{Right}{Right}{Right}{Right}{Enter}");
  EXPECT_TRUE(shows("Zde nelze zrusit vsechna data."));
  run.advance(3500);
  EXPECT_FALSE(shows("Zde nelze zrusit vsechna data."));
  // The deletion still goes ahead but stops at one sample.
  EXPECT_EQ(task.channelTable[0].definedCount, 1);
}

TEST_F(GeneratorRun, BufferSizesAskBeforeTheMeasuredSamplesGo) {
  task.currentChannel = 1;
  measured(10, 5);
  ScriptedRun& run = start();
  run.type("K");
  EXPECT_TRUE(shows(" Vsechna data budou ztracena. Opravdu redefinovat? [a/n] [N] "));
  run.type("{Enter}");  // Enter means no
  EXPECT_EQ(task.sampleCount, 10);
  run.type("KA");
  EXPECT_TRUE(shows(" Velikosti bufferu pro budici signal "));
  EXPECT_TRUE(shows(" Buffer DA1:"));
  EXPECT_TRUE(shows(" Volna pamet pro data AD :"));
  // Answering A drops the measured samples at once, before any size has been entered.
  EXPECT_EQ(task.sampleCount, 0);
  run.type("100{Enter}");
  EXPECT_EQ(task.channelTable[-1].bufferCapacity, 100);
  // Channel 0 begins right behind the resized buffer of channel -1, so the new size has moved it.
  EXPECT_EQ(task.channelTable[0].sampleSegment - task.channelTable[-1].sampleSegment,
            unitsForSamples(100));
  // Column 2 in seconds at 500 Hz: 1 s is 500 samples.
  run.type("{Tab}1{Enter}");
  EXPECT_EQ(task.channelTable[0].bufferCapacity, 500);
  run.type("{Esc}");
  EXPECT_FALSE(shows(" Velikosti bufferu pro budici signal "));
}

TEST_F(GeneratorRun, ABufferThatDoesNotFitIsCutTo1024) {
  ASSERT_TRUE(reserveSamplePool(std::size_t{600} * 16));  // room for 88 units of buffers
  initialiseTask();
  // Small buffers let the first layout fit into the tiny pool, so the cut comes from the typed
  // size.
  for (int ch = -1; ch <= 0; ++ch) task.channelTable[ch].bufferCapacity = 16;
  layoutSampleStore();
  task.currentChannel = 1;
  ScriptedRun& run = start();
  // No samples have been measured, so K opens the form without asking. The 16384 two-byte samples
  // need 32768 bytes and the pool has 9600.
  run.type("K16384{Enter}");
  EXPECT_TRUE(shows(" Buffer nelze umistit do pameti. Zkraceno na 1024 slov. "));
  run.type("{Enter}");
  EXPECT_EQ(task.channelTable[-1].bufferCapacity, 1024);
  // Even 1024 samples take 2048 bytes, 128 units of 16 against the 88 available, so nothing
  // remains for measuring.
  EXPECT_EQ(task.maxSamplesPerChannel, 0) << "no measured samples may land on the buffers";
}

}  // namespace
}  // namespace merak
