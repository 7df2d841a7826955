// The measurement run in virtual time: the sampling models on simulated cards and the emulation,
// start alignment, trigger bands, the pre-start delay, the key stop, tick collisions, the end
// status texts and the series.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/card_options.h"
#include "acquisition/measurement_run.h"
#include "acquisition/tick.h"
#include "excitation/excitation_output.h"
#include "platform/clock.h"
#include "platform/io_bus/sim_cards.h"
#include "platform/keyboard.h"
#include "task/task_settings.h"
#include "ui/screen.h"

namespace merak {
namespace {

// A rate the timer hits exactly, so starting the converter shows no frequency messages.
constexpr double kRate = plat::kPitHz / 119.0;  // about 10 kHz

class MeasurementRunTest : public AcquisitionTest {
 protected:
  void SetUp() override {
    AcquisitionTest::SetUp();
    resetScreenState();
    resetExcitationOutputs();
    char tmpl[] = "/tmp/merak-run-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    task.taskDir = dir_;
    task.resetBeforeStart = 0;
  }
  void TearDown() override {
    excitationStep = playExcitationOutputs;  // the tick's own binding, for the tests that follow
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    resetExcitationOutputs();
    AcquisitionTest::TearDown();
  }

  // A PCL 812 on the simulated bus with these input signals, valid and tested.
  void attachCard(std::vector<plat::SimSignal> inputs) {
    plat::SimCardSpec spec = simCardSpecFor(PCL_812, 0x220);
    spec.inputs = std::move(inputs);
    sim_ = std::make_unique<plat::SimCardBus>(spec);
    plat::borrowIoBus(sim_.get());
    selectCard(PCL_812);
    converter.cardValid = true;
    converter.emulation = false;
  }
  // Inside the scripted program: the converter started at `rate`.
  static void startConverter(double rate) {
    task.excitationRate = rate;
    setVirtualMaxExcitationRate(1e6);
    initConverter_();
  }
  static plat::SimSignal constant(double level) {
    plat::SimSignal s;
    s.level = level;
    return s;
  }
  static plat::SimSignal sine(double centre, double amplitude, double hz) {
    plat::SimSignal s;
    s.kind = plat::SimSignal::sine;
    s.level = centre;
    s.amplitude = amplitude;
    s.frequency = hz;
    return s;
  }
  static bool onScreen(const plat::ScriptedRun& run, const std::string& text) {
    return run.screen().find(text) != std::string::npos;
  }

  std::unique_ptr<plat::SimCardBus> sim_;
  std::string dir_;
};

TEST_F(MeasurementRunTest, NormalRunTakesTenSecondsOfBothChannelsAtTheTickRate) {
  attachCard({constant(1000), sine(2048, 1500, 3)});
  task.adChannelCount = 2;
  layoutSampleStore();
  task.channelTable[1].controlWord = withInputNumber(0x0800, 0);
  task.channelTable[2].controlWord = withInputNumber(0x0800, 1);
  const int32_t n = static_cast<int32_t>(std::lround(10 * kRate));
  MeasureResult r;
  uint64_t started = 0, ended = 0;
  plat::ScriptedRun run([&] {
    startConverter(kRate);
    started = plat::clock().now();
    r = measureOnce(n);
    ended = plat::clock().now();
    return 0;
  });
  for (int i = 0; i < 60 && !run.ended(); ++i) run.advance(1000);
    ASSERT_TRUE(run.ended());
  EXPECT_EQ(r.stored, n);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.message, kRunOkText);
  EXPECT_NEAR(plat::pitToSeconds(ended - started), 10.0, 0.01);
  auto c1 = channelSamples(1), c2 = channelSamples(2);
  int16_t lo = 4096, hi = 0;
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(c1[static_cast<std::size_t>(i)], 1000) << i;
    lo = std::min(lo, c2[static_cast<std::size_t>(i)]);
    hi = std::max(hi, c2[static_cast<std::size_t>(i)]);
  }
  // The sine is sampled over whole periods: both of its peaks are in the record.
  EXPECT_NEAR(lo, 548, 2);
  EXPECT_NEAR(hi, 3548, 2);
  EXPECT_EQ(c1[static_cast<std::size_t>(n)], 0) << "nothing is stored past the request";
}

