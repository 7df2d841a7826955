// Damage and life under the four hypotheses, checked against the Woehler curve worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "evaluation/fatigue_life.h"
#include "evaluation/rainflow.h"

namespace merak {
namespace {

// Grid -1000 .. 1000 in 100 steps: w = 20, amplitude class j is 20 j.
const LevelGrid kGrid = userLevelGrid(-1000, 1000, 100);
// Fields in order: fatigue limit 200, cycles to that limit 2e6, Woehler exponent 3.45,
// Corten-Dolan constant 0.8. The expected values below repeat these numbers by hand, so changing
// one here means changing them there as well.
const MaterialParameters kSteel{200.0, 2e6, 3.45, 0.8};

// Builds a full amplitude table, one entry per class 0 .. gridHalfLevels, and adds each count to
// the class its amplitude falls in: 400 goes to class 20. Use multiples of 20, so that the class
// value the damage is computed from equals the amplitude written in the test.
std::vector<uint32_t> countsAt(std::initializer_list<std::pair<double, uint32_t>> amplitudes) {
  std::vector<uint32_t> c(static_cast<std::size_t>(kGrid.gridHalfLevels + 1), 0);
  for (auto [sigma, n] : amplitudes) c[static_cast<std::size_t>(kGrid.amplitudeClassOf(sigma))] += n;
  return c;
}

// Woehler curve: N(S) = Nc (S / sigma_c)^-k.
double cyclesToFailure(double s, double sc, double nc, double k) { return nc * std::pow(s / sc, -k); }

TEST(FatigueLife, EqualCyclesAboveTheLimitUnderPalmgrenMiner) {
  // 0, then 60 periods of +-400 on a grid whose top is the peak: the first peak merges with the
  // top, every later valley-peak pair is one cycle of amplitude 400.
  std::vector<double> v{0};
  for (int i = 0; i < 60; ++i) {
    v.push_back(400);
    v.push_back(-400);
  }
  v.push_back(0);
  RainflowParameters p;
  // 40 levels over -400 .. 400 give w = 20, so class 20, the highest one, stands for exactly 400.
  // A non-zero level count selects these user limits, which is why the data extremes can be passed
  // as 0, 0.
  p.rainflowLevelCount = 40;
  p.rainflowLowLevel = -400;
  p.rainflowHighLevel = 400;
  LevelGrid grid = rainflowGridFor(p, 0, 0);
  RainflowTables t = countRainflowValues(v, p, grid);
  ASSERT_EQ(grid.amplitudeValueOf(20), 400.0);
  // The count is read from the table, not fixed at 60, because how the two ends of the history
  // close is not the point here. The checks below require every counted cycle to be in class 20
  // and allow the ends to cost at most two.
  const uint32_t n = t.amplitudeCounts[20];
  EXPECT_EQ(n, t.cyclesCounted);
  EXPECT_GE(n, 58u);
  double expected = n / cyclesToFailure(400, 200, 2e6, 3.45);
  EXPECT_NEAR(partialDamage(Hypothesis::palmgrenMiner, t.amplitudeCounts, grid, kSteel), expected, expected * 1e-12);
}

TEST(FatigueLife, CyclesBelowTheLimitCountOnlyWhereTheHypothesisSaysSo) {
  const double above = 1000 / cyclesToFailure(400, 200, 2e6, 3.45);
  std::vector<uint32_t> c = countsAt({{400, 1000}, {100, 500}});
  struct Case {
    Hypothesis h;
    double expected;
  };
  // Both hypotheses that count the 500 cycles at 100 use a flatter curve below the limit: exponent
  // 2k - 1 = 5.9 for Haibach, k + 2 = 5.45 for CSN. At half the limit the terms are about 4.2e-6
  // and 5.7e-6, far above the 1e-12 relative tolerance, so a mixed-up exponent fails.
  const Case cases[] = {
      {Hypothesis::palmgrenMiner, above},
      {Hypothesis::haibach, above + 500 / cyclesToFailure(100, 200, 2e6, 2 * 3.45 - 1)},
      {Hypothesis::csn736205, 1000 / cyclesToFailure(400, 200, 2e6, 3.45) + 500 / cyclesToFailure(100, 200, 2e6, 5.45)},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(partialDamage(k.h, c, kGrid, kSteel), k.expected, k.expected * 1e-12) << hypothesisName(k.h);
  }
  // Pins the helper itself to a number: (400 / 200)^3.45 is about 10.93, 2e6 / 10.93 about 183000
  // cycles to failure, and 1000 cycles of those give 0.00546.
  EXPECT_NEAR(above, 0.005464, 5e-7);
  // Below the limit only: nothing under Palmgren-Miner, m = 2k - 1 under Haibach.
  std::vector<uint32_t> low = countsAt({{100, 1000}});
  EXPECT_EQ(partialDamage(Hypothesis::palmgrenMiner, low, kGrid, kSteel), 0.0);
  EXPECT_NEAR(partialDamage(Hypothesis::haibach, low, kGrid, kSteel), 1000 / 2e6 * std::pow(0.5, 5.9), 1e-15);
}

TEST(FatigueLife, CortenDolanWeightsByTheTopOfTheAmplitudeScale) {
  std::vector<uint32_t> c = countsAt({{400, 10}, {100, 20}, {80, 40}});
  const double sigmaMax = 1000;  // amplitude of class L div 2, not the largest counted one
  // d = 1: Palmgren-Miner carried down to sigma_c / 2 (100 counts, 80 does not).
  MaterialParameters d1 = kSteel;
  // With d = 1 the exponent (d - 1) k is zero, so sigma_max drops out and the plain Woehler terms
  // remain. The amplitude 100 lies exactly on sigma_c / 2 and must count; the 40 cycles at 80 must
  // add nothing.
  d1.cortenDolanConstant = 1.0;
  double pm = 10 / cyclesToFailure(400, 200, 2e6, 3.45) + 20 / cyclesToFailure(100, 200, 2e6, 3.45);
  EXPECT_NEAR(partialDamage(Hypothesis::cortenDolan, c, kGrid, d1), pm, pm * 1e-12);
  // d = 0.8: N = Nc (sigma_max / sigma)^((d - 1) k).
  double cd = 0;
  // For 400 the factor is 2.5^-0.69, about 0.53, which nearly doubles the damage compared with d =
  // 1. For 100 it is 10^-0.69, about 0.20. Taking the largest counted amplitude, 400, as sigma_max
  // would change both terms.
  for (auto [s, n] : {std::pair{400.0, 10.0}, std::pair{100.0, 20.0}})
    cd += n / (2e6 * std::pow(sigmaMax / s, (0.8 - 1) * 3.45)) * std::pow(s / 200, 3.45);
  EXPECT_NEAR(partialDamage(Hypothesis::cortenDolan, c, kGrid, kSteel), cd, cd * 1e-12);
}

TEST(FatigueLife, LifeTexts) {
  const std::pair<double, const char*> cases[] = {
      {100, "1.66700 min."},        {99, "99.0000 sec."},        {1830.3, "30.5000 min."},
      {36000, "10.0000 hod."},      {0.5, "mene nez 1 sekundu"}, {3.7e9, "pres 1000000 hodin"},
      {1, "1.00000 sec."},
  };
  // The unit changes at 100 s, and the number is rounded to about four digits before being printed
  // with six: 100 s is 1.66667 min and appears as 1.66700. The text is padded to 18 characters,
  // the length of the two longest messages, so trailing blanks are cut before comparing.
  for (auto [t, text] : cases) {
    std::string got = lifeText(t);
    EXPECT_EQ(got.size(), 18u) << t;
    EXPECT_EQ(got.substr(0, got.find_last_not_of(' ') + 1), text) << t;
  }
}

TEST(FatigueLife, EstimateShowsDamageAndLife) {
  LifeEstimate e = estimateLife(Hypothesis::palmgrenMiner, countsAt({{400, 1000}}), kGrid, kSteel, 10.0);
  ASSERT_TRUE(e.possible());
  EXPECT_FALSE(e.mostlyBelowLimit);
  EXPECT_NEAR(e.lifeSeconds, 10.0 / e.damage, 1e-9);
  ASSERT_EQ(e.windowLines.size(), 3u);
  EXPECT_EQ(e.windowLines[1].rfind(" Dilci unavove poskozeni: ", 0), 0u);
  // The damage 0.005464 from a 10 s record gives 10 / 0.005464, about 1830 s or 30.5 min. The six
  // blanks after the unit are the padding of lifeText.
  EXPECT_EQ(e.windowLines[2], " Predpokladana zivotnost dilce je 30.5000 min.      ");

  LifeEstimate none = estimateLife(Hypothesis::palmgrenMiner, countsAt({{100, 1000}}), kGrid, kSteel, 10.0);
  // Zero damage is a valid result, not a refusal: the life is flagged as unlimited instead of
  // being divided out.
  ASSERT_TRUE(none.possible());
  EXPECT_TRUE(none.unlimited);
  EXPECT_TRUE(none.mostlyBelowLimit);
  EXPECT_EQ(none.windowLines[0], " 100% amplitud pod mezi unavy.");
  EXPECT_EQ(none.windowLines.back(), " Predpokladana zivotnost dilce je neomezena.");
}

TEST(FatigueLife, PalmgrenMinerWarnsButStillEstimates) {
  LifeEstimate e = estimateLife(Hypothesis::palmgrenMiner, countsAt({{100, 95}, {400, 5}}), kGrid, kSteel, 10.0);
  ASSERT_TRUE(e.possible());
  EXPECT_TRUE(e.mostlyBelowLimit);
  // The three warning lines come before the estimate and do not replace it, so the damage and life
  // lines must still follow.
  ASSERT_GE(e.windowLines.size(), 6u);
  EXPECT_EQ(e.windowLines[0], " 95% amplitud pod mezi unavy.");
  EXPECT_EQ(e.windowLines[1], " Hypoteza neni vhodna pro tato data!");
  EXPECT_EQ(e.windowLines[2], " Zvolte jinou hypotezu (Haibach, C-D)");
  EXPECT_GT(e.damage, 0.0);
  // Exactly a tenth at the limit is not "fewer than a tenth".
  EXPECT_FALSE(estimateLife(Hypothesis::palmgrenMiner, countsAt({{100, 90}, {200, 10}}), kGrid, kSteel, 10.0)
                   .mostlyBelowLimit);
  // The same counts raise no warning under Haibach, whose damage includes the cycles below the
  // limit.
  EXPECT_FALSE(estimateLife(Hypothesis::haibach, countsAt({{100, 95}, {400, 5}}), kGrid, kSteel, 10.0).mostlyBelowLimit);
}

TEST(FatigueLife, RefusesWhatCannotBeEstimated) {
  MaterialParameters noLimit = kSteel, noCycles = kSteel, noExponent = kSteel, noConstant = kSteel;
  // One unusable value per field, each of a different kind: zero, negative, NaN and zero again.
  // The constant is needed by Corten-Dolan alone, so the table below expects Haibach to accept
  // noConstant.
  noLimit.fatigueLimit = 0;
  noCycles.cyclesToFatigueLimit = -5;
  noExponent.woehlerExponent = NAN;
  noConstant.cortenDolanConstant = 0;
  struct Case {
    Hypothesis h;
    std::vector<uint32_t> counts;
    LevelGrid grid;
    MaterialParameters m;
    double duration;
    LifeRefusal refusal;
  };
  const Case cases[] = {
      {Hypothesis::haibach, countsAt({{5, 100}}), kGrid, kSteel, 10, LifeRefusal::onlyBelowIgnoredRange},
      {Hypothesis::palmgrenMiner, countsAt({{400, 1}}), kGrid, noLimit, 10, LifeRefusal::invalidMaterial},
      {Hypothesis::haibach, countsAt({{400, 1}}), kGrid, noCycles, 10, LifeRefusal::invalidMaterial},
      {Hypothesis::haibach, countsAt({{400, 1}}), kGrid, noExponent, 10, LifeRefusal::invalidMaterial},
      {Hypothesis::cortenDolan, countsAt({{400, 1}}), kGrid, noConstant, 10, LifeRefusal::invalidMaterial},
      {Hypothesis::haibach, countsAt({{400, 1}}), kGrid, noConstant, 10, LifeRefusal::none},
      {Hypothesis::haibach, countsAt({{400, 1}}), LevelGrid{100, 50, 1, 1}, kSteel, 10, LifeRefusal::invalidGrid},
      {Hypothesis::haibach, countsAt({{400, 1}}), kGrid, kSteel, INFINITY, LifeRefusal::invalidDuration},
      {Hypothesis::haibach, countsAt({{400, 1}}), kGrid, kSteel, 0, LifeRefusal::invalidDuration},
  };
  for (const Case& c : cases) {
    LifeEstimate e = estimateLife(c.h, c.counts, c.grid, c.m, c.duration);
    EXPECT_EQ(e.refusal, c.refusal) << hypothesisName(c.h);
    // A refused estimate still carries text for the window, and its damage stays at zero so that
    // no partial result can be mistaken for an estimate.
    if (c.refusal != LifeRefusal::none) {
      EXPECT_FALSE(e.windowLines.empty());
      EXPECT_EQ(e.damage, 0.0);
    }
  }
  LifeEstimate e = estimateLife(Hypothesis::haibach, countsAt({{5, 100}}), kGrid, kSteel, 10);
  EXPECT_EQ(e.windowLines, (std::vector<std::string>{" V souboru existuji pouze amplitudy pod",
                                                     " mezi ignorovani. Snizte hodnotu ignoro-",
                                                     " vaneho rozkmitu v tabulce parametru!"}));
}

TEST(FatigueLife, ProtocolShowsTheExponentTheHypothesisUsed) {
  MaterialParameters m = kSteel;
  m.woehlerExponent = 5.0;
  std::vector<uint32_t> c = countsAt({{400, 1000}, {100, 10}});
  LifeEstimate csn = estimateLife(Hypothesis::csn736205, c, kGrid, m, 10);
  // The 0.5 is an ignored range, peak to valley, while the protocol speaks of amplitudes; hence
  // the 0.25 MPa in the fourth line.
  std::vector<std::string> lines = lifeProtocolLines(csn, m, 0.5, "MPa");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " Mez unavy materialu       :    200.000 [MPa]");
  EXPECT_EQ(lines[1], " Pocet cyklu do meze unavy :    2000000");
  EXPECT_EQ(lines[2], " Exponent Wohlerovy krivky :      3.450");
  EXPECT_EQ(lines[3], " Ignorovany amplitudy mensi nez 0.25 MPa");
  EXPECT_EQ(lines[5].rfind(" Hypoteza CSN 736205:  dilci unavove poskozeni = ", 0), 0u);
  // The fixed exponent 3.45 belongs to the estimate; the caller's parameters must keep their 5.
  EXPECT_EQ(m.woehlerExponent, 5.0);
  // The damage is the one of exponent 3.45 above the limit, not of the channel's 5.
  MaterialParameters fixed = kSteel;
  EXPECT_DOUBLE_EQ(csn.damage, partialDamage(Hypothesis::csn736205, c, kGrid, fixed));

  // Corten-Dolan takes the exponent from the parameters, so the same m now prints 5.000, and the
  // line for the constant makes the protocol one line longer.
  LifeEstimate cd = estimateLife(Hypothesis::cortenDolan, c, kGrid, m, 10);
  std::vector<std::string> cdLines = lifeProtocolLines(cd, m, 0.5, "MPa");
  ASSERT_EQ(cdLines.size(), 8u);
  EXPECT_EQ(cdLines[2], " Exponent Wohlerovy krivky :      5.000");
  EXPECT_EQ(cdLines[3], " Corten-Dolanova konstanta :      0.800");
}

}  // namespace
}  // namespace merak
