#include "task/task_settings.h"

namespace merak {

int16_t resetBeforeStart = 1;
int16_t timeStampOption = 0;
int16_t meterAveraging = 1;
double delayBetweenStarts = 0.0;
double preStartDelay = 0.0;
int16_t seriesMode = 1;
int16_t seriesRepetitions = 1;
int16_t seriesIndex = 0;
BoundedText<kSeriesFileNameLength> seriesFileName = "AUTO";
int16_t graphTopMargin = 0;
int16_t graphLeftMargin = 0;
int16_t keepGraphCursor = 0;

void resetTaskSettings() {
  resetBeforeStart = 1;
  timeStampOption = 0;
  meterAveraging = 1;
  delayBetweenStarts = preStartDelay = 0.0;
  seriesMode = 1;
  seriesRepetitions = 1;
  seriesIndex = 0;
  seriesFileName = "AUTO";
  graphTopMargin = graphLeftMargin = keepGraphCursor = 0;
}

namespace {
bool (*modelQuery)() = nullptr;
}

bool measuringModelIsNormal() { return modelQuery ? modelQuery() : true; }
void setMeasuringModelQuery(bool (*query)()) { modelQuery = query; }

}  // namespace merak
