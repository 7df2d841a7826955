// The task model and the task files' remembered state back to what the program starts with.
#pragma once

namespace merak {

// The initial task with the parameters that outlive a task, no DA channels, the standard
// protocol device as the user's. The sample pool is left as it is.
void resetTaskState();

}  // namespace merak
