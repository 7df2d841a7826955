// The excitation outputs: which of them play, where each stands in its buffer, and the step the
// timer tick runs to put one value of every playing buffer on the card.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "task/task.h"

namespace merak {

// Per excitation output j (0-based, the extra card's outputs first): 0 "Vypnuto", 1 "Zapnuto",
// 2 "Automat". Bit 0 is the live on/off bit: the run sets it for the Automat outputs while it
// samples and clears it afterwards.
extern std::array<std::atomic<uint8_t>, kMaxDaChannels> daOutputMode;
// Index of the next buffer value output j plays.
extern std::array<std::atomic<int32_t>, kMaxDaChannels> daPosition;

// The value output j put out last (what the emulation loops back).
int32_t daLastValue(int output);

// Output j always plays the excitation channel 1 - daChannelCount + j, whether or not the other
// outputs play: switching one output off never moves another output to a different buffer.
inline int excitationChannelOfOutput(int output) { return 1 - task.daChannelCount + output; }

// One value of every playing output, from the tick (bound to excitationStep) and from the
// maximum-frequency measurement. Runs in the tick context.
void playExcitationOutputs();
// The same step as one frame of a sound device's outputs: frame[j] is the next value of output
// j, 0 for an output that is off (a sound output rests at zero).
void nextExcitationFrame(std::span<int16_t> frame);
// Every daPosition := 0, with the tick held off.
void restartExcitation();
// Modes and positions back to 0 (tests, a new task).
void resetExcitationOutputs();

}  // namespace merak
