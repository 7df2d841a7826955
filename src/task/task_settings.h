// Task parameters kept in the configuration file whose screens are the measurement run, the task
// dialogs, the meter and the graph views; they live here so that the task files own one copy.
// initialiseTask leaves them alone: they carry over from one task to the next, as the dialogs
// that set them expect.
#pragma once

#include <cstdint>
#include <string>

#include "task/task.h"

namespace merak {

constexpr std::size_t kSeriesFileNameLength = 50;

extern int16_t resetBeforeStart;      // 0 discard old samples before a run, 1 append
extern int16_t timeStampOption;       // 1 keep the start time in remark 1
extern int16_t meterAveraging;        // readings averaged per meter value, 1..256
extern double delayBetweenStarts;     // s, 0 = no alignment
extern double preStartDelay;          // s
extern int16_t seriesMode;            // 1 off, 2 repeat only, 3 data, 4 complete task
extern int16_t seriesRepetitions;     // 1..999
extern int16_t seriesIndex;           // 0..999
extern BoundedText<kSeriesFileNameLength> seriesFileName;
extern int16_t graphTopMargin;        // 0..99 lines
extern int16_t graphLeftMargin;       // 0..99 characters
extern int16_t keepGraphCursor;       // 0 clear, 1 keep

// Back to the values of a fresh program.
void resetTaskSettings();

// Whether the converter measures in the Normalni model: the configuration file then carries
// sampleRate where the excitation rate stands. The acquisition binds its own query; until then
// the default model (Normalni) holds.
bool measuringModelIsNormal();
void setMeasuringModelQuery(bool (*query)());

}  // namespace merak
