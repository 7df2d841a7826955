/*
 * Checks the Butterworth designs by what they do to signals, and the block filters built on them
 * by their effect on 16-bit levels. A design is run over a long sine or cosine with runCascade,
 * its settled gain is measured, and the result in decibels is compared with the closed formula for
 * that kind of filter. The block tests then cover limited and refused settings, progress reports,
 * and agreement with the same cascade run over physical values.
 */
#include "processing/butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace merak {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFs = 1000.0;

// Gain of the cascade at f, measured by filtering a unit sine long enough to settle and
// projecting the last whole seconds of the output on sine and cosine.
double measuredGain(const ButterworthDesign& d, double f, double fs = kFs) {
  // The first 20000 output samples are thrown away so that the transient of the filter has died
  // out before anything is summed.
  const int settle = 20000, window = 10000;  // window holds whole periods for f in 0.1 Hz steps
  std::vector<double> x(settle + window);
  for (std::size_t n = 0; n < x.size(); ++n) x[n] = std::sin(2 * kPi * f * n / fs);
  // The cascade works in place: from here on x holds the output, no longer the sine.
  runCascade(d, x);
  if (f == 0 || f == fs / 2) {
    // cos(0) and cos(pi n) are the whole signal; sin is identically zero there.
    double s = 0;
    for (int n = settle; n < settle + window; ++n) s += x[n] * std::cos(2 * kPi * f * n / fs);
    return std::abs(s) / window;
  }
  // The filter shifts the phase by an unknown angle, so both projections are needed; hypot joins
  // them into an amplitude that does not depend on the shift.
  double c = 0, s = 0;
  for (int n = settle; n < settle + window; ++n) {
    c += x[n] * std::cos(2 * kPi * f * n / fs);
    s += x[n] * std::sin(2 * kPi * f * n / fs);
  }
  // Over whole periods the squared sine sums to half the window. A gain of 1 therefore gives a
  // projection of 5000, and 2 * 5000 / 10000 = 1.
  return 2 * std::hypot(c, s) / window;
}

// For 0 Hz and fs/2 the input must be the cosine (a constant, an alternating sequence).
double measuredGainCos(const ButterworthDesign& d, double f) {
  const int settle = 20000, window = 10000;
  std::vector<double> x(settle + window);
  for (std::size_t n = 0; n < x.size(); ++n) x[n] = std::cos(2 * kPi * f * n / kFs);
  runCascade(d, x);
  double s = 0;
  for (int n = settle; n < settle + window; ++n) s += x[n] * std::cos(2 * kPi * f * n / kFs);
  // At 0 Hz and fs/2 the squared cosine is 1 at each sample and sums to the full window, so the
  // factor 2 of the general case is absent.
  return std::abs(s) / window;
}

// A gain of exactly 0 gives minus infinity, which still satisfies the upper limits checked with
// EXPECT_LT.
double dB(double gain) { return 20 * std::log10(gain); }

TEST(Butterworth, LowPassFollowsTheSineLawAtSeveralOrdersAndFrequencies) {
  struct Case { int order; double fc; };
  for (Case c : {Case{1, 100}, Case{2, 50}, Case{3, 300}, Case{6, 100}, Case{9, 200}, Case{20, 150}}) {
    ButterworthDesign d = designLowPass(c.order, c.fc, kFs);
    // The cap keeps the last probe below fs/2 = 500 Hz: for fc = 300 twice the cut-off would be
    // 600, so 480 is measured instead.
    for (double f : {c.fc / 4, c.fc / 2, c.fc, c.fc * 1.3, std::min(2 * c.fc, 480.0)}) {
      // The ratio of sines takes the place of f / fc in the analogue formula. At f = fc it is 1
      // for any order, so the gain is 1 / sqrt(2), or -3.0103 dB.
      double r = std::sin(kPi * f / kFs) / std::sin(kPi * c.fc / kFs);
      double expected = 1 / std::sqrt(1 + std::pow(r, 2 * c.order));
      SCOPED_TRACE(testing::Message() << "order " << c.order << " fc " << c.fc << " f " << f);
      EXPECT_NEAR(dB(measuredGain(d, f)), dB(expected), 0.01);
    }
    EXPECT_NEAR(dB(measuredGain(d, c.fc)), -3.0103, 0.01) << "order " << c.order;
    EXPECT_NEAR(measuredGainCos(d, 0), 1.0, 1e-9) << "order " << c.order;
  }
}

