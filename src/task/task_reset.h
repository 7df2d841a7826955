// The task model and the task files' remembered state back to what the program starts with.
#pragma once

namespace merak {

// The task of a fresh program (the parameters that outlive a task and the converter facts
// included), the standard protocol device as the user's. The sample pool is left as it is.
void resetTaskState();

}  // namespace merak
