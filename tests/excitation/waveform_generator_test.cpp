// The waveforms, their sweeps, the noise, and how generated values meet the stored samples.
#include "excitation/waveform_generator.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "excitation_fixture.h"

namespace merak {
namespace {

using WaveformTest = ExcitationTest;

struct WaveCase {
  int16_t waveform;
  double t;
  double expected;
};

TEST_F(WaveformTest, EveryWaveformAtKnownPhases) {
  // 1 Hz, no sweep, amplitude 1, offset 0: the phase is t.
  const WaveCase cases[] = {
      {kSine, 0.25, 1.0},       {kSine, 0.75, -1.0},      {kSine, 0.5, 0.0},
      {kSquare, 0.25, 1.0},     {kSquare, 0.75, 0.0},     {kSquare, 1.49, 1.0},
      {kRisingSaw, 0.3, 0.3},   {kRisingSaw, 2.7, 0.7},   {kFallingSaw, 0.3, 0.7},
      {kTriangle, 0.25, 0.5},   {kTriangle, 0.5, 1.0},    {kTriangle, 0.75, 0.5},
      {kExponential, 1.0, std::exp(1.0)},  // default q = 1, k = 0
  };
  for (const WaveCase& c : cases) {
    generator.waveform = c.waveform;
    EXPECT_NEAR(waveformValue(c.t, 0.0), c.expected, 1e-12)
        << "waveform " << c.waveform << " t " << c.t;
  }
  generator.waveform = kExponential;
  generator.expCoefficient = -2;
  generator.expConstant = 0.5;
  EXPECT_NEAR(waveformValue(1.5, 0.0), std::exp(-2 * 1.5 + 0.5), 1e-12);
}

TEST_F(WaveformTest, PhaseShiftAndLinearSweeps) {
  generator.waveform = kRisingSaw;
  generator.phaseShift = 0.25;
  EXPECT_NEAR(waveformValue(0.0, 0.0), 0.25, 1e-12);
  // 1 Hz to 3 Hz over one second: two whole periods by the last sample, 0.75 of one half-way.
  generator.phaseShift = 0;
  generator.frequencyFrom = 1;
  generator.frequencyTo = 3;
  generator.waveform = kSine;
  EXPECT_NEAR(waveformValue(0.5, 0.5), -1.0, 1e-12);
  generator.waveform = kRisingSaw;
  generator.phaseShift = 0.1;
  EXPECT_NEAR(waveformValue(1.0, 1.0), 0.1, 1e-12);

  generator = GeneratorParameters{};
  generator.waveform = kSquare;  // 1 at t = 0
  generator.amplitudeFrom = 2;
  generator.amplitudeTo = 6;
  generator.offsetFrom = -1;
  generator.offsetTo = 3;
  EXPECT_DOUBLE_EQ(waveformValue(0.0, 0.0), 2 - 1);
  EXPECT_DOUBLE_EQ(waveformValue(0.0, 0.5), 4 + 1);
  EXPECT_DOUBLE_EQ(waveformValue(0.0, 1.0), 6 + 3);
}

TEST_F(WaveformTest, NoiseIsCentredRepeatableFromItsSeed) {
  generator.waveform = kWhiteNoise;
  generator.amplitudeFrom = generator.amplitudeTo = 4;
  seedNoise(7);
  std::vector<double> first;
  double sum = 0, lo = 1e9, hi = -1e9;
  for (int i = 0; i < 20000; ++i) {
    first.push_back(waveformValue(i * 0.01, 0.0));
    sum += first.back();
    lo = std::min(lo, first.back());
    hi = std::max(hi, first.back());
  }
  EXPECT_GE(lo, -2.0);
  EXPECT_LT(hi, 2.0);
  EXPECT_LT(lo, -1.9);
  EXPECT_GT(hi, 1.9);
  EXPECT_NEAR(sum / 20000, 0.0, 0.05);
  seedNoise(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(waveformValue(i * 0.01, 0.0), first[static_cast<size_t>(i)]);
  seedNoise(8);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += waveformValue(i * 0.01, 0.0) == first[static_cast<size_t>(i)];
  EXPECT_LT(same, 3);
}

TEST_F(WaveformTest, OverflowingExponentialTimesZeroAmplitudeIsTheOffset) {
  generator.waveform = kExponential;
  generator.expCoefficient = 1e30;
  generator.amplitudeFrom = generator.amplitudeTo = 0;
  generator.offsetFrom = generator.offsetTo = 5;
  EXPECT_EQ(waveformValue(1.0, 0.5), 5.0);
  // With an amplitude the overflow saturates the stored level instead.
  generator.amplitudeFrom = generator.amplitudeTo = 1;
  measured(4, 0);
  combineSample(1, 0, waveformValue(1.0, 0.0));
  EXPECT_EQ(at(1, 0), 32767);
}

struct CombineCase {
  int16_t mode;
  int16_t stored;  // level; zeroLevel 100, sensitivity 0.5
  double value;    // generated, physical
  int16_t expected;
};

TEST_F(WaveformTest, CombineModesInPhysicalUnits) {
  const CombineCase cases[] = {
      {kReplace, 300, -7, 86},      // -7 / 0.5 + 100
      {kAdd, 300, 10, 320},         // 100 + 10
      {kSubtract, 300, 10, 280},    // 100 - 10
      {kMultiply, 300, 2, 500},     // 100 * 2
      {kDivide, 300, 4, 150},       // 100 / 4
      {kDivide, 300, 0, 32767},     // a positive sample over 0: +1e30, saturated
      {kDivide, 100, 0, -32767},    // a zero sample over 0: -1e30
      {kDivide, 40, 0, -32767},     // a negative one too
      {kAdd, 32000, 1e6, 32767},    // beyond the range: saturated
      {kSubtract, -32000, 1e6, -32767},
  };
  ChannelRecord& rec = task.channelTable[1];
  rec.zeroLevel = 100;
  rec.sensitivity = 0.5;
  for (const CombineCase& c : cases) {
    measured(2, c.stored);
    generator.combineMode = c.mode;
    combineSample(1, 1, c.value);
    EXPECT_EQ(at(1, 1), c.expected) << "mode " << c.mode << " stored " << c.stored;
    EXPECT_EQ(at(1, 0), c.stored) << "the neighbour stays";
  }
}

TEST_F(WaveformTest, CombiningIgnoresTheDecibelPresentationAndKeepsIt) {
  ChannelRecord& rec = task.channelTable[1];
  rec.decibels = 1;
  measured(1, 300);
  generator.combineMode = kAdd;
  combineSample(1, 0, 20);
  EXPECT_EQ(at(1, 0), 320);
  EXPECT_EQ(rec.decibels, 1);
}

TEST_F(WaveformTest, IndexesOutsideTheChannelAreLeftAlone) {
  measured(4, 9);
  const int32_t held = static_cast<int32_t>(samples(1).size());
  combineSample(1, -1, 5);
  combineSample(1, held, 5);
  combineSample(kTemplateIndex, 0, 5);
  combineSample(-5, 0, 5);  // a slot beyond the excitation channels
  EXPECT_EQ(at(1, 0), 9);
  EXPECT_EQ(at(0, 0), 0);
}

TEST_F(WaveformTest, FillingABlockOfOneSinePeriod) {
  // 100 samples at 100 Hz of a 1 Hz sine, amplitude 1000 levels.
  ChannelRecord& rec = task.channelTable[0];
  rec.zeroLevel = 2048;
  rec.sensitivity = 1;
  generator.amplitudeFrom = generator.amplitudeTo = 1000;
  fillBlock(0, 0, 63, 100);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(at(0, i), 2048 + std::nearbyint(1000 * std::sin(2 * std::numbers::pi * i / 100.0)))
        << i;
  EXPECT_EQ(at(0, 25), 3048);
}

TEST_F(WaveformTest, ASweepAcrossTheBlockUsesItsFraction) {
  // 11 samples at 10 Hz: c = k / 10, t = k / 10; a rising saw from 1 to 3 Hz ends at phase 2.
  ChannelRecord& rec = task.channelTable[0];
  rec.zeroLevel = 0;
  rec.sensitivity = 0.001;
  generator.waveform = kRisingSaw;
  generator.frequencyTo = 3;
  generator.phaseShift = 0.5;
  fillBlock(0, 5, 15, 10);
  for (int k = 0; k <= 10; ++k) {
    const double t = k / 10.0, c = k / 10.0;
    const double u = (1 + 2 * c / 2) * t + 0.5;
    EXPECT_EQ(at(0, 5 + k), std::nearbyint((u - std::floor(u)) * 1000)) << k;
  }
  // A one-sample block takes the start values.
  generator.amplitudeTo = 7;
  fillBlock(0, 30, 30, 10);
  EXPECT_EQ(at(0, 30), 500);
}

}  // namespace
}  // namespace merak