TEST(Butterworth, HighPassRemovesOffsetAndFallsTwentyDecibelsPerOrderAndDecade) {
  struct Case { int order; double fc; };
  for (Case c : {Case{1, 100}, Case{2, 20}, Case{3, 100}, Case{6, 100}, Case{6, 350}, Case{11, 60}}) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " fc " << c.fc);
    ButterworthDesign d = designHighPass(c.order, c.fc, kFs);
    EXPECT_NEAR(measuredGainCos(d, kFs / 2), 1.0, 1e-9);
    EXPECT_NEAR(dB(measuredGain(d, c.fc)), -3.0103, 0.01);
    EXPECT_LT(measuredGainCos(d, 0), 1e-9);  // a constant offset is removed
    // A decade below the cut-off: about 20 dB per order, more as fc nears fs/4 (tan warping).
    double tenth = dB(measuredGain(d, c.fc / 10));
    // The drop per order is 20 * log10(tan(pi fc / fs) / tan(pi fc / (10 fs))). For fc = 20 the
    // ratio is about 10.01, so 20 dB; for fc = 350 it is 1.963 / 0.1104 = 17.8, so just under the
    // 25 dB that the factor 1.25 allows.
    EXPECT_LT(tenth, -20.0 * c.order * 0.98);
    EXPECT_GT(tenth, -20.0 * c.order * 1.25);
    // Above the cut-off it passes.
    EXPECT_GT(dB(measuredGain(d, std::min(2 * c.fc, 490.0))), -0.3 * (c.order < 3 ? 3 : 1));
    for (double f : {c.fc / 2, c.fc * 1.5}) {
      // With fc = 350 the upper probe would be 525 Hz, beyond fs/2, where the sampled sine is only
      // an alias of a lower one.
      if (f >= kFs / 2) continue;
      // The cut-off stands in the numerator, the reverse of the low pass, so r grows and the gain
      // falls as f goes down.
      double r = std::tan(kPi * c.fc / kFs) / std::tan(kPi * f / kFs);
      EXPECT_NEAR(dB(measuredGain(d, f)), dB(1 / std::sqrt(1 + std::pow(r, 2 * c.order))), 0.01)
          << "f " << f;
    }
  }
}

// Centre of the band as the band transform places it.
double bandCentre(double centre, double half) {
  double f1 = (centre - half) / kFs, f2 = (centre + half) / kFs;
  return std::acos(std::cos(kPi * (f2 - f1)) * std::cos(kPi * (f2 + f1))) / (2 * kPi) * kFs;
}

TEST(Butterworth, BandPassIsUnityAtItsCentreAndMinusThreeAtTheEdges) {
  struct Case { int order; double centre, half; };
  for (Case c : {Case{2, 30, 10}, Case{3, 100, 20}, Case{6, 100, 20}, Case{6, 350, 20},
                 Case{8, 420, 30}}) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " centre " << c.centre);
    ButterworthDesign d = designBandPass(c.order, c.centre, c.half, kFs);
    // Rounding to 0.1 Hz makes the measuring window hold whole periods; otherwise the projections
    // would pick up a remainder.
    EXPECT_NEAR(dB(measuredGain(d, std::round(bandCentre(c.centre, c.half) * 10) / 10)), 0.0, 0.01);
    EXPECT_NEAR(dB(measuredGain(d, c.centre - c.half)), -3.0103, 0.01);
    EXPECT_NEAR(dB(measuredGain(d, c.centre + c.half)), -3.0103, 0.01);
    EXPECT_LT(dB(measuredGainCos(d, 0)), -5.0);
  }
}

