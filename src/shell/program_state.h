// One reset for everything the program remembers, so a run (or a test) starts from the state
// the program starts with.
#pragma once

namespace merak {

// Every subsystem's remembered state back to its start: the task and its files' memory, the
// toolkit, the converter, excitation, processing, evaluation and graph views, the shell's own
// (keyboard recording, settings file, bound services), the language (Czech), the graphics
// library, the printers and the device map.
// The clock, the display and the sample pool are the caller's choice and stay as they are.
void resetProgramState();

}  // namespace merak