TEST_F(MeasurementRunTest, RunsAppendFromSampleCountAndLeaveTheRestAlone) {
  task.adChannelCount = 1;
  layoutSampleStore();
  task.sampleCount = 5;
  for (std::size_t i = 4; i <= 8; ++i) channelSamples(1)[i] = -7;  // no emulated level
  MeasureResult r;
  plat::ScriptedRun run([&] {
    startConverter(kRate);
    r = measureOnce(3);
    return 0;
  });
  for (int i = 0; i < 100 && !run.ended(); ++i) run.advance(10);
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(r.stored, 3);
  EXPECT_EQ(channelSamples(1)[4], -7);
  for (std::size_t i = 5; i <= 7; ++i) EXPECT_NE(channelSamples(1)[i], -7) << i;
  EXPECT_EQ(channelSamples(1)[8], -7);
  EXPECT_EQ(task.sampleCount, 5) << "measureOnce leaves the count to the caller";
}

TEST_F(MeasurementRunTest, TriggerBandsWaitForTheSignalToEnterOrLeave) {
  // The sine starts at its centre, 2048, rising; period 1 s, amplitude 1000.
  const double up = std::asin(52.0 / 1000) / (2 * std::numbers::pi);  // time it passes 2100
  struct Case {
    int16_t mode, t0, t1;
    double expected;  // seconds to the start
  } cases[] = {
      {0, 2000, 2100, 0.0},      // no trigger: at once
      {1, 2000, 2100, 0.5 - up},  // inside already: leave, then re-enter from above
      {2, 2000, 2100, up},        // outer band: the first time it leaves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    attachCard({sine(2048, 1000, 1)});
    task.adChannelCount = 1;
    layoutSampleStore();
    startMode = 1;
    task.triggerChannel = 1;
    task.triggerMode = c.mode;
    task.channelTable[1].trigger0Level = c.t0;
    task.channelTable[1].trigger1Level = c.t1;
    MeasureResult r;
    uint64_t ended = 0;
    plat::ScriptedRun run([&] {
      startConverter(plat::kPitHz / 1193.0);
      r = measureOnce(10);
      ended = plat::clock().now();
      return 0;
    });
    for (int i = 0; i < 60 && !run.ended(); ++i) run.advance(1000);
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(r.message, kRunOkText);
    double start = plat::pitToSeconds(ended) - 10 / task.excitationRate;
    EXPECT_NEAR(start, c.expected, 0.004);
    if (c.mode == 1) {
      int16_t first = channelSamples(1)[0];
      EXPECT_TRUE(first >= c.t0 - 10 && first <= c.t1 + 10) << first;
    }
  }
}

}  // namespace
}  // namespace merak

