// The fast path of the spectrum's transform: the same fixed-point arithmetic as realFft, value
// for value, arranged for vector registers. The instruction set (AVX-512, AVX2 or the portable
// form) is chosen once at run time.
#pragma once

#include <cstdint>

namespace merak {

// Transforms the N interleaved 16-bit-range values in x (N a power of two, 128..4096) as realFft
// does and adds round(|line k|) * factor to sums[k], k < N / 2. With keepLines the lines are
// left in x as realFft leaves them; otherwise x is left undefined.
void transformAndAddMagnitudes(int32_t* x, int N, double factor, double* sums, bool keepLines);

// The instruction sets it can use; the best one the CPU has is taken at start.
enum class SpectrumKernel { portable, avx2, avx512, sse42 };
bool spectrumKernelAvailable(SpectrumKernel k);
SpectrumKernel spectrumKernel();
// Another one the CPU has (the tests compare them all); one it lacks gives the best.
void setSpectrumKernel(SpectrumKernel k);
const char* spectrumKernelName(SpectrumKernel k);

}  // namespace merak
