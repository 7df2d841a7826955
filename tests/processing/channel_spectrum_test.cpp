#include "processing/channel_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graphs/graph_font.h"
#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"
#include "processing/spectrum_listing.h"
#include "shell/services.h"
#include "task/task.h"

namespace merak {
namespace {

constexpr double kPi = std::numbers::pi;

// Channel 1: 8192 samples at 4096 Hz, so that with N = 4096 line k lies at k Hz.
class ChannelSpectrum : public ::testing::Test {
 protected:
  void SetUp() override {
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(16384 * 16));
    resetTask();
    task.daChannelCount = 1;
    layoutSampleStore();
    initSpectrumSettings();
    task.sampleRate = 4096;
    task.excitationRate = 1000;
    task.sampleCount = 8192;
    task.dataValid = 1;
    ChannelRecord& rec = task.channelTable[1];
    rec.zeroLevel = 100;
    rec.sensitivity = -0.25;
    rec.unit = "bar";
    rec.dbReference = 2;
    rec.dbAtReference = 10;
    spectrumSettings.segmentLengthChoice = 6;
    spectrumSettings.averaged = 0;
  }
  // Sum of cosines (amplitude in levels, frequency in Hz) around the zero level.
  static void fill(const std::vector<std::pair<double, double>>& parts) {
    std::span<int16_t> s = channelSamples(1);
    for (int i = 0; i < 8192; ++i) {
      double v = 100;
      for (auto [a, f] : parts) v += a * std::cos(2 * kPi * f * i / 4096);
      s[i] = static_cast<int16_t>(std::lround(v));
    }
  }
};

TEST_F(ChannelSpectrum, TakesTheTaskSettingsAndTheChannelCalibration) {
  fill({{4000, 10}, {4000, 1000}});
  const double c10 = std::pow(10.0, -14.3 / 20), a10 = std::pow(10.0, -70.4 / 20);
  struct Case {
    int16_t window, gainCorrection, weighting;
    double at10, at1000;  // expected line amplitudes in bar
    double tolerance;     // relative
  };
  const Case cases[] = {
      {0, 0, 0, 1000, 1000, 1e-3},
      {2, 0, 0, 500, 500, 1e-2},        // Hanning without correction halves a line
      {2, 1, 0, 1005, 1005, 1e-2},      // and its gain factor 2.01 brings it back
      {0, 0, 3, 1000 * c10, 1000, 1e-3},  // C weighting: -14.3 dB at 10 Hz, 0 at 1000 Hz
      {0, 0, 1, 1000 * a10, 1000, 2e-2},
  };
  for (const Case& c : cases) {
    task.spectrumWindow = c.window;
    task.windowGainCorrection = c.gainCorrection;
    task.weightingFilter = c.weighting;
    computeSpectrum(1, 0, 4095);
    const SpectrumResult& r = spectrumResult;
    ASSERT_EQ(r.segmentLength, 4096);
    EXPECT_EQ(r.segmentCount, 1);
    EXPECT_NEAR(r.lineAmplitude[10], c.at10, c.at10 * c.tolerance) << c.window << c.weighting;
    EXPECT_NEAR(r.lineAmplitude[1000], c.at1000, c.at1000 * c.tolerance) << c.window << c.weighting;
  }
}

TEST_F(ChannelSpectrum, ValuesUnitsAndLinesOfTheComputedChannel) {
  fill({{400, 256}});  // 100 bar at 256 Hz
  task.rmsSpectrum = 1;
  computeSpectrum(1, 0, 4095);
  const double a = spectrumResult.lineAmplitude[256];
  EXPECT_NEAR(a, 100, 0.5);  // within two levels of the fixed-point transform
  const double rms = 0.7071065623731627;
  struct Case {
    int16_t kind, axis;
    double amplitude, want;
    const char* unit;
  };
  const Case cases[] = {
      {0, 0, 100, 100 * rms, "bar"},
      {0, 2, 100, 20 * std::log10(100 * rms / 2) + 10, "dB"},
      {1, 0, 100, 5000, "bar^2"},
      {1, 2, 100, 40 * std::log10(100 / 2.0) + 10, "dB"},
      {2, 0, 100, 5000 / (4096.0 / 4096), "bar^2/Hz"},
      {2, 1, 0.1, 0.75 * 0.75 * 0.5, "bar^2/Hz"},  // the floor of three levels of 0.25 bar
  };
  for (const Case& c : cases) {
    spectrumSettings.spectrumKind = c.kind;
    task.amplitudeAxis = c.axis;
    EXPECT_NEAR(spectrumValue(c.amplitude), c.want, 1e-9 * std::abs(c.want)) << c.kind << c.axis;
    EXPECT_EQ(spectrumUnitText(), c.unit) << c.kind << c.axis;
  }
  // The decibel presentation of the channel does not make the spectrum's unit "dB".
  task.channelTable[1].decibels = 1;
  spectrumSettings.spectrumKind = 0;
  task.amplitudeAxis = 0;
  EXPECT_EQ(spectrumUnitText(), "bar");

  EXPECT_DOUBLE_EQ(lineFrequency(256), 256.0);
  EXPECT_EQ(lineOfFrequency(256.4), 256);
  // An excitation channel has the excitation rate.
  std::span<int16_t> da = channelSamples(0);
  task.channelTable[0].definedCount = 1024;
  for (int i = 0; i < 1024; ++i) da[i] = static_cast<int16_t>(std::lround(500 * std::sin(2 * kPi * 64 * i / 1024)));
  spectrumSettings.segmentLengthChoice = 1;
  computeSpectrum(0, 0, 1023);
  EXPECT_EQ(spectrumResult.segmentLength, 1024);
  EXPECT_DOUBLE_EQ(lineFrequency(64), 62.5);
  EXPECT_EQ(lineOfFrequency(62.5), 64);
  EXPECT_NEAR(spectrumResult.lineAmplitude[64], 500, 1);
}

// Far more segments than 16 bits count: the title under the plots gives the true number.
TEST_F(ChannelSpectrum, TitleCountsTensOfThousandsOfSegments) {
  task.sampleCount = 40256;
  std::span<int16_t> s = channelSamples(1);
  ASSERT_GE(s.size(), 40256u);
  for (int i = 0; i < 40256; ++i) s[i] = static_cast<int16_t>(100 + std::lround(2000 * std::sin(0.05 * i)));
  spectrumSettings.segmentLengthChoice = 2;  // N = 256
  spectrumSettings.segmentStep = 1;
  spectrumSettings.averaged = 1;
  computeSpectrum(1, 0, 40255);
  EXPECT_NE(spectrumKindTitle().find(" - prumer z 40000 spekt. po 256 vzorcich."), std::string::npos)
      << spectrumKindTitle();
  EXPECT_GT(spectrumResult.maxAmplitude, 0);
}

TEST_F(ChannelSpectrum, ProgressTextsForEachSegmentThenBeforeTheSmoothing) {
  fill({{1000, 100}});
  SpectrumInput in;
  in.settings.segmentLengthChoice = 4;  // 1024
  in.settings.segmentStep = 512;
  std::vector<std::string> texts;
  SpectrumResult r;
  computeSpectrumOf(channelSamples(1), 100, 100 + 2047, in, r, [&](const std::string& t) { texts.push_back(t); });
  // Segments at 100 and 612; one at 1124 would end one sample past the block.
  const std::vector<std::string> want = {"Start:    100 L= 1024", "Start:    612", "Smooth & average"};
  EXPECT_EQ(texts, want);
  EXPECT_EQ(r.segmentCount, 2);

  // computeSpectrum draws them at the top-left corner of the graphics screen.
  plat::setEmulatedAdapter(plat::Adapter::vga);
  int driver = plat::detect, mode = 0;
  plat::initGraph(driver, mode);
  ASSERT_GE(driver, 0);
  initGraphFont();
  initGraphText();
  computeSpectrum(1, 0, 4095);
  const plat::Framebuffer drawn = plat::video().framebuffer;
  plat::clearDevice();
  drawGraphTextAt(0, 0, "Start:      0 L= 4096", graphTextColour);
  drawGraphTextAt(0, 0, "Smooth & average", graphTextColour);
  const plat::Framebuffer& expected = plat::video().framebuffer;
  int lit = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 6 * 22; ++x) {
      ASSERT_EQ(drawn.at(x, y), expected.at(x, y)) << x << "," << y;
      lit += expected.at(x, y) != 0;
    }
  EXPECT_GT(lit, 100);
  plat::closeGraph();
  plat::clearEmulatedAdapter();
}

}  // namespace
}  // namespace merak
