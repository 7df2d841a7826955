/*
 * Asks a replaceable query for the model; a null one means true.
 */
#include "task/task_settings.h"

namespace merak {

namespace {
bool (*modelQuery)() = nullptr;
}

bool measuringModelIsNormal() { return modelQuery ? modelQuery() : true; }
void setMeasuringModelQuery(bool (*query)()) { modelQuery = query; }

}  // namespace merak
