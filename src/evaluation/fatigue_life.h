// Fatigue damage and life of a part under a repetition of the counted load, from the rainflow
// amplitude table and the material's Woehler curve, under four damage hypotheses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "evaluation/level_grid.h"

namespace merak {

struct ChannelRecord;

enum class Hypothesis : int16_t { palmgrenMiner = 1, haibach = 2, cortenDolan = 3, csn736205 = 4 };

// The names in menu order.
extern const std::array<std::string, 4> hypothesisNames;
inline const std::string& hypothesisName(Hypothesis h) { return hypothesisNames[static_cast<std::size_t>(h) - 1]; }

// The hypothesis chosen last, 1..4.
extern int16_t lastHypothesis;

struct MaterialParameters {
  double fatigueLimit = 200.0;             // sigma_c
  double cyclesToFatigueLimit = 2000000.0;  // N_c
  double woehlerExponent = 3.45;           // k
  double cortenDolanConstant = 0.8;        // d
};
MaterialParameters materialParametersOf(const ChannelRecord& rec);

// The exponent the hypothesis works with above the fatigue limit (CSN 736205 fixes its own).
double effectiveWoehlerExponent(Hypothesis h, const MaterialParameters& m);

// Damage sum D = sum over classes 1..L div 2 of n / N * (sigma / sigma_c)^m, with N and m as the
// hypothesis says. `amplitudeCounts` is indexed by amplitude class.
double partialDamage(Hypothesis h, std::span<const uint32_t> amplitudeCounts, const LevelGrid& grid,
                     const MaterialParameters& m);

// "mene nez 1 sekundu", "pres 1000000 hodin" or the value in sec./min./hod., 18 characters.
std::string lifeText(double seconds);

enum class LifeRefusal {
  none,
  onlyBelowIgnoredRange,  // no counted amplitude above class 0
  invalidMaterial,        // a material parameter that is not a positive number
  invalidGrid,            // counting had no usable grid
  invalidDuration,        // no positive evaluated duration (a zero sampling rate)
};

struct LifeEstimate {
  Hypothesis hypothesis = Hypothesis::palmgrenMiner;
  LifeRefusal refusal = LifeRefusal::none;
  uint64_t cycles = 0;       // counted cycles in classes 1..L div 2
  uint64_t cyclesAbove = 0;  // of them at or above the fatigue limit
  bool mostlyBelowLimit = false;  // Palmgren-Miner with fewer than a tenth at the limit
  double damage = 0.0;
  bool unlimited = false;    // damage below 1e-10: no finite life
  double lifeSeconds = 0.0;  // durationSeconds / damage when not unlimited
  double woehlerExponent = 0.0;  // the exponent shown with the result
  // The lines of the result window: the check's messages, then the result.
  std::vector<std::string> windowLines;

  bool possible() const { return refusal == LifeRefusal::none; }
};

// The applicability check and the estimate, with every value the result window shows.
LifeEstimate estimateLife(Hypothesis h, std::span<const uint32_t> amplitudeCounts, const LevelGrid& grid,
                          const MaterialParameters& m, double durationSeconds);

// The error box shown when the estimate is refused.
inline constexpr const char* kHypothesisUnusable = "Hypoteza je pro tato data nepouzitelna!";

// The protocol lines after the rainflow protocol header.
std::vector<std::string> lifeProtocolLines(const LifeEstimate& e, const MaterialParameters& m, double ignoredRange,
                                           const std::string& unit);

}  // namespace merak