TEST(Butterworth, BandStopHasItsNotchAndPassesOutsideTheBand) {
  for (int order : {2, 4, 6, 8}) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    ButterworthDesign d = designBandStop(order, 100, 20, kFs);
    EXPECT_NEAR(measuredGainCos(d, 0), 1.0, 1e-9);
    // The required depth grows by 20 dB with every two orders: below -20 dB for order 2, below -80
    // dB for order 8.
    EXPECT_LT(dB(measuredGain(d, 100)), -20.0 * order / 2);
    EXPECT_GT(dB(measuredGain(d, 300)), -0.1);
    if (order >= 6) {
      EXPECT_NEAR(dB(measuredGain(d, 80)), -3.0103, 0.05);
      EXPECT_NEAR(dB(measuredGain(d, 120)), -3.0103, 0.05);
    }
  }
  // The zeros of every section sit on the unit circle at the band centre.
  ButterworthDesign d = designBandStop(6, 100, 20, kFs);
  double notch = bandCentre(100, 20) / kFs;
  // The coefficient arrays are counted from 1, so the last section is at index sectionCount.
  for (int i = 1; i <= d.sectionCount; ++i)
    EXPECT_LT(sectionResponse(d.b0[i], d.b1[i], d.b2[i], d.a1[i], d.a2[i], notch), -200);
}

TEST(Butterworth, SectionCounts) {
  struct Case { int order, lowPass, bandPass; };
  // Two orders share a section and an odd one takes a section of its own: order 3 needs 2. Orders
  // outside 1 to 20 are limited, so 0 counts as 1 and 25 gives the 10 sections of order 20.
  for (Case c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{3, 2, 2}, Case{6, 3, 3}, Case{20, 10, 10},
                 Case{0, 1, 1}, Case{25, 10, 10}}) {
    EXPECT_EQ(designLowPass(c.order, 100, kFs).sectionCount, c.lowPass) << c.order;
    EXPECT_EQ(designHighPass(c.order, 100, kFs).sectionCount, c.lowPass) << c.order;
    EXPECT_EQ(designBandPass(c.order, 100, 10, kFs).sectionCount, c.bandPass) << c.order;
  }
  // Order 1 is one first-order section.
  EXPECT_EQ(designLowPass(1, 100, kFs).a2[1], 0.0);
}

TEST(Butterworth, SectionResponseOfAPlainPassIsZeroDecibels) {
  EXPECT_NEAR(sectionResponse(1, 0, 0, 0, 0, 0.1), 0.0, 1e-12);
  // 1 - z^-1 at fs/2 has |N| = 2.
  EXPECT_NEAR(sectionResponse(1, -1, 0, 0, 0, 0.5), 10 * std::log10(4.0), 1e-9);
  // The numerator is zero at 0 Hz; the response stops at a floor of -300 dB instead of running to
  // minus infinity.
  EXPECT_NEAR(sectionResponse(1, -1, 0, 0, 0, 0.0), -300.0, 1e-9);
}

TEST(Butterworth, BlockOperationsLimitTheCutOffAndRefuseDegenerateSettings) {
  LevelScale scale = LevelScale::linear(0, 0.5);
  std::vector<int16_t> ramp(200);
  for (int i = 0; i < 200; ++i) ramp[i] = static_cast<int16_t>(100 * (i % 7) - 300);

  std::vector<int16_t> s = ramp;
  // The cut-off is passed by reference, and the limited value comes back through it: 600 Hz lies
  // above fs/2 and returns as 490.
  double f = 600;
  EXPECT_EQ(butterworthLowPass(s, scale, kFs, f, 6, {}), FilterOutcome::done);
  EXPECT_DOUBLE_EQ(f, 490.0);
  EXPECT_NE(s, ramp);

  // NaN is in the list because comparisons with it are false, so a plain test for f <= 0 would let
  // it through.
  for (double bad : {0.0, -5.0, std::nan("")}) {
    s = ramp;
    f = bad;
    EXPECT_EQ(butterworthHighPass(s, scale, kFs, f, 6, {}), FilterOutcome::refusedFrequency);
    EXPECT_EQ(butterworthBandPass(s, scale, kFs, f, 10, 6, {}), FilterOutcome::refusedFrequency);
    // A refusal must leave the block as it was. Both calls above share s, so this one comparison
    // covers them both.
    EXPECT_EQ(s, ramp);
  }
  // f still holds the NaN of the loop; a valid frequency is needed here so that the zero
  // half-width is the only reason to refuse.
  f = 100;
  EXPECT_EQ(butterworthBandPass(s, scale, kFs, f, 0, 6, {}), FilterOutcome::refusedBand);
  EXPECT_EQ(butterworthBandStop(s, scale, kFs, f, 0, 6, {}), FilterOutcome::refusedBand);
  EXPECT_EQ(s, ramp);
}