namespace merak {
namespace {

// The whole run through runMeasurement_, with its window and message boxes.
class RunMeasurementTest : public MeasurementRunTest {
 protected:
  void start(std::function<void()> before = {}) {
    run_.reset();  // one scripted program at a time
    run_ = std::make_unique<plat::ScriptedRun>([before] {
      startConverter(kRate);
      if (before) before();
      runMeasurement_();
      return 0;
    });
  }
  // Lets the run go on until it shows text (or ends).
  bool waitFor(const std::string& text, int seconds = 60) {
    for (int i = 0; i < seconds * 10 && !run_->ended(); ++i) {
      if (onScreen(*run_, text)) return true;
      run_->advance(100);
    }
    return onScreen(*run_, text);
  }
  // Answers every box with Enter and lets every run measure to its end.
  void finish() {
    for (int i = 0; i < 2000 && !run_->ended(); ++i) {
      if (runState.runFlag) run_->advance(100);
      else run_->type("{Enter}");
    }
    ASSERT_TRUE(run_->ended());
  }
  void TearDown() override {
    run_.reset();
    MeasurementRunTest::TearDown();
  }
  std::unique_ptr<plat::ScriptedRun> run_;
};

TEST_F(RunMeasurementTest, AKeyStopsTheRunAndBothShortfallMessagesFollow) {
  samplesPerChannel = 100000;
  start();
  run_->advance(2000);
  EXPECT_TRUE(onScreen(*run_, " *** EMULACE *** "));
  EXPECT_TRUE(onScreen(*run_, " Proces:"));
  EXPECT_EQ(plat::textScreen().get(1, 1).ch, 'M');
  run_->type("x");
  ASSERT_TRUE(waitFor(kRunIncompleteText));
  EXPECT_FALSE(onScreen(*run_, kRunCollisionText));
  EXPECT_EQ(plat::keyboard().queued(), 0u) << "the stopping key is swallowed";
  run_->type("{Enter}");
  ASSERT_TRUE(waitFor("Nebyl nacten zadany pocet dat, pouze "));
  // About two seconds were measured.
  EXPECT_NEAR(runState.runCount.load(), 2 * kRate, 0.01 * kRate);
  finish();
  EXPECT_EQ(task.sampleCount, runState.runCount.load());
  EXPECT_EQ(plat::textScreen().get(1, 1).ch, ' ');
}

TEST_F(RunMeasurementTest, ATickArrivingDuringTheWorkEndsTheRunWithTheCollisionNote) {
  samplesPerChannel = 1000;
  int steps = 0;
  start([&steps] {
    // The 100th tick's work is still running when the next tick comes.
    excitationStep = [&steps] {
      if (++steps == 100) tickHandler();
    };
  });
  ASSERT_TRUE(waitFor(std::string(kRunIncompleteText) + kRunCollisionText));
  run_->type("{Enter}");
  ASSERT_TRUE(waitFor("Nebyl nacten zadany pocet dat, pouze "));
  finish();
  EXPECT_LT(task.sampleCount, 1000);
  EXPECT_GT(task.sampleCount, 0);
}

TEST_F(RunMeasurementTest, RychlyTakesAtMostOneBurstAndSaysSo) {
  converter.measureMode = kRychly;
  samplesPerChannel = 40000;
  start();
  ASSERT_TRUE(waitFor("Nebyl nacten zadany pocet dat, pouze 32760"));
  EXPECT_FALSE(onScreen(*run_, kRunIncompleteText)) << "the burst itself is complete";
  finish();
  EXPECT_EQ(task.sampleCount, kMaxBurstSamples);
  EXPECT_DOUBLE_EQ(task.sampleRate, converter.fastFrequency);
}

TEST_F(RunMeasurementTest, RychlyOnACardThatNeverConvertsStoresNothing) {
  attachCard({constant(100)});
  sim_->spec().fault = plat::SimFault::silent;
  converter.measureMode = kRychly;
  samplesPerChannel = 50;
  start([] { converter.cardValid = true; });
  ASSERT_TRUE(waitFor(kRunNoConversionText));
  finish();
  EXPECT_EQ(task.sampleCount, 0);
}

TEST_F(RunMeasurementTest, RepeatSeriesCountsFromTheSeriesIndex) {
  task.seriesMode = 2;
  task.seriesIndex = 5;
  task.seriesRepetitions = 3;
  samplesPerChannel = 5000;  // half a second each: the harness sees every run
  task.resetBeforeStart = 1;
  start();
  // The third run shows its number while it measures, below the results of the first two.
  ASSERT_TRUE(waitFor("7> "));
  for (const char* line : {"5. mereni OK", "6. mereni OK"}) EXPECT_TRUE(onScreen(*run_, line)) << line;
  finish();
  EXPECT_EQ(task.seriesIndex, 8);
  EXPECT_EQ(task.sampleCount, 15000);
}

TEST_F(RunMeasurementTest, DataSeriesSavesEachRunAndAsksBeforeReplacingAFile) {
  task.seriesMode = 3;
  task.seriesIndex = 0;
  task.seriesRepetitions = 2;
  samplesPerChannel = 5000;
  task.seriesFileName = "SER";
  start();
  ASSERT_TRUE(waitFor("1> "));
  EXPECT_TRUE(onScreen(*run_, "SER.000 - O.K."));
  finish();
  for (const char* name : {"SER.000", "SER.001"})
    EXPECT_EQ(std::filesystem::file_size(dir_ + name), 5000u * 2) << name;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "SER.002"));
  EXPECT_EQ(task.seriesIndex, 2);

