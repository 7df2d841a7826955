// The measurement run: start alignment, the start models (key, trigger band, oscilloscope), the
// pre-start countdown, the three sampling models, the progress lines, the end status texts and
// the series that repeats runs and saves each one.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// The end status texts.
inline constexpr const char* kRunOkText = "MERENI O.K.";
inline constexpr const char* kRunIncompleteText = "NENI NAMEREN PLNY POCET DAT";
inline constexpr const char* kRunCollisionText = " CASOVA KOLIZE";
inline constexpr const char* kRunNoConversionText = "NENI KONEC PREVODU, CHYBA PRIPOJENI";
// The burst of the Rychly model takes at most this many samples per channel and run.
constexpr int32_t kMaxBurstSamples = 32760;

// Second of the day of the previous aligned start (-1: none yet).
extern int32_t lastStartSecond;

struct MeasureResult {
  int32_t stored = 0;   // samples per channel stored by this run
  std::string message;  // "MERENI O.K." or the failure, with the collision note
  int status = 0;       // 0 complete, 1 fewer than asked for
};

// One run of n samples per channel from sampleCount on (sampleCount itself is left alone).
MeasureResult measureOnce(int32_t n);

// The trigger band of the trigger channel holds for level x (inner or outer band).
bool triggerConditionHolds(int16_t x);
// -1 no trigger defined, 0 triggered, 1 stopped by a key.
int waitForTrigger();

// Whether an aligned start may happen at second s of the day with the period d seconds.
bool alignedStartDue(int32_t s, int32_t d);

// The whole run or series with its window and messages; updates sampleCount.
void runMeasurementSeries();

// Back to the state of a fresh program (tests).
void resetMeasurementRun();

}  // namespace merak
