// The audio converter on SDL's disk driver: a run records the frames of the capture file sample
// for sample (each measured channel from its device input), the trigger and the pre-start delay
// count frames of the stream, the excitation outputs come out frame for frame with the record,
// and a device that fails ends the run with its samples kept.
#include "acquisition/audio_converter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/audio_fixture.h"
#include "acquisition/card_dialogs.h"
#include "acquisition/measurement_run.h"
#include "acquisition/tick.h"
#include "excitation/excitation_output.h"
#include "shell/services.h"
#include "task/task_settings.h"
#include "ui/screen.h"

namespace merak {
namespace {

constexpr int kRate = 48000;

class AudioConverterTest : public AcquisitionTest {
 protected:
  void SetUp() override {
    AcquisitionTest::SetUp();
    resetScreenState();
    resetExcitationOutputs();
    task.resetBeforeStart = 0;
    selectCard(kAudioConverter);
    converter.cardValid = true;
    converter.emulation = false;
    task.sampleRate = kRate;
  }
  void TearDown() override {
    releaseAudioConverter();
    excitationStep = playExcitationOutputs;
    resetExcitationOutputs();
    AcquisitionTest::TearDown();
  }
  // Measured channels reading these device inputs.
  static void useInputs(const std::vector<int>& inputs) {
    task.adChannelCount = static_cast<int16_t>(inputs.size());
    layoutSampleStore();
    for (std::size_t k = 0; k < inputs.size(); ++k)
      task.channelTable[static_cast<int>(k) + 1].controlWord = withInputNumber(0x0800, inputs[k]);
  }
  // The converter started and one run of n samples per channel, as the program does it.
  static MeasureResult measure(int32_t n) {
    MeasureResult r;
    plat::ScriptedRun run([&] {
      initConverter_();
      r = measureOnce(n);
      return 0;
    });
    EXPECT_TRUE(run.ended());
    return r;
  }
  static int16_t frameValue(const std::vector<int16_t>& file, int inputs, int64_t frame,
                            int input) {
    return file[static_cast<std::size_t>(frame * inputs + input)];
  }
  DiskAudio disk_;
};

TEST_F(AudioConverterTest, EveryChannelRecordsItsDeviceInputFrameForFrame) {
  struct Case {
    std::vector<int> inputs;
  } cases[] = {{{0}}, {{2, 0, 1}}, {{3, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.size());
    useInputs(c.inputs);
    const int deviceInputs = audioInputsNeeded();
    const std::vector<int16_t> file = disk_.writeNoise(5000, deviceInputs, 11 + deviceInputs);
    const int32_t n = 3000;
    MeasureResult r = measure(n);
    EXPECT_EQ(r.message, kRunOkText);
    ASSERT_EQ(r.stored, n);
    EXPECT_EQ(task.sampleRate, kRate);
    EXPECT_EQ(task.excitationRate, kRate) << "the device's rate paces the outputs too";
    for (std::size_t k = 0; k < c.inputs.size(); ++k) {
      auto samples = channelSamples(static_cast<int>(k) + 1);
      for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(samples[static_cast<std::size_t>(i)],
                  frameValue(file, deviceInputs, i, c.inputs[k]))
            << "channel " << k + 1 << " sample " << i;
      EXPECT_EQ(samples[static_cast<std::size_t>(n)], 0) << "nothing past the request";
    }
    releaseAudioConverter();
  }
}

TEST_F(AudioConverterTest, TriggerAndPreStartDelayCountFramesOfTheStream) {
  // Channel 1 (input 1) sits at -100 and steps into the band 1000..2000 at frame 700.
  constexpr int kStep = 700;
  struct Case {
    double preStart;  // seconds
    int64_t firstFrame;
  } cases[] = {{0, kStep + 1}, {0.01, kStep + 1 + 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preStart);
    useInputs({1});
    std::vector<int16_t> file = disk_.writeNoise(6000, 2, 5);
    for (int f = 0; f < 6000; ++f)
      file[static_cast<std::size_t>(2 * f + 1)] =
          static_cast<int16_t>(f < kStep ? -100 : 1000 + f % 1000);
    disk_.write(file);
    startMode = 1;
    task.triggerChannel = 1;
    task.triggerMode = 1;
    task.channelTable[1].trigger0Level = 1000;
    task.channelTable[1].trigger1Level = 2000;
    task.preStartDelay = c.preStart;
    MeasureResult r = measure(1000);
    EXPECT_EQ(r.message, kRunOkText);
    ASSERT_EQ(r.stored, 1000);
    auto samples = channelSamples(1);
    for (int32_t i = 0; i < 1000; ++i)
      ASSERT_EQ(samples[static_cast<std::size_t>(i)], frameValue(file, 2, c.firstFrame + i, 1))
          << i;
    releaseAudioConverter();
  }
}

TEST_F(AudioConverterTest, OutputsPlayTheExcitationBuffersFrameForFrameWithTheRecord) {
  // Output 0 always on, restarted with the run; output 1 on only while the run samples, from
  // the record's first frame on, also when a trigger and a pre-start delay come first.
  struct Case {
    bool trigger;
    int64_t firstFrame;  // of the record in the stream
  } cases[] = {{false, 0}, {true, 701 + 480}};
  const int32_t lengths[2] = {37, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    useInputs({0});
    task.daChannelCount = 2;
    layoutSampleStore();
    for (int j = 0; j < 2; ++j) {
      int ch = excitationChannelOfOutput(j);
      task.channelTable[ch].definedCount = lengths[j];
      for (int32_t i = 0; i < lengths[j]; ++i)
        channelSamples(ch)[static_cast<std::size_t>(i)] =
            static_cast<int16_t>((j + 1) * (i * 311 % 2000 - 1000));
    }
    daOutputMode[0] = 1;
    daOutputMode[1] = 2;
    channelSync = 1;
    std::vector<int16_t> file(8000);
    for (int f = 0; f < 8000; ++f)
      file[static_cast<std::size_t>(f)] = static_cast<int16_t>(f < 700 ? -100 : 1500);
    disk_.write(file);
    if (c.trigger) {
      startMode = 1;
      task.triggerChannel = 1;
      task.triggerMode = 1;
      task.channelTable[1].trigger0Level = 1000;
      task.channelTable[1].trigger1Level = 2000;
      task.preStartDelay = 0.01;
    }
    const int32_t n = 4000;
    MeasureResult r = measure(n);
    ASSERT_EQ(r.stored, n);
    EXPECT_EQ(r.message, kRunOkText);
    const std::vector<int16_t> played = disk_.played();
    // The device may play silence of its own before the stream starts: whole transfers of it.
    const int64_t transfer = 512;  // 10 ms at 48 kHz
    int64_t start = 0;
    while (2 * start + 1 < std::ssize(played) && played[static_cast<std::size_t>(2 * start)] == 0 &&
           played[static_cast<std::size_t>(2 * start + 1)] == 0)
      ++start;
    EXPECT_EQ(start % transfer, 0);
    // The outputs lead the stream by a quarter of a second: output frame lead + k goes with
    // frame k.
    const int64_t lead = kRate / 4;
    const int64_t automatFrom = lead + c.firstFrame;
    ASSERT_GE(std::ssize(played), 2 * (start + automatFrom + n));
    auto out = [&](int64_t f, int j) {
      return played[static_cast<std::size_t>(2 * (start + f) + j)];
    };
    auto buffer = [&](int j, int64_t k) {
      return channelSamples(excitationChannelOfOutput(j))[static_cast<std::size_t>(k % lengths[j])];
    };
    for (int64_t f = 0; f < automatFrom + n; ++f) {
      ASSERT_EQ(out(f, 0), buffer(0, f)) << "output 0, frame " << f;
      ASSERT_EQ(out(f, 1), f < automatFrom ? 0 : buffer(1, f - automatFrom))
          << "output 1, frame " << f;
    }
    EXPECT_EQ(daOutputMode[1].load(), 2) << "the Automat output is off again after the run";
    releaseAudioConverter();
  }
}

// Files of this process may not grow past `bytes` while it lives: a write beyond fails (and
// the signal that would end the process is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

TEST_F(AudioConverterTest, ADeviceThatFailsEndsTheRunAndKeepsItsSamples) {
  useInputs({0});
  task.daChannelCount = 2;
  layoutSampleStore();
  daOutputMode[0] = 1;  // the playback side fails: its file cannot grow past a third of a second
  const std::vector<int16_t> file = disk_.writeNoise(96000, 1, 9);
  MeasureResult r;
  {
    FileSizeLimit limit(64 * 1024);
    r = measure(90000);
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.message, kAudioLostText);
  ASSERT_GT(r.stored, 0);
  ASSERT_LT(r.stored, 90000);
  for (int32_t i = 0; i < r.stored; ++i)
    ASSERT_EQ(channelSamples(1)[static_cast<std::size_t>(i)], file[static_cast<std::size_t>(i)])
        << i;
}

TEST_F(AudioConverterTest, ADeviceThatCannotOpenIsShownAndMarkedInvalid) {
  useInputs({0});  // no capture file: the disk driver cannot open the device
  plat::ScriptedRun run([&] {
    initConverter_();
    return 0;
  });
  EXPECT_NE(run.screen().find(kAudioOpenText), std::string::npos);
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_FALSE(converter.cardValid);
  EXPECT_EQ(converterStateWord(), "neplatna");
}

TEST_F(AudioConverterTest, LiveViewsReadTheStreamFrameByFrame) {
  useInputs({1, 0});
  const std::vector<int16_t> file = disk_.writeNoise(20000, 2, 4);
  bindAcquisitionServices();
  plat::ScriptedRun run([] {
    initConverter_();
    return 0;
  });
  ASSERT_TRUE(run.ended());
  // The oscilloscope and the meter read every channel once per pass: reading channel 1 again
  // takes the next frame.
  for (int64_t f = 0; f < 200; ++f) {
    ASSERT_EQ(readChannelSample(1), frameValue(file, 2, f, 1)) << f;
    ASSERT_EQ(readChannelSample(2), frameValue(file, 2, f, 0)) << f;
  }
}

TEST_F(AudioConverterTest, TheConverterDialogChoosesTheDeviceAndOneOfItsRates) {
  useInputs({0});
  disk_.writeNoise(48000, 1, 6);
  converter.cardValid = false;
  converter.emulation = true;
  converterDialogRow = 2;
  plat::ScriptedRun run([] {
    converterSettingsDialog_();
    return 0;
  });
  auto shows = [&](const std::string& text) {
    return run.screen().find(text) != std::string::npos;
  };
  EXPECT_TRUE(shows(" Typ AD karty       : AUDIO"));
  EXPECT_TRUE(shows(" Zvukove zarizeni   : vychozi  emulace"));
  run.type("{Right}");
  EXPECT_TRUE(shows(" Zvukove zarizeni   : System audio captur  emulace"))
      << "the name cut to the row";
  run.type("{Enter}");
  EXPECT_TRUE(converter.cardValid);
  EXPECT_EQ(audioDeviceName, "System audio capture device");
  EXPECT_TRUE(shows(" Zvukove zarizeni   : System audio captur  platna"));
  // Rows 3 and 4, then the rates the device offers: 48000, then 88200.
  run.type("{Down}{Down}");
  EXPECT_TRUE(shows("Sipka vlevo/vpravo = vzorkovaci frekvence zarizeni"));
  run.type("{Right}");
  EXPECT_TRUE(shows(" Vzorkovaci frekvence   88200.0000 Hz"));
  EXPECT_EQ(task.sampleRate, kRate) << "not before Enter";
  run.type("{Enter}{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(task.sampleRate, 88200);
  EXPECT_EQ(task.excitationRate, 88200);
  EXPECT_TRUE(task.taskModified);
}

}  // namespace
}  // namespace merak