TEST(Butterworth, HighPassOnLevelsTakesTheOffsetOutAndReportsProgress) {
  // An offset of 1000 physical units with a fast ripple; calibration zero 200, 0.25 per level.
  LevelScale scale = LevelScale::linear(200, 0.25);
  std::vector<int16_t> s(4000);
  // The ripple has a period of 2.5 samples, 400 Hz at this rate, far above the 50 Hz cut-off. Its
  // levels lie between 2200 and 6200 and so fit 16 bits.
  for (int i = 0; i < 4000; ++i)
    s[i] = static_cast<int16_t>(200 + 4000 + std::lround(2000 * std::cos(kPi * i * 0.8)));
  std::vector<int> seen;
  double f = 50;
  ASSERT_EQ(butterworthHighPass(s, scale, kFs, f, 4, [&](int p) { seen.push_back(p); }),
            FilterOutcome::done);
  double mean = 0;
  // The first half is skipped while the step of the offset dies away. The 2000 samples left hold
  // 800 whole ripple periods, so the ripple cancels in the mean and only a remaining offset would
  // show.
  for (int i = 2000; i < 4000; ++i) mean += scale.physical(s[i]);
  EXPECT_NEAR(mean / 2000, 0.0, 0.2);
  // Progress is reported once for each percent from 0 to 100, in order, without gaps or repeats.
  ASSERT_EQ(seen.size(), 101u);
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(seen[p], p);
}

// The block is filtered piece by piece straight from the levels; the result must be the
// cascade over the whole block's physical values, rounded back once.
TEST(Butterworth, OnLevelsEqualsTheCascadeOverTheWholeBlock) {
  LevelScale scale = LevelScale::linear(-50, 0.125);
  std::vector<int16_t> original(5003);  // not a whole number of pieces
  uint32_t seed = 7;
  for (std::size_t i = 0; i < original.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top 10 bits of the seed give noise from -512 to 511. The sum is already a double when
    // 512 is subtracted, so the unsigned value cannot wrap around.
    original[i] = static_cast<int16_t>(6000 * std::sin(0.03 * i) + (seed >> 22) - 512);
  }
  // The design gives the expected result and run the actual one; both must be built from the same
  // order and frequencies, or the comparison means nothing.
  struct Case {
    const char* name;
    ButterworthDesign design;
    FilterOutcome (*run)(std::span<int16_t>, const LevelScale&, double, double&);
  };
  const Case cases[] = {
      {"low pass", designLowPass(7, 120, kFs),
       [](std::span<int16_t> s, const LevelScale& sc, double fs, double& f) {
         f = 120;
         return butterworthLowPass(s, sc, fs, f, 7, {});
       }},
      {"high pass", designHighPass(4, 30, kFs),
       [](std::span<int16_t> s, const LevelScale& sc, double fs, double& f) {
         f = 30;
         return butterworthHighPass(s, sc, fs, f, 4, {});
       }},
      {"band stop", designBandStop(6, 200, 25, kFs),
       [](std::span<int16_t> s, const LevelScale& sc, double fs, double& f) {
         f = 200;
         return butterworthBandStop(s, sc, fs, f, 25, 6, {});
       }},
  };
  for (const Case& c : cases) {
    std::vector<double> x(original.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = scale.physical(original[i]);
    runCascade(c.design, x);
    std::vector<int16_t> want(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) want[i] = scale.level(x[i]);
    std::vector<int16_t> got = original;
    // Each run function sets its own cut-off through the reference, so this 0, which would be
    // refused, does not reach the filter.
    double f = 0;
    ASSERT_EQ(c.run(got, scale, kFs, f), FilterOutcome::done) << c.name;
    // The levels must match exactly, so the filter state has to carry over from piece to piece
    // unrounded; a restart or an early rounding at a piece's edge would show here.
    EXPECT_EQ(got, want) << c.name;
  }
}

}  // namespace
}  // namespace merak
