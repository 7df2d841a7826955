// The turns of a history of converter levels, found many samples at a time: a turn is a change
// against the direction of the last change (flat stretches keep the direction), and its turning
// point is the sample before it. The instruction set is chosen once at run time.
#pragma once

#include <cstdint>

namespace merak {

// Turning points of samples begin..end-1 (begin >= 1; data[begin - 1] is read). `slope` is the
// direction of the last change before begin (+1 or -1) and is left as the direction at end.
// With `falling` the order is reversed (a rising level is a falling value). Writes the turning
// points' levels to turns and returns their number; turns must hold end - begin + 32 entries.
int findLevelTurns(const int16_t* data, int64_t begin, int64_t end, bool falling, int& slope, int16_t* turns);

// The instruction sets it can use; the best one the CPU has is taken at start.
enum class RainflowTurnKernel { portable, avx2, avx512 };
bool rainflowTurnKernelAvailable(RainflowTurnKernel k);
RainflowTurnKernel rainflowTurnKernel();
// Another one the CPU has (the tests compare them all); one it lacks gives the best.
void setRainflowTurnKernel(RainflowTurnKernel k);

}  // namespace merak
