// The arithmetic of the spectrum screen: the logarithmic grid tiers, the cursor acceleration and
// the value ranges of Norm.
#include <gtest/gtest.h>

#include <cmath>

#include "processing/channel_spectrum.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_listing.h"
#include "task/task.h"

namespace merak {
namespace {

// Each case spans exactly one decade, so pixels is the length of that decade on the screen. A
// frequency axis needs more room than a value axis for the same lines: 80 pixels leave it with
// just 1 and 10, while 71 already bring the 3 on a value axis.
TEST(SpectrumGrid, DecadeLengthChoosesTheLinesInsideEachDecade) {
  struct Case {
    double pixels;
    bool frequency;
    std::vector<double> expected;  // the grid over 1..10
  } cases[] = {
      {80, true, {1, 10}},
      {81, true, {1, 3, 10}},
      {201, true, {1, 2, 5, 10}},
      {351, true, {1, 1.5, 2, 5, 7, 10}},
      {601, true, {1, 1.2, 1.5, 2, 4, 5, 7, 8, 10}},
      {901, true, {1, 1.1, 1.2, 1.5, 2, 4, 5, 6, 7, 8, 9, 10}},
      {71, false, {1, 3, 10}},
      {151, false, {1, 2, 5, 10}},
      {251, false, {1, 1.5, 2, 5, 7, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    const std::vector<double> v = logGridValues(1, 10, c.pixels, c.frequency);
    // Stops here on a wrong count, since the loop below indexes expected by the positions of v.
    ASSERT_EQ(v.size(), c.expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-9 * c.expected[i]);
  }
  // Only values inside the range, over several decades.
  const std::vector<double> v = logGridValues(0.5, 2000, 100, true);
  // front() and back() need at least one element. Neither 0.5 nor 2000 is a grid value, so the
  // first line kept is 1 and the last 1000.
  ASSERT_FALSE(v.empty());
  EXPECT_NEAR(v.front(), 1, 1e-12);
  EXPECT_NEAR(v.back(), 1000, 1e-9);
  // Zero has no logarithm, so a range starting there gives no grid at all.
  EXPECT_TRUE(logGridValues(0, 10, 300, true).empty());
}

TEST(SpectrumCursor, HeldKeyDoublesUpTo32AndAReversalOrANewPressStartsAgain) {
  CursorStep s;
  std::vector<int> moves;
  // The second argument marks a new key press, true here for the first move and false for the
  // repeats.
  for (int i = 0; i < 8; ++i) moves.push_back(s.move(1, i == 0));
  EXPECT_EQ(moves, (std::vector<int>{1, 2, 4, 8, 16, 32, 32, 32}));
  // No new press is reported here; the change of sign alone brings the step back from 32 to 1.
  EXPECT_EQ(s.move(-1, false), -1);
  EXPECT_EQ(s.move(-1, false), -2);
  EXPECT_EQ(s.move(-1, true), -1);
  // The previous move restarted the step at 1, so it is now 2, and three steps of 2 make -6.
  EXPECT_EQ(s.move(-3, false), -6) << "a burst of three keys moves three steps";
}

class SpectrumNorm : public ::testing::Test {
 protected:
  void SetUp() override {
    resetTask();
    initSpectrumSettings();
    spectrumChannel = 1;
    spectrumRate = 1000;
    task.channelTable[1].sensitivity = 0.5;
    spectrumResult = SpectrumResult{};
    spectrumResult.segmentLength = 256;
    spectrumResult.lineCount = 128;
    spectrumResult.lineAmplitude.assign(128, 0.f);
    spectrumResult.maxAmplitude = 40;
    spectrumResult.rmsFactor = 1;
  }
  void TearDown() override { resetTask(); }
};

// With a maximum of 40 the linear axis runs from -8 to 80. The log axis runs from 0.75, half of
// the 1.5 that three levels make, to 120, three times the maximum. The third axis takes the
// decibels of 1.5 and 40 with 12 added on either side, about -8.5 to 44.
TEST_F(SpectrumNorm, ValueRangeOfEachAxis) {
  struct Case {
    int16_t axis;
    double from, to;
  } cases[] = {
      {0, -0.2 * 40, 2 * 40},
      {1, 1.5 / 2, 120},  // the floor of three levels (0.5 each) for the log axis
      {2, 20 * std::log10(1.5) - 12, 20 * std::log10(40.0) + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    task.amplitudeAxis = c.axis;
    setNormRange();
    EXPECT_NEAR(spectrumListing.spectrumRange.valueFrom, c.from, 1e-9);
    EXPECT_NEAR(spectrumListing.spectrumRange.valueTo, c.to, 1e-9);
    EXPECT_EQ(spectrumListing.spectrumRange.phaseFrom, -180);
  }
  // A spectrum of zeros still gets a range to draw in.
  task.amplitudeAxis = 0;
  // Both linear limits are multiples of the maximum, so zero would collapse the range to a single
  // point.
  spectrumResult.maxAmplitude = 0;
  setNormRange();
  EXPECT_LT(spectrumListing.spectrumRange.valueFrom, spectrumListing.spectrumRange.valueTo);
}

TEST_F(SpectrumNorm, FullFrequencyRangeStartsAtTheFirstLineOnALogAxis) {
  task.frequencyAxisLog = 0;
  setFullFrequencyRange();
  EXPECT_DOUBLE_EQ(spectrumListing.spectrumRange.frequencyFrom, 0);
  EXPECT_DOUBLE_EQ(spectrumListing.spectrumRange.frequencyTo, 500);
  task.frequencyAxisLog = 1;
  setFullFrequencyRange();
  // A log axis cannot begin at 0, so it begins at the first line above it, 1000 / 256 = 3.90625.
  EXPECT_DOUBLE_EQ(spectrumListing.spectrumRange.frequencyFrom, 1000.0 / 256);
}

}  // namespace
}  // namespace merak
