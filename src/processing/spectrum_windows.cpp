/*
 * Weights a block of integer samples with one of eleven window functions, chosen by number, and
 * supplies each window's name and gain factor. applyWindow computes the weights on the spot; a
 * WindowPlan computes them once for one window and length, and its apply reproduces the same
 * results from the stored values. windowPlan hands out such plans from a process-wide cache.
 * Lengths have to be powers of two up to 4096, because the cosine table steps and the cache slots
 * are derived from that.
 */
#include "processing/spectrum_windows.h"

#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace merak {

namespace {

constexpr double kPi = std::numbers::pi;

// Three quarters of a cosine period of 4096 steps, scaled by 16384: entry 0 is 16384, entry 1024
// is 0 and entry 2048 is -16384.
std::array<int16_t, 3072> makeCosTable() {
  std::array<int16_t, 3072> t{};
  for (int i = 0; i < 3072; ++i)
    t[i] = static_cast<int16_t>(std::rint(16384 * std::cos(2 * kPi * i / 4096)));
  return t;
}

const std::string kWindowNames[kWindowCount] = {
    "pravouhle",   "trojuhelnikove",  "Hanningovo",    "Hammingovo",
    "Blackmanovo", "kosinove (flat)", "Blackman-Harris", "Kaiser-Bessel",
    "exponenta 0.5", "exponenta 0.2", "exponenta 0.1"};

// Indexed by window number like the names. Each factor is close to one over the window's mean
// weight: the triangle averages one half and gets 2.0.
constexpr double kGainFactors[kWindowCount] = {
    1.0, 2.0, 2.0100401606425704, 1.8550778354336546, 2.3697916666666665, 1.1111111111111112,
    2.7890777375313456, 1.0, 1.3898916967509025, 2.0100401606425704, 2.5627240143369177};

int32_t rounded(double v) { return static_cast<int32_t>(std::rint(v)); }

template <class F>
void weighEach(std::span<int32_t> x, F weight) {
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = rounded(x[i] * weight(i));
}

}  // namespace

const std::array<int16_t, 3072> cosTable = makeCosTable();

const std::string& windowName(int window) {
  static const std::string none;
  return window >= 0 && window < kWindowCount ? kWindowNames[window] : none;
}

double windowGainFactor(int window) {
  return window >= 0 && window < kWindowCount ? kGainFactors[window] : 1.0;
}

void applyWindow(int window, std::span<int32_t> x) {
  const std::size_t N = x.size();
  const double n = static_cast<double>(N);
  // Table steps per sample: 1024 samples give a step of 4. A length above 4096 would make it 0.
  const int step = 4096 / static_cast<int>(N);  // 2^(12 - L)
  auto theta = [n](std::size_t i) { return 2 * kPi * static_cast<double>(i) / n; };
  switch (window) {
    case 1:
      weighEach(x, [&](std::size_t i) {
        return 1 - std::abs(2 * static_cast<double>(i) - n) / n;
      });
      break;
    case 2:
      for (std::size_t i = 0; i < N; ++i) {
        int idx = static_cast<int>(i) * step;
        // In the second half the cosine is read half a period earlier with its sign reversed,
        // which keeps the index inside the table: with 1024 samples, i = 768 gives 3072, one past
        // the end, and 1024 after the shift.
        x[i] = i < N / 2 ? (x[i] - q14(x[i], cosTable[idx])) / 2
                         : (x[i] + q14(x[i], cosTable[idx - 2048])) / 2;
      }
      break;
    case 3:
      for (std::size_t i = 0; i < N; ++i) {
        int idx = static_cast<int>(i) * step;
        x[i] = i < N / 2 ? rounded(0.54 * x[i] - 0.46 * q14(x[i], cosTable[idx]))
                         : rounded(0.54 * x[i] + 0.46 * q14(x[i], cosTable[idx - 2048]));
      }
      break;
    case 4:
      weighEach(x, [&](std::size_t i) {
        double t = theta(i);
        return 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t);
      });
      break;
    case 5: {
      // Tapers a tenth of the block at each end and leaves the middle alone; x[0] has no mirrored
      // partner, so it is set by itself.
      x[0] = 0;
      for (std::size_t i = 1; i <= N / 10; ++i) {
        double w = 0.5 - 0.5 * std::cos(10 * kPi * static_cast<double>(i) / n);
        x[i] = rounded(x[i] * w);
        x[N - i] = rounded(x[N - i] * w);
      }
      break;
    }
    case 6:
      weighEach(x, [&](std::size_t i) {
        double t = theta(i);
        return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
      });
      break;
    case 7:
      weighEach(x, [&](std::size_t i) {
        double t = theta(i);
        return 1 - 1.24 * std::cos(t) + 0.244 * std::cos(2 * t) - 0.00305 * std::cos(3 * t);
      });
      break;
    case 8:
    case 9:
    case 10: {
      const double base = window == 8 ? 0.5 : window == 9 ? 0.2 : 0.1;
      // Dividing by base^(-i/n) weights sample i by base^(i/n), falling from 1 at the start
      // towards base at the end.
      for (std::size_t i = 1; i < N; ++i)
        x[i] = rounded(x[i] / std::exp(-std::log(base) * static_cast<double>(i) / n));
      break;
    }
    default:
      break;
  }
}