  // Once more from 1: SER.001 exists and is only replaced when the user agrees.
  run_.reset();
  task.seriesIndex = 1;
  auto before = std::filesystem::last_write_time(dir_ + "SER.001");
  start();
  ASSERT_TRUE(waitFor("Soubor serie SER.001 jiz existuje. Prepsat? [a/n]"));
  run_->type("n");
  finish();
  EXPECT_EQ(task.seriesIndex, 1);
  EXPECT_EQ(std::filesystem::last_write_time(dir_ + "SER.001"), before);
}

TEST_F(RunMeasurementTest, AFullStoreEndsEvenASeriesThatNoLongerCounts) {
  task.seriesMode = 2;
  task.seriesIndex = 1000;
  task.seriesRepetitions = 5;
  task.resetBeforeStart = 1;
  start([] { task.sampleCount = task.maxSamplesPerChannel; });
  ASSERT_TRUE(waitFor("Malo pameti, lze nacist pouze 0 hodnot"));
  finish();
  EXPECT_EQ(task.seriesIndex, 1000);
}

TEST_F(RunMeasurementTest, ResetBeforeStartClearsEvenWhenTheOscilloscopeCancels) {
  startMode = 2;
  task.resetBeforeStart = 0;
  start([] { task.sampleCount = 50; });
  run_->type("{Esc}");  // leaves the oscilloscope without Enter
  finish();
  EXPECT_EQ(task.sampleCount, 0);
}

TEST_F(MeasurementRunTest, StartsAlignToTheDelayBetweenStarts) {
  task.delayBetweenStarts = 10;
  task.adChannelCount = 1;
  layoutSampleStore();
  int32_t first = 0, second = 0, began = 0;
  plat::ScriptedRun run([&] {
    startConverter(kRate);
    plat::delayMs(3000);
    began = static_cast<int32_t>(plat::secondOfDay());
    measureOnce(10);
    first = lastStartSecond;
    measureOnce(10);
    second = lastStartSecond;
    return 0;
  });
  for (int i = 0; i < 60 && !run.ended(); ++i) run.advance(1000);
  ASSERT_TRUE(run.ended());
  ASSERT_NE(began % 10, 0);
  EXPECT_EQ(first, (began / 10 + 1) * 10);
  EXPECT_EQ(second, first + 10);
}

TEST_F(MeasurementRunTest, PreStartDelayAndAutomatOutputs) {
  task.daChannelCount = 2;
  layoutSampleStore();
  daOutputMode[0] = 2;  // Automat
  daOutputMode[1] = 1;  // Zapnuto
  task.preStartDelay = 0.5;
  uint64_t ended = 0;
  bool onDuringRun = false;
  plat::ScriptedRun run([&] {
    startConverter(kRate);
    excitationStep = [&] {
      if (runState.samplingActive) onDuringRun = (daOutputMode[0] & 1) != 0;
    };
    measureOnce(1000);
    ended = plat::clock().now();
    return 0;
  });
  for (int i = 0; i < 20 && !run.ended(); ++i) run.advance(100);
  ASSERT_TRUE(run.ended());
  EXPECT_NEAR(plat::pitToSeconds(ended), 0.5 + 1000 / kRate, 0.005);
  EXPECT_TRUE(onDuringRun);
  EXPECT_EQ(daOutputMode[0], 2);
  EXPECT_EQ(daOutputMode[1], 1);
}

}  // namespace
}  // namespace merak
