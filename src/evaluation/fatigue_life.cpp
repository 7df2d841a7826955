#include "evaluation/fatigue_life.h"

#include <cmath>

#include "platform/language.h"
#include "task/task.h"
#include "ui/number_text.h"

namespace merak {

const std::array<std::string, 4> hypothesisNames{"Palmgren-Miner", "Haibach", "Corten-Dolan", "CSN 736205"};

int16_t lastHypothesis = 1;

MaterialParameters materialParametersOf(const ChannelRecord& rec) {
  return {rec.fatigueLimit, rec.cyclesToFatigueLimit, rec.woehlerExponent, rec.cortenDolanConstant};
}

double effectiveWoehlerExponent(Hypothesis h, const MaterialParameters& m) {
  return h == Hypothesis::csn736205 ? 3.45 : m.woehlerExponent;
}

namespace {

bool positive(double x) { return std::isfinite(x) && x > 0.0; }

bool materialUsable(Hypothesis h, const MaterialParameters& m) {
  if (!positive(m.fatigueLimit) || !positive(m.cyclesToFatigueLimit)) return false;
  if (!positive(effectiveWoehlerExponent(h, m))) return false;
  return h != Hypothesis::cortenDolan || positive(m.cortenDolanConstant);
}

uint32_t countOf(std::span<const uint32_t> counts, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < counts.size() ? counts[static_cast<std::size_t>(j)] : 0;
}

}  // namespace

double partialDamage(Hypothesis h, std::span<const uint32_t> amplitudeCounts, const LevelGrid& grid,
                     const MaterialParameters& m) {
  const double sc = m.fatigueLimit, nc = m.cyclesToFatigueLimit, k = m.woehlerExponent;
  const double sigmaMax = grid.amplitudeValueOf(grid.gridHalfLevels);
  double d = 0.0;
  for (int j = 1; j <= grid.gridHalfLevels; ++j) {
    const double n = countOf(amplitudeCounts, j);
    if (n == 0) continue;
    const double sigma = grid.amplitudeValueOf(j);
    double cycles = nc, exponent = k;
    switch (h) {
      case Hypothesis::palmgrenMiner:
        if (sigma < sc) continue;
        break;
      case Hypothesis::haibach:
        if (sigma < sc) exponent = 2 * k - 1;
        break;
      case Hypothesis::cortenDolan:
        if (sigma < sc / 2) continue;
        cycles = nc * std::exp(std::log(sigmaMax / sigma) * (m.cortenDolanConstant - 1) * k);
        break;
      case Hypothesis::csn736205:
        exponent = sigma < sc ? 5.45 : 3.45;
        break;
    }
    d += n / cycles * std::exp(exponent * std::log(sigma / sc));
  }
  return d;
}

std::string lifeText(double t) {
  std::string text;
  if (t < 1) {
    text = "mene nez 1 sekundu";
  } else if (t > 3.6e9) {
    text = "pres 1000000 hodin";
  } else {
    // Below 100 s in seconds, below 10000 s in minutes, else in hours: the whole powers of 100.
    double value = t;
    const char* unit = " sec.";
    if (t >= 10000) {
      value = t / 3600;
      unit = " hod.";
    } else if (t >= 100) {
      value = t / 60;
      unit = " min.";
    }
    text = autoTextTrimmed(roundToDigits(value, 4), 8) + unit;
  }
  return padRight(text, 18);
}

LifeEstimate estimateLife(Hypothesis h, std::span<const uint32_t> amplitudeCounts, const LevelGrid& grid,
                          const MaterialParameters& m, double durationSeconds) {
  LifeEstimate e;
  e.hypothesis = h;
  e.woehlerExponent = effectiveWoehlerExponent(h, m);
  std::vector<std::string>& out = e.windowLines;
  if (!grid.usable()) {
    e.refusal = LifeRefusal::invalidGrid;
    out = {" Tabulka amplitud nema platnou stupnici.", " Opravte hladiny v tabulce parametru!"};
    return e;
  }
  for (int j = 1; j <= grid.gridHalfLevels; ++j) {
    uint32_t n = countOf(amplitudeCounts, j);
    e.cycles += n;
    if (grid.amplitudeValueOf(j) >= m.fatigueLimit) e.cyclesAbove += n;
  }
  if (e.cycles == 0) {
    e.refusal = LifeRefusal::onlyBelowIgnoredRange;
    out = {" V souboru existuji pouze amplitudy pod", " mezi ignorovani. Snizte hodnotu ignoro-",
           " vaneho rozkmitu v tabulce parametru!"};
    return e;
  }
  if (!materialUsable(h, m)) {
    e.refusal = LifeRefusal::invalidMaterial;
    out = {" Parametry materialu musi byt kladne.", " Opravte je v tabulce parametru!"};
    return e;
  }
  if (!positive(durationSeconds)) {
    e.refusal = LifeRefusal::invalidDuration;
    out = {" Delka vyhodnocovaneho useku neni znama.", " Zkontrolujte frekvenci vzorkovani!"};
    return e;
  }
  const double sum = static_cast<double>(e.cycles), above = static_cast<double>(e.cyclesAbove);
  if (h == Hypothesis::palmgrenMiner && sum / 10 > above) {
    e.mostlyBelowLimit = true;
    long below = 100 - std::lround(std::nearbyint(above / sum * 100));
    out.push_back(" " + std::to_string(below) + plat::tr("% amplitud pod mezi unavy."));
    out.push_back(plat::tr(" Hypoteza neni vhodna pro tato data!"));
    out.push_back(plat::tr(" Zvolte jinou hypotezu (Haibach, C-D)"));
  }
  MaterialParameters used = m;
  used.woehlerExponent = e.woehlerExponent;
  e.damage = partialDamage(h, amplitudeCounts, grid, used);
  if (std::isnan(e.damage)) {
    e.refusal = LifeRefusal::invalidMaterial;
    out = {" Parametry materialu musi byt kladne.", " Opravte je v tabulce parametru!"};
    return e;
  }
  e.unlimited = e.damage < 1e-10;
  if (!e.unlimited) e.lifeSeconds = durationSeconds / e.damage;
  out.push_back("");
  out.push_back(plat::tr(" Dilci unavove poskozeni: ") + numText(roundToDigits(e.damage, 4), 10));
  out.push_back(plat::tr(" Predpokladana zivotnost dilce je ") + (e.unlimited ? std::string("neomezena.") : lifeText(e.lifeSeconds)));
  return e;
}

std::vector<std::string> lifeProtocolLines(const LifeEstimate& e, const MaterialParameters& m, double ignoredRange,
                                           const std::string& unit) {
  std::vector<std::string> lines{
      plat::tr(" Mez unavy materialu       : ") + fixedText(m.fatigueLimit, 10, 3) + " [" + unit + "]",
      plat::tr(" Pocet cyklu do meze unavy : ") + fixedText(m.cyclesToFatigueLimit, 10, 0),
      plat::tr(" Exponent Wohlerovy krivky : ") + fixedText(e.woehlerExponent, 10, 3)};
  if (e.hypothesis == Hypothesis::cortenDolan)
    lines.push_back(plat::tr(" Corten-Dolanova konstanta : ") + fixedText(m.cortenDolanConstant, 10, 3));
  lines.push_back(plat::tr(" Ignorovany amplitudy mensi nez ") + numText(roundToDigits(ignoredRange / 2, 5), 10) + " " + unit);
  lines.push_back("");
  lines.push_back(plat::tr(" Hypoteza ") + hypothesisName(e.hypothesis) + plat::tr(":  dilci unavove poskozeni = ") +
                  realText(e.damage, 23, -1));
  lines.push_back(plat::tr(" Predpokladana zivotnost dilce je ") +
                  (e.unlimited ? std::string("neomezena.") : lifeText(e.lifeSeconds)));
  return lines;
}

}  // namespace merak
