// The measuring model as the task files need to know it.
#pragma once

#include "task/task.h"

namespace merak {

// Whether the converter measures in the Normalni model: the configuration file then carries
// sampleRate where the excitation rate stands. The acquisition binds its own query; until then
// the default model (Normalni) holds.
bool measuringModelIsNormal();
void setMeasuringModelQuery(bool (*query)());

}  // namespace merak
