// The Q14 cosine table, the Q14 product and the eleven data windows of the spectrum, all in the
// integer arithmetic the transform works in.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace merak {

// cosTable[i] = round(16384 cos(2 pi i / 4096)), three quarters of a period, so that
// cosTable[i + 1024] = -16384 sin(2 pi i / 4096).
extern const std::array<int16_t, 3072> cosTable;

// (a * b + 8192) >> 14: the product of two Q14 numbers, halves rounded upwards.
inline int32_t q14(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b + 8192) >> 14);
}

constexpr int kWindowCount = 11;

// "pravouhle", "trojuhelnikove", ... as the screens and protocols name them (index 0..10).
const std::string& windowName(int window);
// The factor that brings a windowed sine's line back to the sine's amplitude.
double windowGainFactor(int window);

// Applies window 0..10 to the segment x (its size N a power of two, 64..4096); values come in
// and go out as integers.
void applyWindow(int window, std::span<int32_t> x);

// applyWindow with the weights of one window and length worked out once: the same values bit
// for bit, without a cosine or an exponential per sample.
class WindowPlan {
 public:
  WindowPlan(int window, int N);
  void apply(int32_t* x) const;
  // Whether a 16-bit value can come out beyond 16 bits (the Kaiser-Bessel window).
  bool mayLeave16Bits() const { return mayLeave16Bits_; }

 private:
  enum class Kind { none, multiply, divide, hanning, hamming };
  Kind kind_ = Kind::none;
  int N_ = 0;
  std::vector<double> weights_;  // factors or divisors per place
  std::vector<int32_t> cosines_;  // the cosTable entry per place
  bool mayLeave16Bits_ = false;
};
// The plan of window 0..10 and N (a power of two, 64..4096), made at its first use.
const WindowPlan& windowPlan(int window, int N);

}  // namespace merak