// A change to a formula here has to be made in applyWindow too, and the reverse, or the two stop
// giving equal results.
WindowPlan::WindowPlan(int window, int N) : N_(N) {
  const double n = static_cast<double>(N);
  const int step = 4096 / N;
  auto theta = [n](int i) { return 2 * kPi * static_cast<double>(i) / n; };
  // Each weight is the expression applyWindow evaluates for that place.
  auto weighEach = [&](Kind kind, auto weight) {
    kind_ = kind;
    weights_.resize(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) weights_[static_cast<std::size_t>(i)] = weight(i);
  };
  switch (window) {
    case 1:
      weighEach(Kind::multiply, [&](int i) { return 1 - std::abs(2 * static_cast<double>(i) - n) / n; });
      break;
    case 2:
    case 3:
      kind_ = window == 2 ? Kind::hanning : Kind::hamming;
      for (int i = 0; i < N; ++i) cosines_.push_back(cosTable[i < N / 2 ? i * step : i * step - 2048]);
      break;
    case 4:
      weighEach(Kind::multiply, [&](int i) {
        double t = theta(i);
        return 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t);
      });
      break;
    case 5:
      // Outside the edges the factor 1 and at place 0 the factor 0 give the values applyWindow
      // leaves and sets.
      weighEach(Kind::multiply, [&](int i) {
        const int d = std::min(i, N - i);
        if (i == 0) return 0.0;
        return d <= N / 10 ? 0.5 - 0.5 * std::cos(10 * kPi * static_cast<double>(d) / n) : 1.0;
      });
      break;
    case 6:
      weighEach(Kind::multiply, [&](int i) {
        double t = theta(i);
        return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
      });
      break;
    case 7:
      // At the middle, t = pi, the weight reaches 1 + 1.24 + 0.244 + 0.00305 = 2.48705, so a
      // sample of 20000 becomes 49741, above the 16-bit limit of 32767.
      mayLeave16Bits_ = true;
      weighEach(Kind::multiply, [&](int i) {
        double t = theta(i);
        return 1 - 1.24 * std::cos(t) + 0.244 * std::cos(2 * t) - 0.00305 * std::cos(3 * t);
      });
      break;
    case 8:
    case 9:
    case 10: {
      const double base = window == 8 ? 0.5 : window == 9 ? 0.2 : 0.1;
      // The divisor is stored instead of its reciprocal, as multiplying by a reciprocal can round
      // differently from the division in applyWindow.
      weighEach(Kind::divide, [&](int i) {
        return i == 0 ? 1.0 : std::exp(-std::log(base) * static_cast<double>(i) / n);
      });
      break;
    }
    default:
      break;
  }
}

// Works in place on N_ values, so x must hold at least that many.
void WindowPlan::apply(int32_t* x) const {
  // Adding and taking away 1.5 * 2^52 rounds to the nearest integer, ties to even, as rint does
  // in the default rounding mode, for the magnitudes below 2^51 met here.
  constexpr double kRound = 0x1.8p52;
  const double* w = weights_.data();
  const int32_t* c = cosines_.data();
  const int N = N_, half = N / 2;
  switch (kind_) {
    case Kind::multiply:
      for (int i = 0; i < N; ++i) x[i] = static_cast<int32_t>((x[i] * w[i] + kRound) - kRound);
      break;
    case Kind::divide:
      for (int i = 0; i < N; ++i) x[i] = static_cast<int32_t>((x[i] / w[i] + kRound) - kRound);
      break;
    case Kind::hanning:
      // 16-bit values times Q14 cosines fit 32 bits.
      for (int i = 0; i < half; ++i) x[i] = (x[i] - ((x[i] * c[i] + 8192) >> 14)) / 2;
      // Adding 8192, half of 16384, rounds the product: x = 1000 and c = 8192 give 500, so in this
      // half the result is (1000 + 500) / 2 = 750.
      for (int i = half; i < N; ++i) x[i] = (x[i] + ((x[i] * c[i] + 8192) >> 14)) / 2;
      break;
    case Kind::hamming:
      for (int i = 0; i < half; ++i)
        x[i] = static_cast<int32_t>((0.54 * x[i] - 0.46 * q14(x[i], c[i]) + kRound) - kRound);
      for (int i = half; i < N; ++i)
        x[i] = static_cast<int32_t>((0.54 * x[i] + 0.46 * q14(x[i], c[i]) + kRound) - kRound);
      break;
    case Kind::none:
      break;
  }
}

const WindowPlan& windowPlan(int window, int N) {
  static std::mutex lock;
  // Thirteen slots hold the lengths 1 to 4096 by their exponent: 1024 goes to slot 10.
  static std::unique_ptr<WindowPlan> plans[kWindowCount][13];
  const int w = window >= 0 && window < kWindowCount ? window : 0;
  const int L = std::countr_zero(static_cast<unsigned>(N));
  // The lock also covers building the plan, so two threads cannot fill one slot twice. A plan is
  // not replaced afterwards, so the returned reference stays valid after unlocking.
  std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<WindowPlan>& plan = plans[w][L];
  if (!plan) plan = std::make_unique<WindowPlan>(w, N);
  return *plan;
}

}  // namespace merak
